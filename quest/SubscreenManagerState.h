#pragma once

#include <string>

#include "engine/core/MathTypes.h"

namespace LumoraEngine {
class FileBinary;
}

namespace QuestEngine {

// Which subscreen of a location was open: kept per game part in the profile and written into the
// part's block as short string current name, short string parent name, two 32-bit floats.
class SubscreenManagerState {
public:
    SubscreenManagerState();
    virtual ~SubscreenManagerState();

    void Save(LumoraEngine::FileBinary& file) const;
    // Reads the whole record before taking it; FileError when it is cut.
    void Load(LumoraEngine::FileBinary& file);
    // Empties both names.
    void Clear();

    std::string currentName;
    std::string parentName;
    // Carried and saved; the location's subscreen manager neither sets nor reads it.
    LumoraEngine::Vector2 point;
};

} // namespace QuestEngine
