#pragma once

#include <map>
#include <string>

namespace LumoraEngine {
class Model;
}

namespace GameTools {

// Named resources of a screen, scene set or level, owned by the keeper. A missing name is logged and
// answered with a default object, so a broken reference shows something instead of stopping the game.
// Holds models so far: a box from (-1, -1, -1) to (1, 1, 1) is the default model.
class DataKeeper {
public:
    DataKeeper();
    DataKeeper(const DataKeeper&) = delete;
    DataKeeper& operator=(const DataKeeper&) = delete;
    virtual ~DataKeeper();

    // Takes the model under a new name; a name added twice keeps the first model (the second is
    // deleted, with a logged error). Null does nothing.
    void AddModel(const std::string& name, LumoraEngine::Model* model);
    bool HasModel(const char* name) const;
    bool HasModel(const std::string& name) const;
    LumoraEngine::Model* GetModel(const char* name) const;
    LumoraEngine::Model* GetModel(const std::string& name) const;

private:
    std::map<std::string, LumoraEngine::Model*> m_models;
    LumoraEngine::Model* m_defaultModel = nullptr;
};

} // namespace GameTools
