// Saves that fail and profiles that were damaged, in the whole game through its loader: a level left
// for the menu on a read-only user folder tells the player in a notice over the menu (closed with
// OK), keeps the last complete save and ends the run with status 1 and a line on stderr; so does
// every other file of the player that a save does not put in place (a state file of the level, the
// backup copy, the profile list, the settings). A user folder that cannot be written is told at the
// start, and a profile made then plays for that run; one whose profiles folder takes files all the
// same is told to keep the profiles, and keeps them. A profile restored from its backup copy and one
// set aside are told in the menu once it shows. Read-only folders and failing renames are made in a
// child process of its own (tests/support/DiskLimits.h).

#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "compat/win32/win32_ext.h"
#include "engine/core/SaveReport.h"
#include "engine/core/TextTools.h"
#include "engine/files/DurableFiles.h"
#include "engine/files/NativePath.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Window.h"
#include "framework/ProfileBase.h"
#include "game/app/Game.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameMainMenu.h"
#include "game/session/ProfileManager.h"
#include "game/support/DemoRun.h"
#include "gametools/Sprite2D.h"
#include "host/support/EngineFrames.h"
#include "scene/SceneVariableManager.h"
#include "support/CrashHarness.h"
#include "support/DiskLimits.h"
#include "tools/menu/MenuDemoData.h"

using namespace LumoraEngine;
using namespace GameTest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSaveFailedNotice = "The game could not save everything: Input/output error. What could not be "
                                          "written keeps its last saved state.";

std::string Var(const TheGame::Game& game, const std::string& name)
{
    return game.GetGlobalStore()->GetVariable(name);
}

GUIWindow* Notice(const TheGame::Game& game) { return game.GetGUI()->GetLayerSprite("window_notice")->GetWindow(); }

std::string NoticeText(const TheGame::Game& game)
{
    return WideToString(game.GetGUI()->GetLayerLabel("window_notice/text")->GetText());
}

// Whether the notice's panel shows at its lower left corner in the frame.
bool NoticePanelShows(const TheGame::Game& game, const D3D8Test::Image& frame)
{
    const GUIWindow* back = game.GetGUI()->GetLayerSprite("window_notice/back")->GetWindow();
    const Vector2 corner = back->GetAbsolutePosition() + Vector2(20.0f, 20.0f);
    const Pixel at = ToFrame(frame, corner.x, corner.y);
    return Near(frame.At(at.x, at.y), LumoraTools::kDialogBackColor, 40);
}

// Frames until the notice has faded in (or out).
D3D8Test::Image UntilNotice(TheGame::Game& game, bool shown)
{
    return GameRun::FramesUntil(game, 40, [&] {
        const f32 alpha = Notice(game)->GetAlpha();
        return shown ? alpha > 0.999f : alpha < 0.001f;
    });
}

// The notice's OK clicked, until the notice has gone.
D3D8Test::Image CloseNotice(TheGame::Game& game, const D3D8Test::Image& frame)
{
    GameRun::Click(game, frame, *game.GetGUI()->GetLayerSprite("window_notice/controls/button_ok")->GetWindow());
    return UntilNotice(game, false);
}

// Play from the menu, into the hall; false when the hall did not load.
bool PlayTheHall(TheGame::Game& game, const D3D8Test::Image& frame)
{
    GUIWindow* play = game.GetMainMenu()->GetLayerSprite("window_main_menu/controls/button_play")->GetWindow();
    GameRun::Click(game, frame, *play);
    GameRun::FramesUntil(game, 40, [&] { return Var(game, "_engine_is_game_logic_loaded") == "1"; });
    return Var(game, "_engine_is_game_logic_loaded") == "1";
}

// ESCAPE, and the pause window's Main menu: the level is left (and saved); until the menu is back.
void LeaveTheLevel(TheGame::Game& game)
{
    GameRun::Frames(game, 10);
    HWND window = Window::Instance()->GetHandle();
    win32compat::InjectKey(window, SDL_SCANCODE_ESCAPE, true);
    GameRun::Frame(game);
    win32compat::InjectKey(window, SDL_SCANCODE_ESCAPE, false);
    const D3D8Test::Image frame = GameRun::Frames(game, 20);
    GUIWindow* toMenu = game.GetGUI()->GetLayerSprite("window_pause/controls/button_main_menu")->GetWindow();
    GameRun::Click(game, frame, *toMenu);
    GameRun::FramesUntil(game, 40, [&] { return game.GetMainMenu()->IsLoaded(); });
}

// What a child's run noted, key by key ("run": the loader's answer, "report": the files whose last
// save failed, one a line), and what it wrote on stderr.
using Seen = std::map<std::string, std::string>;
struct ChildRun {
    int status = 0; // the child's: 0, or kNoMountRights when it could not make its disk
    Seen seen;
    std::string errors;
};

// The game through its loader in a child process, so that a read-only folder, a fault hook and
// stderr stay there: prepare makes the child's disk (false: no rights), frames play and note.
ChildRun RunInChild(const fs::path& root, const std::function<bool()>& prepare,
                    const std::function<void(TheGame::Game&, Seen&)>& frames)
{
    const fs::path errors = root / "stderr.txt";
    const fs::path observed = root / "observed.txt";
    ChildRun run;
    run.status = LumoraTest::InChild([&] {
        if (!prepare()) {
            return LumoraTest::kNoMountRights;
        }
        std::FILE* err = std::freopen(errors.c_str(), "w", stderr);
        Seen seen;
        LoaderUnderTest loader([&](TheGame::Game& game) { frames(game, seen); });
        seen["run"] = loader.Run() ? "true" : "false";
        for (const SaveReport::Failure& failure : SaveReport::Outstanding()) {
            seen["report"] += ToNativePath(failure.file) + "|";
        }
        std::ofstream out(observed);
        for (const auto& [key, value] : seen) {
            out << key << "=" << value << "\n";
        }
        std::fflush(stderr);
        return err != nullptr ? 0 : 3;
    });
    std::ifstream in(observed);
    for (std::string line; std::getline(in, line);) {
        run.seen[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    std::replace(run.seen["report"].begin(), run.seen["report"].end(), '|', '\n');
    run.errors = ReadText(errors);
    return run;
}

// The line a failed save leaves on stderr.
std::string FailedSaveLine(const fs::path& file, const std::string& reason)
{
    return "Larkmoor 8 Survey: the last save of '" + file.string() + "' failed (" + reason +
           "); the last complete save is kept.";
}

// Whether one message of the log names the file and the reason.
bool LogTells(const std::string& log, const fs::path& file, const std::string& reason)
{
    std::istringstream messages(log);
    for (std::string message; std::getline(messages, message, '<');) {
        if (message.find(file.filename().string()) != std::string::npos &&
            message.find("(" + reason + ")") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The rename that puts this file in place fails with EIO (a disk that gave up), in the child.
std::string g_failingRename;

int FailTheRename(const std::string& target) { return target == g_failingRename ? EIO : 0; }

// The sync of this file fails with EIO, in the child.
std::string g_failingSync;

int FailTheSync(const std::string& path) { return path == g_failingSync ? EIO : 0; }

class SaveFailureHost : public DemoRun {
protected:
    // Kim, saved once and current: what a first run leaves.
    std::wstring MakeSavedProfile()
    {
        TheGame::ProfileManager manager(user.wstring());
        GameFramework::ProfileBase* kim = manager.CreateProfile(L"Kim");
        manager.SelectProfile(L"Kim");
        return kim->GetFileName();
    }

    // Whether a fresh list over the folder finds Kim whole, as the first run left it.
    static bool KimIsWhole(const fs::path& folder)
    {
        TheGame::ProfileManager manager(folder.wstring());
        const GameFramework::ProfileBase* kim = manager.FindProfile(L"kim");
        return kim != nullptr && kim->IsValid() && !manager.AreProfilesCorrupted();
    }
};

} // namespace

TEST_F(SaveFailureHost, ALevelSavedOnAReadOnlyUserFolderIsToldAndTheRunEndsWithStatusOne)
{
    // A full disk takes the same road (the unit tests of the profile and the log make one).
    const std::wstring kimFile = MakeSavedProfile();
    const ChildRun run = RunInChild(
        root, [&] { return LumoraTest::MakeReadOnly(user); },
        [&](TheGame::Game& game, Seen& seen) {
            // The start tells that the folder cannot be written; OK.
            PassLogos(game);
            CloseNotice(game, UntilNotice(game, true));
            // Play, into the hall; ESCAPE, and Main menu leaves the level: its save fails.
            PlayTheHall(game, Frames(game, 12));
            LeaveTheLevel(game);
            // The notice over the menu, with the reason.
            D3D8Test::Image frame = UntilNotice(game, true);
            seen["notice"] = NoticePanelShows(game, frame) ? "shown" : "not shown";
            seen["text"] = NoticeText(game);
            if (const char* dump = std::getenv("LM_SAVE_NOTICE_PNG")) {
                LumoraTest::SaveFrame(frame, dump);
            }
            // The menu under it takes no click: Credits stays shut.
            GUIWindow* credits =
                game.GetMainMenu()->GetLayerSprite("window_main_menu/controls/button_credits")->GetWindow();
            Click(game, Centre(frame, *credits));
            Frames(game, 3);
            seen["credits under the notice"] = Var(game, "_is_in_credits_wnd");
            // OK closes it, and the menu answers again.
            frame = CloseNotice(game, frame);
            seen["after OK"] = NoticePanelShows(game, frame) ? "shown" : "gone";
            seen["notice variable"] = Var(game, "_engine_notice_shown");
        });
    if (run.status == LumoraTest::kNoMountRights) {
        GTEST_SKIP() << "no rights to make a read-only folder";
    }
    ASSERT_EQ(run.status, 0);
    Seen seen = run.seen;
    EXPECT_EQ(seen["notice"], "shown");
    EXPECT_EQ(seen["text"], "The game could not save everything: Read-only file system. What could not be written "
                            "keeps its last saved state.");
    EXPECT_EQ(seen["credits under the notice"], "");
    EXPECT_EQ(seen["after OK"], "gone");
    EXPECT_EQ(seen["notice variable"], "");
    EXPECT_EQ(seen["run"], "false"); // status 1
    EXPECT_NE(run.errors.find(FailedSaveLine(user / "profiles" / WideToString(kimFile), "Read-only file system")),
              std::string::npos)
        << run.errors;
    EXPECT_TRUE(KimIsWhole(user));
}

TEST_F(SaveFailureHost, EveryFileASaveDoesNotPutInPlaceIsToldAndTheRunEndsWithStatusOne)
{
    // The rename that puts one of Kim's files in place fails (or the sync of the finished file
    // before it). Each is told as the read-only folder is: in the log with the file and the reason,
    // in a notice over the menu (the settings, written as the run ends, after the GUI has gone, are
    // not), on stderr, and the run ends with status 1.
    const struct {
        const char* file;    // under the user folder; <stem> and <file> are Kim's
        bool leaveTheLevel;  // Play and back to the menu first
        bool damagedList;    // the profile list is damaged, so the start writes it anew
        bool noticed;
        const char* synced;  // when set, the sync of this file (the file's, with ".tmp") fails instead
    } kCases[] = {
        {"profiles/<stem>/se/_ui_se.kts.scf", true, false, true, nullptr}, // a scene snapshot of the level
        {"profiles/<stem>/se/_inventory.kts", true, false, true, nullptr}, // a state file of the part
        {"profiles_copy/<file>", false, false, true, nullptr},             // the backup copy, refreshed at the start
        {"profiles.pmf", false, true, true, nullptr},                      // before the GUI exists
        {"Larkmoor 8 Survey.ini", false, false, false, nullptr},
        {"Larkmoor 8 Survey.ini", false, false, false, ".tmp"}, // its finished temporary, before the rename
    };
    const std::wstring kimFile = MakeSavedProfile();
    std::string stem = WideToString(kimFile);
    stem.resize(stem.size() - 4);
    for (const auto& test : kCases) {
        std::string relative = test.file;
        for (const auto& [name, value] : {std::pair<std::string, std::string>{"<stem>", stem},
                                          std::pair<std::string, std::string>{"<file>", stem + ".upf"}}) {
            if (const size_t at = relative.find(name); at != std::string::npos) {
                relative.replace(at, name.size(), value);
            }
        }
        SCOPED_TRACE(relative);
        const fs::path file = user / relative;
        if (test.damagedList) {
            WriteText(user / "profiles.pmf", "damaged");
        }
        const ChildRun run = RunInChild(
            root,
            [&] {
                if (test.synced != nullptr) {
                    g_failingSync = file.string() + test.synced;
                    SetSyncFaultHook(FailTheSync);
                } else {
                    g_failingRename = file.string();
                    SetRenameFaultHook(FailTheRename);
                }
                return true;
            },
            [&](TheGame::Game& game, Seen& seen) {
                PassLogos(game);
                if (test.leaveTheLevel) {
                    PlayTheHall(game, Frames(game, 12));
                    LeaveTheLevel(game);
                }
                const D3D8Test::Image frame = UntilNotice(game, true);
                seen["notice"] = NoticePanelShows(game, frame) ? NoticeText(game) : "none";
            });
        ASSERT_EQ(run.status, 0);
        Seen seen = run.seen;
        EXPECT_EQ(seen["notice"], test.noticed ? kSaveFailedNotice : "none");
        EXPECT_NE(seen["report"].find(file.string() + "\n"), std::string::npos) << seen["report"];
        EXPECT_EQ(seen["run"], "false"); // status 1
        EXPECT_NE(run.errors.find(FailedSaveLine(file, "Input/output error")), std::string::npos) << run.errors;
        EXPECT_TRUE(LogTells(Log(), file, "Input/output error"));
        // The last complete save stays: Kim loads whole.
        EXPECT_TRUE(KimIsWhole(user));
    }
}

TEST_F(SaveFailureHost, AReadOnlyUserFolderIsToldAtTheStartAndANewProfilePlaysForThisRun)
{
    // The folder that holds the user folder is read-only, so the user folder cannot even be made.
    const ChildRun run = RunInChild(
        root, [&] { return LumoraTest::MakeReadOnly(root / "XDG_DATA_HOME"); },
        [&](TheGame::Game& game, Seen& seen) {
            PassLogos(game);
            D3D8Test::Image frame = UntilNotice(game, true);
            seen["at the start"] = NoticePanelShows(game, frame) ? NoticeText(game) : "none";
            if (const char* dump = std::getenv("LM_FOLDER_NOTICE_PNG")) {
                LumoraTest::SaveFrame(frame, dump);
            }
            frame = CloseNotice(game, frame);
            // The welcome window asks for a name: "Ann", OK.
            HWND window = Window::Instance()->GetHandle();
            for (const char* letter : {"A", "n", "n"}) {
                win32compat::InjectText(window, letter);
                Frame(game);
            }
            Click(game, frame, *game.GetMainMenu()->GetLayerSprite("window_welcome/controls/button_ok")->GetWindow());
            // Ann's first save fails, which is told; Ann stays for this run and plays.
            frame = UntilNotice(game, true);
            seen["after the name"] = NoticePanelShows(game, frame) ? NoticeText(game) : "none";
            frame = CloseNotice(game, Frames(game, 1));
            seen["profile"] = WideToString(
                game.GetMainMenu()->GetLayerLabel("window_main_menu/controls/button_profile/profile_name_text")->GetText());
            seen["hall"] = PlayTheHall(game, Frames(game, 12)) ? "loaded" : "not loaded";
        });
    if (run.status == LumoraTest::kNoMountRights) {
        GTEST_SKIP() << "no rights to make a read-only folder";
    }
    ASSERT_EQ(run.status, 0);
    Seen seen = run.seen;
    EXPECT_EQ(seen["at the start"], "Your files cannot be saved: '" + user.string() +
                                         "' cannot be written (Read-only file system). You can play, but no "
                                         "profile, progress or setting of this run will be kept.");
    EXPECT_EQ(seen["after the name"],
              "The game could not save everything: Read-only file system. What could not be written keeps its "
              "last saved state.");
    EXPECT_EQ(seen["profile"], "Profile: Ann");
    EXPECT_EQ(seen["hall"], "loaded");
    EXPECT_EQ(seen["run"], "false"); // status 1
    for (const std::string& line :
         {"Larkmoor 8 Survey: The user folder '" + user.string() +
              "' cannot be written (Read-only file system): nothing this run saves will be kept.",
          "Larkmoor 8 Survey: the last save of '" + (user / "profiles" / "ann_").string()}) {
        EXPECT_NE(run.errors.find(line), std::string::npos) << line << "\n" << run.errors;
    }
    EXPECT_NE(run.errors.find(".upf' failed (Read-only file system)"), std::string::npos) << run.errors;
}

TEST_F(SaveFailureHost, AUserFolderReadOnlyByItselfIsToldToKeepTheProfilesAndKeepsThem)
{
    // The user folder is read-only but its profiles folders are not (chmod a-w on the user folder):
    // the start says that the list and the settings are not kept, and Kim's progress is.
    const std::wstring kimFile = MakeSavedProfile();
    fs::create_directories(user / "profiles_copy");
    const ChildRun run = RunInChild(
        root,
        [&] {
            for (const char* kept : {"profiles", "profiles_copy"}) {
                const fs::path folder = user / kept;
                if (!LumoraTest::detail::PrivateMounts() ||
                    ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                    return false;
                }
            }
            return LumoraTest::MakeReadOnly(user);
        },
        [&](TheGame::Game& game, Seen& seen) {
            PassLogos(game);
            D3D8Test::Image frame = UntilNotice(game, true);
            seen["at the start"] = NoticePanelShows(game, frame) ? NoticeText(game) : "none";
            CloseNotice(game, frame);
            seen["hall"] = PlayTheHall(game, Frames(game, 12)) ? "loaded" : "not loaded";
            LeaveTheLevel(game);
            frame = Frames(game, 40);
            seen["after the level"] = NoticePanelShows(game, frame) ? NoticeText(game) : "none";
        });
    if (run.status == LumoraTest::kNoMountRights) {
        GTEST_SKIP() << "no rights to make a read-only folder";
    }
    ASSERT_EQ(run.status, 0);
    Seen seen = run.seen;
    EXPECT_EQ(seen["at the start"], "Your settings cannot be saved: '" + user.string() +
                                         "' cannot be written (Read-only file system). Your profiles and their "
                                         "progress are kept, in its folder profiles, but the settings and the list "
                                         "of profiles of this run are not.");
    EXPECT_EQ(seen["hall"], "loaded");
    EXPECT_EQ(seen["after the level"], "none");
    // The list and the settings, written as the run ends, fail: status 1; Kim's files do not.
    EXPECT_EQ(seen["run"], "false");
    EXPECT_NE(run.errors.find("Larkmoor 8 Survey: The user folder '" + user.string() +
                              "' cannot be written (Read-only file system): the profile list and the settings of "
                              "this run will not be kept; the profiles in its folder 'profiles' will."),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(seen["report"], (user / "profiles.pmf").string() + "\n" + (user / "Larkmoor 8 Survey.ini").string() + "\n");
    EXPECT_TRUE(KimIsWhole(user));
    EXPECT_TRUE(fs::exists(user / "profiles" / fs::path(WideToString(kimFile)).stem() / "hall.storage"));
}

TEST_F(SaveFailureHost, DamagedProfilesAreToldInTheMenuOneNoticeEach)
{
    // Kim's last save never finished (its lock says so) but its backup is whole: it comes back from
    // the backup. "Bad" is no profile at all and has no backup: it is set aside.
    const std::wstring kimFile = MakeSavedProfile();
    std::wstring stem = kimFile;
    stem.resize(stem.size() - 4);
    const char unfinished[8] = {5, 0, 0, 0, 0, 0, 0, 0};
    std::ofstream(user / "profiles" / WideToString(stem) / ".lock", std::ios::binary).write(unfinished, 8);
    WriteText(user / "profiles" / "bad.upf", "not a profile");
    EXPECT_TRUE(Play([&](TheGame::Game& game) {
        PassLogos(game);
        D3D8Test::Image frame = UntilNotice(game, true);
        EXPECT_TRUE(NoticePanelShows(game, frame));
        EXPECT_EQ(NoticeText(game), "A damaged or missing profile was restored from its last backup copy: Kim.");
        GUIWindow* ok = game.GetGUI()->GetLayerSprite("window_notice/controls/button_ok")->GetWindow();
        Click(game, frame, *ok);
        UntilNotice(game, false);
        frame = UntilNotice(game, true);
        EXPECT_EQ(NoticeText(game),
                  "A damaged or missing profile could not be restored from a backup copy; what was left of it was "
                  "set aside in the folder profiles_quarantine.");
        Click(game, frame, *ok);
        frame = UntilNotice(game, false);
        EXPECT_FALSE(NoticePanelShows(game, frame));
        // Told once: back in the menu after the profile list, nothing comes again.
        frame = Frames(game, 20);
        EXPECT_LT(Notice(game)->GetAlpha(), 0.001f);
        EXPECT_EQ(Var(game, "_engine_notice_shown"), "");
    }));
    EXPECT_NE(Log().find("Profile 'Kim' (" + WideToString(kimFile) +
                         ") was damaged and has been restored from its backup copy!"),
              std::string::npos);
}

// The program itself: an application-data folder that is no folder moves the user folder into the
// program's folder, and a user folder that cannot be written keeps nothing; both are said on stderr
// and, where the log can be written, in the log.
TEST_F(SaveFailureHost, AnUnusableUserFolderIsSaidOnStderrAndInTheLog)
{
    if (!fs::exists(fs::path(LM_BINARY_DIR) / "game" / "thegame")) {
        GTEST_SKIP() << "program not built";
    }
    const fs::path program = root / "program";
    std::string errors;

    // $XDG_DATA_HOME names a file.
    WriteText(root / "data_file", "not a folder");
    setenv("XDG_DATA_HOME", (root / "data_file").c_str(), 1);
    const fs::path moved = program / "Tavrin Games" / "Larkmoor 8 Survey" / "default";
    WriteText(moved / "Larkmoor 8 Survey.ini", "d_demo_frames 3\r\n");
    EXPECT_EQ(0, RunProgram(program, errors)) << errors;
    const std::string note = "The application-data folder cannot be used: $XDG_DATA_HOME '" +
                             (root / "data_file").string() + "' is not a folder. Profiles, settings and the log go to '" +
                             moved.string() + "' in the program's folder instead.";
    EXPECT_NE(errors.find("Larkmoor 8 Survey: " + note), std::string::npos) << errors;
    EXPECT_NE(ReadText(moved / "Larkmoor 8 Survey.html").find(note), std::string::npos);
    setenv("XDG_DATA_HOME", (root / "XDG_DATA_HOME").c_str(), 1);

    // The user folder is read-only: nothing of the run is kept, which the run says; the profile list
    // it could not write ends it with status 1.
    LimitFrames(3);
    const int status = LumoraTest::InChild([&] {
        if (!LumoraTest::MakeReadOnly(user)) {
            return LumoraTest::kNoMountRights;
        }
        std::string said;
        const int code = RunProgram(program, said);
        std::ofstream(root / "said.txt") << said;
        return code;
    });
    if (status == LumoraTest::kNoMountRights) {
        GTEST_SKIP() << "no rights to make a read-only folder";
    }
    EXPECT_EQ(status, 1);
    errors = ReadText(root / "said.txt");
    for (const std::string& line :
         {"Larkmoor 8 Survey: The user folder '" + user.string() +
              "' cannot be written (Read-only file system): nothing this run saves will be kept.",
          "Larkmoor 8 Survey: the log '" + (user / "Larkmoor 8 Survey.html").string() +
              "' cannot be written (Read-only file system)",
          "Larkmoor 8 Survey: the last save of '" + (user / "profiles.pmf").string() +
              "' failed (Read-only file system); the last complete save is kept."}) {
        EXPECT_NE(errors.find(line), std::string::npos) << line << "\n" << errors;
    }
}
