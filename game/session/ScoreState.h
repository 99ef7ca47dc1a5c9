#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
}

namespace TheGame {

// A score record as the profile keeps it.
struct SavedScoreRecord {
    std::string name;
    std::string secondName;
    LumoraEngine::i32 value = 0;
    bool flag = false;
};

// The saved form of the score queue and the score manager's names, a block of the profile file.
class ScoreState {
public:
    std::vector<SavedScoreRecord> records;
    std::set<std::string> queueNames;
    std::set<std::string> managerNames;

    // Little-endian: u32 record count; per record short string name, u32 value, short string second
    // name, u8 flag; u32 queue name count and the names; u32 manager name count and the names (sets
    // in byte order). A name longer than 254 characters is refused with FileError before any byte.
    void Save(LumoraEngine::FileBinary& file) const;
    // Reads the whole block before taking it; FileError when a count does not fit the bytes left or
    // the block is cut.
    void Load(LumoraEngine::FileBinary& file);
    void Clear();
};

} // namespace TheGame
