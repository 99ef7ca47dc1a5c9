#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/SaveReport.h"
#include "engine/core/TextTools.h"
#include "engine/files/NativePath.h"
#include "framework/support/TestProfile.h"
#include "support/CrashHarness.h"
#include "support/DiskLimits.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;
using LumoraTest::TestProfile;
using LumoraTest::TestProfileManager;
namespace fs = std::filesystem;

namespace {

// The display name that "profiles.pmf" names.
std::wstring ListedName(const fs::path& root)
{
    const std::vector<u8> bytes = LumoraTest::ReadFileBytes(root / "profiles.pmf");
    if (bytes.size() < 14 || std::string(bytes.begin() + 4, bytes.begin() + 9) != "QBPMF" || bytes[9] != 101) {
        return L"<bad>";
    }
    std::wstring name;
    for (size_t i = 14; i + 1 < bytes.size(); i += 2) {
        const wchar_t c = static_cast<wchar_t>(bytes[i] | bytes[i + 1] << 8);
        if (c != 0) {
            name += c;
        }
    }
    return name;
}

std::vector<std::wstring> Names(const TestProfileManager& manager)
{
    std::vector<std::wstring> names;
    for (u32 i = 0; i < manager.GetProfileCount(); ++i) {
        names.push_back(manager.GetProfile(i)->GetName());
    }
    return names;
}

std::string Stem(const GameFramework::ProfileBase* profile)
{
    std::wstring file = profile->GetFileName();
    return WideToString(file.substr(0, file.size() - 4));
}

// Zed and Ida (counter 5, a state file) saved in a new user folder, Ida current; answers Ida's stem.
std::string SaveIdaAndZed(const std::wstring& root)
{
    TestProfileManager manager(root);
    manager.Load(true);
    manager.CreateProfile(L"Zed");
    auto* ida = static_cast<TestProfile*>(manager.CreateProfile(L"Ida"));
    ida->writeState = true;
    ida->counter = 5;
    EXPECT_TRUE(ida->Save());
    manager.SelectProfile(L"Ida");
    return Stem(ida);
}

} // namespace

TEST(ProfileManagerBase, EmptyUserFolder)
{
    ScratchFolder root("manager_empty");
    LumoraTest::UseFileManager(root.Wide());
    TestProfileManager manager(root.Wide());
    manager.Load(true);
    EXPECT_EQ(manager.GetProfileCount(), 0u);
    EXPECT_EQ(manager.GetCurrentProfile(), nullptr);
    EXPECT_TRUE(manager.IsListFileUnreadable());
    EXPECT_FALSE(manager.AreProfilesCorrupted());
    EXPECT_EQ(LumoraTest::ReadFileBytes(root.Path() / "profiles.pmf"),
              (std::vector<u8>{16, 0, 0, 0, 'Q', 'B', 'P', 'M', 'F', 101, 0, 0, 0, 1, 0, 0}));
}

TEST(ProfileManagerBase, CreateSelectRenameDeleteAndOrder)
{
    ScratchFolder root("manager_list");
    LumoraTest::UseFileManager(root.Wide());
    {
        TestProfileManager manager(root.Wide());
        manager.Load(true);
        auto* zoe = manager.CreateProfile(L"zoe");
        manager.CreateProfile(L"Adam");
        auto* bea = manager.CreateProfile(L"  bea ");
        EXPECT_EQ(manager.CreateProfile(L"ZOE"), zoe); // letter case ignored
        EXPECT_EQ(manager.CreateProfile(L"Bea"), bea);
        EXPECT_EQ(Names(manager), (std::vector<std::wstring>{L"Adam", L"bea", L"zoe"}));
        EXPECT_EQ(manager.GetCurrentProfile(), nullptr); // creating selects nothing
        manager.SelectProfile(L"ZOE");
        EXPECT_EQ(manager.GetCurrentProfile(), zoe);
        EXPECT_EQ(ListedName(root.Path()), L"zoe");

        manager.RenameProfile(L"zoe", L"adam"); // taken: nothing happens
        EXPECT_EQ(zoe->GetName(), L"zoe");
        const std::wstring file = zoe->GetFileName();
        manager.RenameProfile(L"zoe", L"Carl");
        EXPECT_EQ(Names(manager), (std::vector<std::wstring>{L"Adam", L"bea", L"Carl"}));
        EXPECT_EQ(zoe->GetFileName(), file);
        EXPECT_EQ(ListedName(root.Path()), L"Carl");

        const std::string carl = Stem(zoe);
        manager.DeleteProfile(L"carl");
        EXPECT_EQ(manager.GetCurrentProfile(), manager.GetProfile(0));
        EXPECT_FALSE(fs::exists(root.Path() / "profiles" / (carl + ".upf")));
        EXPECT_FALSE(fs::exists(root.Path() / "profiles" / carl));
        EXPECT_FALSE(fs::exists(root.Path() / "profiles_copy" / carl));
        manager.SelectProfile(L"bea");
    }
    TestProfileManager again(root.Wide());
    again.Load(true);
    EXPECT_EQ(Names(again), (std::vector<std::wstring>{L"Adam", L"bea"}));
    ASSERT_NE(again.GetCurrentProfile(), nullptr);
    EXPECT_EQ(again.GetCurrentProfile()->GetName(), L"bea");
    EXPECT_FALSE(again.IsListFileUnreadable());
    EXPECT_FALSE(again.AreProfilesCorrupted());
}

TEST(ProfileManagerBase, ListFileNamingAMissingOrDamaged)
{
    ScratchFolder root("manager_pmf");
    LumoraTest::UseFileManager(root.Wide());
    {
        TestProfileManager manager(root.Wide());
        manager.Load(true);
        manager.CreateProfile(L"Yan");
        manager.CreateProfile(L"Xia");
        manager.SelectProfile(L"Yan");
        manager.DeleteProfile(L"Yan");
        manager.SetCurrentProfile(nullptr, false);
    }
    // Names a profile that is gone (written by hand), then damaged.
    const std::vector<u8> gone = {22, 0, 0, 0, 'Q', 'B', 'P', 'M', 'F', 101, 0, 0, 0, 4, 'Y', 0, 'a', 0, 'n', 0, 0, 0};
    const std::vector<std::vector<u8>> cases = {gone, {22, 0, 0, 0, 'Q', 'B'}, {}};
    for (const auto& bytes : cases) {
        LumoraTest::WriteFileBytes(root.Path() / "profiles.pmf", bytes);
        TestProfileManager manager(root.Wide());
        manager.Load(true);
        ASSERT_NE(manager.GetCurrentProfile(), nullptr);
        EXPECT_EQ(manager.GetCurrentProfile()->GetName(), L"Xia");
        EXPECT_EQ(ListedName(root.Path()), L"Xia");
        EXPECT_EQ(manager.IsListFileUnreadable(), &bytes != &cases[0]);
    }
    // A list that is a pipe is not opened (its opening would wait for ever, the start with it), and
    // is written anew.
    const fs::path list = root.Path() / "profiles.pmf";
    fs::remove(list);
    ASSERT_EQ(::mkfifo(list.c_str(), 0666), 0);
    TestProfileManager manager(root.Wide());
    manager.Load(true);
    ASSERT_NE(manager.GetCurrentProfile(), nullptr);
    EXPECT_EQ(manager.GetCurrentProfile()->GetName(), L"Xia");
    EXPECT_TRUE(manager.IsListFileUnreadable());
    EXPECT_EQ(ListedName(root.Path()), L"Xia");
}

TEST(ProfileManagerBase, UnfinishedSaveComesBackFromTheBackup)
{
    ScratchFolder root("manager_restore");
    LumoraTest::UseFileManager(root.Wide());
    std::string stem;
    {
        TestProfileManager manager(root.Wide());
        manager.Load(true);
        auto* profile = static_cast<TestProfile*>(manager.CreateProfile(L"Ida"));
        profile->writeState = true;
        profile->counter = 5;
        ASSERT_TRUE(profile->Save());
        stem = Stem(profile);
    }
    // A save that stopped after its state file: lock (start, 0), state changed in place.
    const fs::path folder = root.Path() / "profiles" / stem;
    LumoraTest::WriteFileBytes(folder / ".lock", {9, 9, 9, 9, 0, 0, 0, 0});
    LumoraTest::WriteFileBytes(folder / "part" / "state.bin", {6, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0xFF});

    TestProfileManager manager(root.Wide());
    manager.Load(true);
    EXPECT_FALSE(manager.AreProfilesCorrupted());
    auto* profile = manager.Find(L"ida");
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->IsValid());
    EXPECT_EQ(profile->counter, 5u);
    EXPECT_EQ(LumoraTest::ReadFileBytes(folder / "part" / "state.bin"),
              (std::vector<u8>{5, 0, 0, 0, 0xFA, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(fs::exists(root.Path() / "profiles_quarantine"));
    for (const auto& entry : fs::directory_iterator(root.Path() / "profiles")) {
        EXPECT_EQ(entry.path().filename().string().find("replaced"), std::string::npos);
    }
}

TEST(ProfileManagerBase, DamagedWithoutBackupIsQuarantined)
{
    ScratchFolder root("manager_quarantine");
    LumoraTest::UseFileManager(root.Wide());
    std::string stem;
    {
        TestProfileManager manager(root.Wide());
        manager.Load(true);
        stem = Stem(manager.CreateProfile(L"Olaf"));
        manager.CreateProfile(L"Pia");
    }
    fs::remove_all(root.Path() / "profiles_copy" / stem);
    const fs::path upf = root.Path() / "profiles" / (stem + ".upf");
    std::vector<u8> bytes = LumoraTest::ReadFileBytes(upf);
    bytes.back() ^= 0x40;
    LumoraTest::WriteFileBytes(upf, bytes);

    TestProfileManager manager(root.Wide());
    manager.Load(true);
    EXPECT_TRUE(manager.AreProfilesCorrupted());
    EXPECT_EQ(Names(manager), (std::vector<std::wstring>{L"Pia"}));
    EXPECT_FALSE(fs::exists(upf));
    // The bytes are still on disk, with the backup file that was left.
    const fs::path kept = root.Path() / "profiles_quarantine" / stem;
    EXPECT_EQ(LumoraTest::ReadFileBytes(kept / "profiles" / (stem + ".upf")), bytes);
    EXPECT_TRUE(fs::exists(kept / "profiles" / stem / ".lock"));
    EXPECT_TRUE(fs::exists(kept / "profiles_copy" / (stem + ".upf")));

    // The next start lists the rest without the flag; a new profile never takes the old name.
    TestProfileManager next(root.Wide());
    next.Load(true);
    EXPECT_FALSE(next.AreProfilesCorrupted());
    EXPECT_EQ(Names(next), (std::vector<std::wstring>{L"Pia"}));
}

TEST(ProfileManagerBase, NamesThatAreNoProfiles)
{
    ScratchFolder root("manager_odd");
    LumoraTest::UseFileManager(root.Wide());
    root.WriteBytes("profiles/a\\b.upf", {1, 2, 3});
    root.WriteBytes("profiles/short.upf", {1, 2, 3});
    TestProfileManager manager(root.Wide());
    manager.Load(true);
    EXPECT_EQ(manager.GetProfileCount(), 0u);
    EXPECT_TRUE(fs::exists(root.Path() / "profiles" / "a\\b.upf"));
    EXPECT_TRUE(manager.AreProfilesCorrupted()); // the short one was dropped, its bytes kept
    EXPECT_EQ(LumoraTest::ReadFileBytes(root.Path() / "profiles_quarantine" / "short" / "profiles" / "short.upf"),
              (std::vector<u8>{1, 2, 3}));
}

// The profile the list names, Ida (counter 5, a state file), saved with her backup beside Zed; then
// her profile file goes: deleted, or made into something no reader takes for a file (or her folder
// into something that is no folder). With her backup pair whole she comes back from it, current,
// with her progress, and the menu is told; without a usable backup she is set aside or dropped, and
// the menu is told that. Nothing is copied from a backup past the size limit (8 GiB, sparse).
TEST(ProfileManagerBase, AListedProfileWhoseFileIsGone)
{
    using Paths = const fs::path&;
    const struct {
        const char* name;
        std::function<void(Paths upf, Paths backupFile, Paths backupFolder)> breakIt;
        bool restored;
        bool backupSetAside;
    } cases[] = {
        {"deleted", [](Paths upf, Paths, Paths) { fs::remove(upf); }, true, false},
        {"a folder",
         [](Paths upf, Paths, Paths) {
             fs::remove(upf);
             fs::create_directories(upf / "inner");
             LumoraTest::WriteFileBytes(upf / "inner" / "x.upf", {1, 2});
         },
         true, false},
        {"a link to itself",
         [](Paths upf, Paths, Paths) {
             fs::remove(upf);
             fs::create_symlink(upf.filename(), upf);
         },
         true, false},
        {"a link to nowhere",
         [](Paths upf, Paths, Paths) {
             fs::remove(upf);
             fs::create_symlink("gone.upf", upf);
         },
         true, false},
        {"a pipe",
         [](Paths upf, Paths, Paths) {
             fs::remove(upf);
             ::mkfifo(upf.c_str(), 0666);
         },
         true, false},
        {"its folder a file",
         [](Paths upf, Paths, Paths) {
             const fs::path folder = fs::path(upf).replace_extension();
             fs::remove_all(folder);
             LumoraTest::WriteFileBytes(folder, {1, 2});
         },
         true, false},
        {"its folder a link to itself",
         [](Paths upf, Paths, Paths) {
             const fs::path folder = fs::path(upf).replace_extension();
             fs::remove_all(folder);
             fs::create_symlink(folder.filename(), folder);
         },
         true, false},
        {"deleted, no backup",
         [](Paths upf, Paths backupFile, Paths backupFolder) {
             fs::remove(upf);
             fs::remove(backupFile);
             fs::remove_all(backupFolder);
         },
         false, false},
        {"deleted, the backup file past the size limit",
         [](Paths upf, Paths backupFile, Paths) {
             fs::remove(upf);
             LumoraTest::WriteSparseFile(backupFile, "junk", 8ull << 30);
         },
         false, true},
        {"deleted, the backup damaged",
         [](Paths upf, Paths backupFile, Paths) {
             fs::remove(upf);
             std::vector<u8> bytes = LumoraTest::ReadFileBytes(backupFile);
             bytes.back() ^= 0x40;
             LumoraTest::WriteFileBytes(backupFile, bytes);
         },
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder root("manager_gone");
        LumoraTest::UseFileManager(root.Wide());
        const std::string stem = SaveIdaAndZed(root.Wide());
        const fs::path upf = root.Path() / "profiles" / (stem + ".upf");
        c.breakIt(upf, root.Path() / "profiles_copy" / (stem + ".upf"), root.Path() / "profiles_copy" / stem);

        TestProfileManager manager(root.Wide());
        manager.Load(true);
        if (c.restored) {
            TestProfile* ida = manager.Find(L"Ida");
            ASSERT_NE(ida, nullptr);
            EXPECT_TRUE(ida->IsValid());
            EXPECT_EQ(ida->counter, 5u);
            EXPECT_EQ(manager.GetCurrentProfile(), ida);
            EXPECT_EQ(ListedName(root.Path()), L"Ida");
            EXPECT_EQ(manager.GetRestoredProfiles(), (std::vector<std::wstring>{L"Ida"}));
            EXPECT_FALSE(manager.AreProfilesCorrupted());
            EXPECT_TRUE(fs::is_regular_file(upf));
            EXPECT_FALSE(fs::exists(root.Path() / "profiles_quarantine"));
            for (const auto& entry : fs::directory_iterator(root.Path() / "profiles")) {
                EXPECT_EQ(entry.path().filename().string().find("replaced"), std::string::npos) << entry.path();
            }
            // Whole again: the next start lists her as she is.
            TestProfileManager next(root.Wide());
            next.Load(true);
            ASSERT_NE(next.Find(L"Ida"), nullptr);
            EXPECT_EQ(next.Find(L"Ida")->counter, 5u);
            EXPECT_TRUE(next.GetRestoredProfiles().empty());
        } else {
            EXPECT_EQ(Names(manager), (std::vector<std::wstring>{L"Zed"}));
            EXPECT_TRUE(manager.GetRestoredProfiles().empty());
            EXPECT_TRUE(manager.AreProfilesCorrupted());
            EXPECT_EQ(ListedName(root.Path()), L"Zed");
            EXPECT_EQ(fs::exists(root.Path() / "profiles_quarantine" / stem / "profiles_copy" / (stem + ".upf")),
                      c.backupSetAside);
        }
        EXPECT_LT(LumoraTest::DiskUse(root.Path()), 1u << 20);
    }
}

// A profile the player deletes never comes back from its backup: not when its profile file was
// already gone when it was deleted, nor after a delete cut short at any of its steps (the next start
// then finds the profile whole, or not at all, and has nothing to tell).
TEST(ProfileManagerBase, ADeletedProfileNeverComesBack)
{
    using Killer = LumoraTest::OperationKiller;
    ScratchFolder root("manager_deleted");
    LumoraTest::UseFileManager(root.Wide());
    const fs::path saved = root.Path() / "saved";
    const fs::path user = root.Path() / "user";
    const std::string stem = SaveIdaAndZed(saved.wstring());
    const auto fresh = [&] {
        fs::remove_all(user);
        fs::copy(saved, user, fs::copy_options::recursive);
    };

    fresh();
    {
        TestProfileManager manager(user.wstring());
        manager.Load(true);
        fs::remove(user / "profiles" / (stem + ".upf"));
        manager.DeleteProfile(L"Ida");
    }
    {
        TestProfileManager manager(user.wstring());
        manager.Load(true);
        EXPECT_EQ(Names(manager), (std::vector<std::wstring>{L"Zed"}));
        EXPECT_TRUE(manager.GetRestoredProfiles().empty());
        EXPECT_FALSE(manager.AreProfilesCorrupted());
    }

    int status = -1;
    for (u32 killAt = 1; killAt < 40 && status != 0; ++killAt) {
        SCOPED_TRACE(killAt);
        fresh();
        status = LumoraTest::InChild([&] {
            TestProfileManager manager(user.wstring());
            manager.Load(true);
            Killer::killAt = killAt;
            Killer::operations = 0;
            SetFileOperationHook(Killer::Count);
            manager.DeleteProfile(L"Ida");
            return 0;
        });
        TestProfileManager manager(user.wstring());
        manager.Load(true);
        EXPECT_TRUE(manager.GetRestoredProfiles().empty());
        EXPECT_FALSE(manager.AreProfilesCorrupted());
        if (TestProfile* ida = manager.Find(L"Ida")) {
            EXPECT_TRUE(ida->IsValid());
            EXPECT_EQ(ida->counter, 5u);
        }
        EXPECT_FALSE(fs::exists(user / "profiles_quarantine"));
    }
    EXPECT_EQ(status, 0); // the last one ran the delete to its end
}

// A delete the disk refuses (the profiles folder is read-only, Ida's own folder is not, as after
// chmod a-w on "profiles") is told in the save report and leaves Ida whole: nothing of her folder is
// emptied, and the next start finds her as she was.
TEST(ProfileManagerBase, ADeleteTheDiskRefusesIsToldAndLeavesTheProfileWhole)
{
    ScratchFolder root("manager_delete_refused");
    LumoraTest::UseFileManager(root.Wide());
    const std::string stem = SaveIdaAndZed(root.Wide());
    const fs::path profiles = root.Path() / "profiles";
    const fs::path idaFolder = profiles / stem;
    const int status = LumoraTest::InChild([&] {
        if (!LumoraTest::detail::PrivateMounts() ||
            ::mount(idaFolder.c_str(), idaFolder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            !LumoraTest::MakeReadOnly(profiles)) {
            return LumoraTest::kNoMountRights;
        }
        TestProfileManager manager(root.Wide());
        manager.Load(true);
        SaveReport::Clear();
        manager.DeleteProfile(L"Ida");
        const std::vector<SaveReport::Failure> failed = SaveReport::Outstanding();
        if (failed.size() != 1) {
            return 10;
        }
        if (ToNativePath(failed[0].file) != (profiles / (stem + ".upf")).string() ||
            failed[0].reason != L"Read-only file system") {
            return 11;
        }
        return 0;
    });
    if (status == LumoraTest::kNoMountRights) {
        GTEST_SKIP() << "no rights to make a read-only folder";
    }
    EXPECT_EQ(status, 0);
    TestProfileManager manager(root.Wide());
    manager.Load(true);
    TestProfile* ida = manager.Find(L"Ida");
    ASSERT_NE(ida, nullptr);
    EXPECT_TRUE(ida->IsValid());
    EXPECT_EQ(ida->counter, 5u);
    EXPECT_FALSE(manager.AreProfilesCorrupted());
    EXPECT_FALSE(fs::exists(root.Path() / "profiles_quarantine"));
}

// A profile kept for the run only (the profiles folder refused its first save) is not named as the
// current one in "profiles.pmf": the next start would look for its file and tell of a profile lost.
TEST(ProfileManagerBase, AProfileKeptForTheRunOnlyIsNotListedForTheNextStart)
{
    ScratchFolder root("manager_run_only");
    LumoraTest::UseFileManager(root.Wide());
    SaveIdaAndZed(root.Wide());
    const fs::path profiles = root.Path() / "profiles";
    const int status = LumoraTest::InChild([&] {
        if (!LumoraTest::MakeReadOnly(profiles)) {
            return LumoraTest::kNoMountRights;
        }
        TestProfileManager manager(root.Wide());
        manager.Load(true);
        if (manager.CreateProfile(L"Bob") == nullptr) {
            return 10;
        }
        manager.SelectProfile(L"Bob");
        return manager.GetCurrentProfile() != nullptr && manager.GetCurrentProfile()->GetName() == L"Bob" ? 0 : 11;
    });
    if (status == LumoraTest::kNoMountRights) {
        GTEST_SKIP() << "no rights to make a read-only folder";
    }
    EXPECT_EQ(status, 0);
    TestProfileManager manager(root.Wide());
    manager.Load(true);
    EXPECT_EQ(Names(manager), (std::vector<std::wstring>{L"Ida", L"Zed"}));
    EXPECT_FALSE(manager.AreProfilesCorrupted());
    EXPECT_TRUE(manager.GetRestoredProfiles().empty());
    EXPECT_FALSE(fs::exists(root.Path() / "profiles_quarantine"));
}
