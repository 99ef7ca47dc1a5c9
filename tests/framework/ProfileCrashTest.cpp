// Saves interrupted by SIGKILL, by a full disk and by failing reads: the next start always lists the
// profile with its last finished save, and nothing is lost.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/SaveReport.h"
#include "engine/core/TextTools.h"
#include "engine/files/DurableFiles.h"
#include "framework/support/TestProfile.h"
#include "support/CrashHarness.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::InChild;
using LumoraTest::ScratchFolder;
using LumoraTest::TestProfile;
using LumoraTest::TestProfileManager;
namespace fs = std::filesystem;

namespace {

using Killer = LumoraTest::OperationKiller;

std::map<std::string, std::vector<u8>> Snapshot(const fs::path& folder) { return LumoraTest::SnapshotFiles(folder); }

std::multiset<std::vector<u8>> Contents(const std::map<std::string, std::vector<u8>>& files)
{
    std::multiset<std::vector<u8>> contents;
    for (const auto& file : files) {
        contents.insert(file.second);
    }
    return contents;
}

// The profile "Kim" as a fresh start sees it.
struct Seen {
    bool listed = false;
    bool valid = false;
    u32 counter = 0;
    bool corrupted = false;
};

// Kim saved once in a new user folder, with her state file; answers her file name without ".upf".
std::string SaveKim(const std::wstring& root, u32 counter, u32 padding)
{
    TestProfileManager manager(root);
    manager.Load(true);
    auto* kim = static_cast<TestProfile*>(manager.CreateProfile(L"Kim"));
    kim->writeState = true;
    kim->counter = counter;
    kim->padding = padding;
    EXPECT_TRUE(kim->Save());
    return WideToString(kim->GetFileName().substr(0, kim->GetFileName().size() - 4));
}

Seen FreshStart(const std::wstring& root)
{
    TestProfileManager manager(root);
    manager.Load(true);
    Seen seen;
    seen.corrupted = manager.AreProfilesCorrupted();
    if (TestProfile* kim = manager.Find(L"Kim")) {
        seen.listed = true;
        seen.valid = kim->IsValid();
        seen.counter = kim->counter;
    }
    return seen;
}

} // namespace

TEST(ProfileCrash, KilledAtEveryStepOfASave)
{
    LumoraTest::MemoryScratch root("profile_kill");
    LumoraTest::UseFileManager(root.Wide());
    {
        TestProfileManager manager(root.Wide());
        manager.Load(true);
        auto* kim = static_cast<TestProfile*>(manager.CreateProfile(L"Kim"));
        kim->writeState = true;
        kim->padding = 40000;
        ASSERT_TRUE(kim->Save());
    }
    SetRandomSeed(77);
    std::vector<u32> killPoints;
    // A child's start and its first save take about 50 file operations: every one of them, then
    // random points of the later saves.
    for (u32 n = 1; n <= 52; ++n) {
        killPoints.push_back(n);
    }
    for (int i = 0; i < 8; ++i) {
        killPoints.push_back(static_cast<u32>(RandomIntRange(53, 110)));
    }
    u32 lastReported = 0;
    for (u32 killAt : killPoints) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        InChild(
            [&] {
                ::close(fds[0]);
                Killer::killAt = killAt;
                Killer::operations = 0;
                SetFileOperationHook(Killer::Count);
                TestProfileManager manager(root.Wide());
                manager.Load(true);
                auto* kim = manager.Find(L"Kim");
                if (kim == nullptr) {
                    return 3;
                }
                kim->writeState = true;
                kim->padding = 40000;
                for (int save = 0; save < 3; ++save) {
                    ++kim->counter;
                    if (!kim->Save()) {
                        return 4;
                    }
                    const u32 reported = kim->counter;
                    if (::write(fds[1], &reported, sizeof reported) != sizeof reported) {
                        return 5;
                    }
                }
                return 0;
            },
            fds[1]);
        ::close(fds[1]);
        u32 value = 0;
        while (::read(fds[0], &value, sizeof value) == sizeof value) {
            lastReported = value;
        }
        ::close(fds[0]);

        const Seen seen = FreshStart(root.Wide());
        ASSERT_TRUE(seen.listed) << "kill at " << killAt;
        EXPECT_TRUE(seen.valid) << "kill at " << killAt;
        EXPECT_GE(seen.counter, lastReported) << "kill at " << killAt;
        EXPECT_FALSE(seen.corrupted) << "kill at " << killAt;
        EXPECT_FALSE(fs::exists(root.Path() / "profiles_quarantine")) << "kill at " << killAt;
    }
    EXPECT_GT(lastReported, 8u); // the kills did interrupt saves at many points
}

TEST(ProfileCrash, FullDiskKeepsTheLastSave)
{
    ScratchFolder root("profile_full");
    LumoraTest::UseFileManager(root.Wide());
    const std::string stem = SaveKim(root.Wide(), 1, 0);
    const fs::path upf = root.Path() / "profiles" / (stem + ".upf");
    const fs::path backup = root.Path() / "profiles_copy" / (stem + ".upf");
    const std::vector<u8> before = LumoraTest::ReadFileBytes(upf);
    const auto backupBefore = Snapshot(root.Path() / "profiles_copy");

    const int status = InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TestProfileManager manager(root.Wide());
        manager.Load(true);
        auto* kim = manager.Find(L"Kim");
        if (kim == nullptr) {
            return 3;
        }
        kim->writeState = true;
        kim->counter = 2;
        kim->padding = 100000; // the profile file cannot be written
        return kim->Save() ? 4 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(LumoraTest::ReadFileBytes(upf), before);
    EXPECT_EQ(Snapshot(root.Path() / "profiles_copy"), backupBefore);
    EXPECT_TRUE(fs::exists(backup));

    const Seen seen = FreshStart(root.Wide());
    EXPECT_TRUE(seen.listed && seen.valid);
    EXPECT_EQ(seen.counter, 1u);
    EXPECT_FALSE(seen.corrupted);
}

TEST(ProfileCrash, FailingReadsDuringTheScanDeleteNothing)
{
    ScratchFolder root("profile_reads");
    LumoraTest::UseFileManager(root.Wide());
    {
        TestProfileManager manager(root.Wide());
        manager.Load(true);
        auto* kim = static_cast<TestProfile*>(manager.CreateProfile(L"Kim"));
        kim->writeState = true;
        ASSERT_TRUE(kim->Save());
    }
    const auto before = Snapshot(root.Path());
    const int status = InChild([&] {
        // No descriptor can be opened any more: every read fails.
        std::vector<int> held;
        for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY)) {
            held.push_back(fd);
        }
        TestProfileManager manager(root.Wide());
        manager.Load(true);
        return manager.GetProfileCount() == 0 ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    const auto after = Snapshot(root.Path());
    // Files may have moved, but every byte is still there.
    EXPECT_EQ(Contents(after), Contents(before));
}

// Profile files far larger than any the game writes (sparse: the test writes almost nothing) are
// damaged: refused by their size before they are read, and only ever moved. The scan runs under a
// file-size limit far below them, so a copy of one would fail halfway (as on a full disk) and show
// as a partial file or a lost restore; the disk the user folder takes stays small. A junk profile
// never gets its good backup set aside, nor a junk backup its good profile. The same holds for a
// file in a profile's folder or its backup's folder (read by the folder checksum, copied with it).
TEST(ProfileCrash, OversizedProfileFilesAreMovedNeverCopied)
{
    enum : int { Listed = 1, Restored = 2, Corrupted = 4, Told = 8 }; // Told: a failed write of Kim's file
    const u64 huge = 8ull << 30;
    const struct {
        const char* name;
        u64 profileSize; // 0: the profile file as saved
        u64 backupSize;  // 0: the backup file as saved
        rlim_t limit;
        int seen;                // Kim in the run under the limit
        bool backupKept;         // Kim's backup pair still in profiles_copy after that run
        int seenAfter;           // Kim in a start after it, without the limit
        u64 folderFileSize;      // 0: none; else a junk file of that size in a folder
        bool inBackupFolder;     // that file in the backup's folder, not the profile's
    } cases[] = {
        {"profile of 8 GiB", huge, 0, 1 << 20, Listed | Restored, true, Listed, 0, false},
        {"profile of 300 MiB", 300ull << 20, 0, 1 << 20, Listed | Restored, true, Listed, 0, false},
        {"backup of 8 GiB", 0, huge, 1 << 20, Listed, true, Listed, 0, false},
        {"both of 8 GiB", huge, huge, 1 << 20, Corrupted, false, 0, 0, false},
        // The backup (64 KiB) cannot be copied under the limit: the restore fails and is told, the junk
        // profile is set aside, the backup stays and the next start restores it.
        {"profile of 8 GiB, backup past the disk's room", huge, 0, 16 << 10, Corrupted | Told, true,
         Listed | Restored, 0, false},
        {"a file of 8 GiB in the profile's folder", 0, 0, 1 << 20, Listed | Restored, true, Listed, huge, false},
        {"a junk profile, a file of 8 GiB in the backup's folder", 300ull << 20, 0, 1 << 20, Corrupted, false, 0, huge,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder root("profile_oversized");
        LumoraTest::UseFileManager(root.Wide());
        const std::string stem = SaveKim(root.Wide(), 3, 64 << 10);
        const fs::path upf = root.Path() / "profiles" / (stem + ".upf");
        const fs::path backup = root.Path() / "profiles_copy" / (stem + ".upf");
        if (c.profileSize != 0) {
            LumoraTest::WriteSparseFile(upf, "junk", c.profileSize);
        }
        if (c.backupSize != 0) {
            LumoraTest::WriteSparseFile(backup, "junk", c.backupSize);
        }
        if (c.folderFileSize != 0) {
            const fs::path folder = root.Path() / (c.inBackupFolder ? "profiles_copy" : "profiles") / stem;
            LumoraTest::WriteSparseFile(folder / "junk.dat", "junk", c.folderFileSize);
        }
        const auto seenBy = [&](const TestProfileManager& manager) {
            const TestProfile* kim = manager.Find(L"Kim");
            const bool whole = kim != nullptr && kim->IsValid() && kim->counter == 3;
            bool told = false;
            for (const SaveReport::Failure& failure : SaveReport::Outstanding()) {
                told = told || WideToString(failure.file).find(stem + ".upf") != std::string::npos;
            }
            return (whole ? Listed : 0) | (manager.GetRestoredProfiles().empty() ? 0 : Restored) |
                   (manager.AreProfilesCorrupted() ? Corrupted : 0) | (told ? Told : 0);
        };
        const int seen = InChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{c.limit, c.limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            TestProfileManager manager(root.Wide());
            manager.Load(true);
            return seenBy(manager);
        });
        EXPECT_EQ(seen, c.seen);
        EXPECT_LT(LumoraTest::DiskUse(root.Path()), 1u << 20);
        EXPECT_EQ(fs::exists(backup) && fs::exists(root.Path() / "profiles_copy" / stem), c.backupKept);
        if (c.backupKept && fs::is_regular_file(backup)) {
            EXPECT_LE(fs::file_size(backup), 1u << 20);
        }
        TestProfileManager after(root.Wide());
        after.Load(true);
        EXPECT_EQ(seenBy(after) & (Listed | Restored), c.seenAfter);
    }
}
