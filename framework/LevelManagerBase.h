#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace GameTools {
template <class T>
class XMLNode;
}

namespace GameFramework {

// One stage of "data\levels\levels.xml"; the game's level manager derives it.
class StageRecord {
public:
    virtual ~StageRecord();

    LumoraEngine::i32 stageIndex = 0;
    LumoraEngine::i32 levelCount = 0;
    const GameTools::XMLNode<char>* element = nullptr; // not owned
};

// One level of a stage; its element's "place" attribute names the level's place.
class LevelRecord {
public:
    virtual ~LevelRecord();

    LumoraEngine::i32 stageIndex = 0;
    LumoraEngine::i32 levelIndex = 0;
    const GameTools::XMLNode<char>* element = nullptr; // not owned
};

// The stages and levels of "data\levels\levels.xml": the root's child elements are the stages in
// document order, their child elements the levels. The derived manager makes the records (of its own
// classes) and reads what else it needs from the elements. Records live as long as the manager.
class LevelManagerBase {
public:
    static constexpr const char* LevelsFile = "data\\levels\\levels.xml";

    LevelManagerBase();
    LevelManagerBase(const LevelManagerBase&) = delete;
    LevelManagerBase& operator=(const LevelManagerBase&) = delete;
    virtual ~LevelManagerBase();

    // Resource-list files of a level; none in the base.
    virtual void GetLevelResources(const LevelRecord* level, std::vector<std::string>& files);
    // Reads the levels file; a file that is missing, unreadable or without a root is fatal.
    virtual void Load();
    virtual StageRecord* CreateStageRecord() = 0;
    virtual LevelRecord* CreateLevelRecord() = 0;
    // Keeps the element and sets the level count to 0 (Load counts the levels afterwards).
    virtual void ReadStage(StageRecord* stage, const GameTools::XMLNode<char>* element);
    virtual void ReadLevel(LevelRecord* level, const GameTools::XMLNode<char>* element);

    LumoraEngine::i32 GetStageCount() const { return static_cast<LumoraEngine::i32>(m_stages.size()); }
    // Null outside the range.
    StageRecord* GetStage(LumoraEngine::i32 stage) const;
    LevelRecord* GetLevel(LumoraEngine::i32 stage, LumoraEngine::i32 level) const;
    const std::vector<LevelRecord*>& GetLevels(LumoraEngine::i32 stage) const;
    LumoraEngine::i32 GetTotalLevelCount() const;
    const GameTools::XMLNode<char>* GetRoot() const { return m_root; }

private:
    void Clear();

    GameTools::XMLNode<char>* m_root = nullptr;
    std::vector<StageRecord*> m_stages;
    std::vector<std::vector<LevelRecord*>> m_levels;
};

} // namespace GameFramework
