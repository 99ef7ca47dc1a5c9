#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "framework/LevelManagerBase.h"

namespace TheGame {

// Where a level lies in "levels.xml": its stage and its index within the stage.
struct LevelLocation {
    LumoraEngine::i32 stage = 0;
    LumoraEngine::i32 level = 0;

    bool operator==(const LevelLocation&) const = default;
};

// The game's list of places over "data\levels\levels.xml" (read when the manager is made): stage 0
// is the main game part, stage 1 the bonus part.
class LevelManager : public GameFramework::LevelManagerBase {
public:
    LevelManager();
    ~LevelManager() override;

    // The base's files (none), then every "file_name" of the children of the level's "resources", in
    // document order; a child without one is skipped with an error line.
    void GetLevelResources(const GameFramework::LevelRecord* level, std::vector<std::string>& files) override;
    void GetLevelResources(const LevelLocation& location, std::vector<std::string>& files);
    GameFramework::StageRecord* CreateStageRecord() override;
    GameFramework::LevelRecord* CreateLevelRecord() override;

    // The first level, stages and levels in order, whose "place" equals the name byte for byte;
    // levels without "place" are skipped. A place no level holds is fatal.
    LevelLocation FindLevelByPlace(const std::string& place) const;
    bool HasPlace(const std::string& place) const;
    // The level of the part's "start_place" (stage 1 for the bonus part, else stage 0); (0, 0) when
    // the stage has none, and with an error line when the file has no such stage.
    LevelLocation GetStartPlace(bool bonusPart) const;
    // The first stage's "second_hour_start_scene", or null.
    const char* GetSecondHourStartScene() const;
    // The stage's "jump_to_scene", or null (also for a stage the file lacks).
    const char* GetJumpToScene(LumoraEngine::i32 stage) const;

private:
    bool FindPlace(const std::string& place, LevelLocation& location) const;
};

} // namespace TheGame
