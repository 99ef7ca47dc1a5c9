// A game profile ("KTWPF" 100: both parts' state files, a scene snapshot and a script storage) saved by
// a child that is killed at many points, or whose disk fills up: the next start always finds the
// profile whole at its last finished save or later.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/SaveReport.h"
#include "engine/core/TextTools.h"
#include "engine/files/DurableFiles.h"
#include "engine/files/FileManager.h"
#include "game/session/Profile.h"
#include "game/session/ProfileManager.h"
#include "gametools/ScriptStorage.h"
#include "gui/support/GUIFixture.h"
#include "quest/GamePartState.h"
#include "quest/support/QuestWorlds.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"
#include "support/CrashHarness.h"
#include "support/TestFiles.h"

using namespace TheGame;
using LumoraEngine::u32;
using LumoraEngine::u8;
namespace fs = std::filesystem;

namespace {

using Killer = LumoraTest::OperationKiller;

// The profile's counter: the main part's level stage (in the profile file) and the variable "saves"
// (in the main part's variables file), which a save writes together.
void SetCounter(Profile& profile, u32 counter)
{
    profile.GetMainPart().SetLevel(static_cast<LumoraEngine::i32>(counter), 0);
    profile.GetMainPart().GetVariables()->SetVariable("saves", std::to_string(counter));
    profile.GetBonusPart().GetVariables()->SetVariable("saves", std::to_string(counter));
}

class GameProfileCrashTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        root = std::make_unique<LumoraTest::MemoryScratch>("game_profile_crash");
        LumoraEngine::FileManager::Instance(new LumoraEngine::FileManager(root->Wide(), L"", false));
        for (const char* part : {"se", "ce"}) {
            root->Write(std::string("data/hint_system/quest_") + part + ".xml", QuestTest::kQuests);
            root->Write(std::string("data/hint_system/navigation_") + part + ".xml", QuestTest::Navigation(""));
        }
        root->Write("data/scenes/room.xml", "<room><layers><a/></layers><maps/></room>");
        scene = std::make_unique<SceneTools::ScenePlayer>("data\\scenes\\room.xml", nullptr, nullptr, nullptr, nullptr,
                                                          nullptr, nullptr, nullptr, false, false);
        ProfileManager manager(User());
        Profile* kim = static_cast<Profile*>(manager.CreateProfile(L"Kim"));
        ASSERT_NE(kim, nullptr);
        ASSERT_TRUE(SaveAll(*kim, 1));
        LumoraEngine::MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        scene.reset();
        LumoraEngine::FileManager::Instance(new LumoraEngine::FileManager(L"", L"", false));
        root.reset();
        GUIFixture::TearDown();
    }

    std::wstring User() const { return root->Wide() + L"/user"; }

    // One save of everything a level leaves behind: the snapshot, the storage and the profile.
    bool SaveAll(Profile& kim, u32 counter)
    {
        SetCounter(kim, counter);
        kim.SaveSceneState(scene.get(), L"room");
        kim.SaveStorage(storage, "quiz");
        return kim.Save();
    }

    // What a fresh start finds: -1 when Kim is missing, damaged or the list flagged, else the counter;
    // the snapshot and the storage must read back.
    long FreshCounter()
    {
        ProfileManager manager(User());
        Profile* kim = static_cast<Profile*>(manager.FindProfile(L"kim"));
        if (manager.AreProfilesCorrupted() || kim == nullptr || !kim->IsValid()) {
            return -1;
        }
        const long counter = kim->GetMainPart().GetLevelStage();
        EXPECT_EQ(kim->GetMainPart().GetVariables()->GetVariable("saves"), std::to_string(counter));
        EXPECT_EQ(kim->GetBonusPart().GetVariables()->GetVariable("saves"), std::to_string(counter));
        EXPECT_NO_THROW(kim->LoadSceneState(scene.get(), L"room"));
        GameTools::ScriptStorage read;
        EXPECT_NO_THROW(kim->LoadStorage(read, "quiz"));
        return counter;
    }

    // The child's run: three saves, each counter reported on the pipe once it is finished.
    int SaveThreeTimes(int reportPipe)
    {
        ProfileManager manager(User());
        Profile* kim = static_cast<Profile*>(manager.FindProfile(L"kim"));
        if (kim == nullptr) {
            return 3;
        }
        for (int save = 0; save < 3; ++save) {
            const u32 counter = static_cast<u32>(kim->GetMainPart().GetLevelStage()) + 1;
            if (!SaveAll(*kim, counter)) {
                return 4;
            }
            if (reportPipe >= 0 && ::write(reportPipe, &counter, sizeof counter) != sizeof counter) {
                return 5;
            }
        }
        return 0;
    }

    std::unique_ptr<LumoraTest::MemoryScratch> root;
    std::unique_ptr<SceneTools::ScenePlayer> scene;
    GameTools::ScriptStorage storage;
};

} // namespace

TEST_F(GameProfileCrashTest, KilledAnywhereInASave)
{
    // How many file operations a start and a save take.
    Killer::killAt = 0;
    Killer::operations = 0;
    LumoraEngine::SetFileOperationHook(Killer::Count);
    {
        ProfileManager manager(User());
        Profile* kim = static_cast<Profile*>(manager.FindProfile(L"kim"));
        ASSERT_NE(kim, nullptr);
        ASSERT_TRUE(SaveAll(*kim, 2));
    }
    LumoraEngine::SetFileOperationHook(nullptr);
    const u32 perSave = Killer::operations;
    ASSERT_GT(perSave, 20u);
    ASSERT_EQ(FreshCounter(), 2);

    u32 lastReported = 2;
    // About 24 points spread over a child's start and three saves.
    const u32 step = perSave * 3 / 24 + 1;
    for (u32 killAt = 1; killAt < perSave * 3 + step; killAt += step) {
        SCOPED_TRACE(killAt);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        LumoraTest::InChild(
            [&] {
                ::close(fds[0]);
                Killer::killAt = killAt;
                Killer::operations = 0;
                LumoraEngine::SetFileOperationHook(Killer::Count);
                return SaveThreeTimes(fds[1]);
            },
            fds[1]);
        ::close(fds[1]);
        u32 value = 0;
        while (::read(fds[0], &value, sizeof value) == sizeof value) {
            lastReported = value;
        }
        ::close(fds[0]);
        const long seen = FreshCounter();
        ASSERT_GE(seen, static_cast<long>(lastReported));
        lastReported = static_cast<u32>(seen);
        EXPECT_FALSE(fs::exists(root->Path() / "user" / "profiles_quarantine"));
    }
    EXPECT_GT(lastReported, 12u); // the kills did interrupt saves at many points
}

TEST_F(GameProfileCrashTest, FullDiskKeepsTheLastSave)
{
    const fs::path copies = root->Path() / "user" / "profiles_copy";
    const auto backup = LumoraTest::SnapshotFiles(copies);
    ASSERT_FALSE(backup.empty());
    const int status = LumoraTest::InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{2048, 2048};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ProfileManager manager(User());
        Profile* kim = static_cast<Profile*>(manager.FindProfile(L"kim"));
        if (kim == nullptr) {
            return 3;
        }
        // A profile file grown past the limit by its scene records cannot be written.
        for (int i = 0; i < 100; ++i) {
            kim->GetMainPart().GetProfileScene("a_scene_record_" + std::to_string(i));
        }
        SetCounter(*kim, 2);
        LumoraEngine::SaveReport::Clear();
        if (kim->Save()) {
            return 4;
        }
        // Reported with the file and the reason in words.
        const auto failed = LumoraEngine::SaveReport::Outstanding();
        return failed.size() == 1 && failed[0].file == kim->GetProfilePath(kim->GetFileName()) &&
                       failed[0].reason == L"File too large"
                   ? 0
                   : 5;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(LumoraTest::SnapshotFiles(copies), backup);
    EXPECT_EQ(FreshCounter(), 1);
}
