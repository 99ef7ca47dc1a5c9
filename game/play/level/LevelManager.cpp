/*
 * Reads the level list at construction and answers questions about it: which level holds a named
 * place, where each part starts, which scene a stage jumps to, and which resource files a level
 * lists. The constructor loads through the base, then runs every place name and every named
 * subscreen element through RequireStorableName, since the profile stores these names. Every place
 * look-up goes through one private linear search; FindLevelByPlace makes a miss fatal, and
 * HasPlace turns it into a yes or no.
 */
#include "game/play/level/LevelManager.h"

#include <cstring>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "gametools/xml/XMLNode.h"

namespace TheGame {

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace {

const char* const kLevelsFile = "data\\levels\\levels.xml";

// Subscreen names at any depth below a level's "subscreens".
void CheckSubscreenNames(const XMLNode<char>& element)
{
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const XMLNode<char>& child = *element.GetChild(i);
        if (!child.GetName().empty()) {
            RequireStorableName(child.GetName(), "Subscreen", kLevelsFile);
            CheckSubscreenNames(child);
        }
    }
}

} // namespace

LevelManager::LevelManager()
{
    // Loading comes first because the checks below read the stages and levels it fills in.
    Load();
    // The profile keeps these names: a place names its scene's record and snapshot, and the open
    // subscreen is saved by name.
    for (i32 stage = 0; stage < GetStageCount(); ++stage) {
        for (i32 index = 0; index < GetStage(stage)->levelCount; ++index) {
            const GameFramework::LevelRecord* level = GetLevel(stage, index);
            // Null records and records without an XML element have no names to check and are
            // passed over.
            if (level == nullptr || level->element == nullptr) {
                continue;
            }
            if (const char* place = level->element->GetAttribute("place")) {
                RequireStorableName(place, "Place", kLevelsFile);
            }
            if (const XMLNode<char>* subscreens = level->element->GetChildByName("subscreens")) {
                CheckSubscreenNames(*subscreens);
            }
        }
    }
}

LevelManager::~LevelManager() = default;

GameFramework::StageRecord* LevelManager::CreateStageRecord() { return new GameFramework::StageRecord(); }

GameFramework::LevelRecord* LevelManager::CreateLevelRecord() { return new GameFramework::LevelRecord(); }

// Scans stages in order, then the levels within each, so when two levels share a place the first
// wins: a place held by levels (0, 4) and (1, 2) resolves to (0, 4). `location` is written only on
// a match.
bool LevelManager::FindPlace(const std::string& place, LevelLocation& location) const
{
    for (i32 stage = 0; stage < GetStageCount(); ++stage) {
        const i32 count = GetStage(stage)->levelCount;
        for (i32 index = 0; index < count; ++index) {
            const GameFramework::LevelRecord* level = GetLevel(stage, index);
            if (level == nullptr || level->element == nullptr) {
                continue;
            }
            const char* name = level->element->GetAttribute("place");
            // Comparing std::string with the C string matches byte for byte, including case.
            if (name != nullptr && place == name) {
                location = {stage, index};
                return true;
            }
        }
    }
    return false;
}

LevelLocation LevelManager::FindLevelByPlace(const std::string& place) const
{
    LevelLocation location;
    if (!FindPlace(place, location)) {
        LogFatalText(L"Can't find level by place name '" + StringToWide(place) + L"'!");
    }
    return location;
}

bool LevelManager::HasPlace(const std::string& place) const
{
    LevelLocation location;
    return FindPlace(place, location);
}

LevelLocation LevelManager::GetStartPlace(bool bonusPart) const
{
    // The bonus part reads stage 1 and the main part reads stage 0.
    const i32 index = bonusPart ? 1 : 0;
    const GameFramework::StageRecord* stage = GetStage(index);
    if (stage == nullptr) {
        LogErrorText(L"Level Manager: \"levels.xml\" has no stage " + std::to_wstring(index) + L" for the " +
                     (bonusPart ? L"bonus" : L"main") + L" part's start place");
        // A missing stage yields (0, 0) after the error line. A stage that exists but has no
        // "start_place" also yields (0, 0), with no error.
        return {};
    }
    const char* place = stage->element != nullptr ? stage->element->GetAttribute("start_place") : nullptr;
    // Going through FindLevelByPlace makes a "start_place" that names no level fatal.
    return place != nullptr ? FindLevelByPlace(place) : LevelLocation{};
}

const char* LevelManager::GetSecondHourStartScene() const
{
    const GameFramework::StageRecord* stage = GetStage(0);
    return stage != nullptr && stage->element != nullptr ? stage->element->GetAttribute("second_hour_start_scene")
                                                         : nullptr;
}

const char* LevelManager::GetJumpToScene(i32 index) const
{
    const GameFramework::StageRecord* stage = GetStage(index);
    return stage != nullptr && stage->element != nullptr ? stage->element->GetAttribute("jump_to_scene") : nullptr;
}

void LevelManager::GetLevelResources(const GameFramework::LevelRecord* level, std::vector<std::string>& files)
{
    // The base's files come first, so this level's own files follow them in the list.
    LevelManagerBase::GetLevelResources(level, files);
    if (level == nullptr || level->element == nullptr) {
        return;
    }
    const XMLNode<char>* resources = level->element->GetChildByName("resources");
    if (resources == nullptr) {
        return;
    }
    for (int i = 0; i < resources->GetChildCount(); ++i) {
        const XMLNode<char>* child = resources->GetChild(i);
        if (child->GetName().empty()) {
            continue; // text between the elements
        }
        const char* file = child->GetAttribute("file_name");
        // The error names the level's place, or is empty when the level has none; the remaining
        // resources are still collected.
        if (file == nullptr) {
            const char* place = level->element->GetAttribute("place");
            LogErrorText(L"Level Manager: a resource of level '" + StringToWide(place != nullptr ? place : "") +
                         L"' has no \"file_name\"; skipped");
            continue;
        }
        files.push_back(file);
    }
}

void LevelManager::GetLevelResources(const LevelLocation& location, std::vector<std::string>& files)
{
    // If GetLevel yields null, the overload above adds nothing beyond the base's files.
    GetLevelResources(GetLevel(location.stage, location.level), files);
}

} // namespace TheGame
