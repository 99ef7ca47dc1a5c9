#pragma once

// One saved game profile laid out in a user folder, shared by the ".upf" fuzz target and its seeds:
// small quest and navigation files for both parts under base\data, then a profile "Seed" with
// collected pieces, a stored puzzle and an imp name, made current in "profiles.pmf".

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "game/session/ExtrasPuzzleState.h"
#include "game/session/Profile.h"
#include "game/session/ProfileManager.h"
#include "quest/support/QuestWorlds.h"

namespace FuzzSupport {

// The files the profile target replaces, in the order of the input's first byte.
inline const char* const kGameProfileFiles[] = {".upf", ".lock", "se/_inventory.kts", "copy .upf", "_achievements.kts"};

// Lays the profile out under base\user with base as the file manager's folder; answers the
// profile's file stem.
inline std::string LayOutGameProfile(const std::filesystem::path& base)
{
    LumoraEngine::FileManager::Instance(new LumoraEngine::FileManager(base.wstring(), L"", false));
    std::filesystem::create_directories(base / "data" / "hint_system");
    for (const char* part : {"se", "ce"}) {
        std::ofstream(base / "data" / "hint_system" / (std::string("quest_") + part + ".xml")) << QuestTest::kQuests;
        std::ofstream(base / "data" / "hint_system" / (std::string("navigation_") + part + ".xml"))
            << QuestTest::Navigation("");
    }
    TheGame::ProfileManager manager((base / "user").wstring());
    auto* profile = static_cast<TheGame::Profile*>(manager.CreateProfile(L"Seed"));
    profile->GetCollectorState()->flags.assign(45, 1);
    profile->GetPuzzleState()->saved = true;
    profile->GetPuzzleState()->dealingOrder = {3, 1, 2};
    profile->GetPuzzleState()->placed = {3};
    profile->SetImpName(L"Imp");
    if (!profile->Save()) {
        throw LumoraEngine::Error(profile->GetLastSaveError());
    }
    manager.SelectProfile(L"Seed");
    const std::wstring file = profile->GetFileName();
    return LumoraEngine::WideToString(file.substr(0, file.size() - 4));
}

// The path of file index (0 to 4) of the laid-out profile under user.
inline std::filesystem::path GameProfileFile(const std::filesystem::path& user, const std::string& stem, unsigned index)
{
    switch (index) {
    case 0:
        return user / "profiles" / (stem + ".upf");
    case 1:
        return user / "profiles" / stem / ".lock";
    case 2:
        return user / "profiles" / stem / "se" / "_inventory.kts";
    case 3:
        return user / "profiles_copy" / (stem + ".upf");
    default:
        return user / "profiles" / stem / "_achievements.kts";
    }
}

} // namespace FuzzSupport
