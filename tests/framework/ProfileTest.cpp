/*
 * Checks how ProfileBase turns display names into file and folder names, trims long names, lays
 * out a new profile's file, lock and backup, and reports saves the disk refuses. It also checks
 * that a folder checksum, together with the lock, rejects changed state files on load. Each test
 * points the file manager at its own ScratchFolder before building TestProfile objects. Saves
 * write under "profiles" and "profiles_copy" there, and reopening with ModeExisting reads them
 * back. FixedClock pins the time source so that byte-exact checks repeat on every run.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Random.h"
#include "engine/core/SaveReport.h"
#include "engine/core/TextTools.h"
#include "framework/support/TestProfile.h"
#include "support/CrashHarness.h"
#include "support/DiskLimits.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;
using LumoraTest::TestProfile;
namespace fs = std::filesystem;

namespace {

// A constant time source, so the saved bytes do not depend on when the test runs.
u32 FixedTime() { return 0x01020304u; }

// Installs FixedTime for the scope of a test and clears the time source again on destruction, so
// later tests are not left with a frozen clock.
struct FixedClock {
    FixedClock() { GameFramework::ProfileBase::SetTimeSource(FixedTime); }
    ~FixedClock() { GameFramework::ProfileBase::SetTimeSource(nullptr); }
};

// An empty string counts as all digits, since the loop finds nothing to reject.
bool IsDigits(const std::wstring& text)
{
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return false;
        }
    }
    return true;
}

// Turns a failed load into its message so tests can compare plain strings; an empty result means
// Load returned normally. Exceptions other than FileError pass through.
std::string LoadError(TestProfile& profile)
{
    try {
        profile.Load();
    } catch (const FileError& error) {
        return WideToString(error.GetMessage());
    }
    return "";
}

} // namespace

TEST(ProfileBase, FileNamesFromDisplayNames)
{
    ScratchFolder root("profile_names");
    LumoraTest::UseFileManager(root.Wide());
    // The digits after "_" come from the random generator, so a fixed seed makes the names repeat
    // from run to run.
    SetRandomSeed(1234);
    const struct {
        std::wstring display;
        std::wstring prefix; // the letters; a shorter base gets "_" and digits up to 16 characters
    } table[] = {
        {L"Anna", L"anna"},           {L"  Mary Jane! ", L"maryjane"}, {L"\u65e5\u672c\u8a9e", L""},
        {L"12345", L""},              {L"\u00c9lodie", L"lodie"},      {L"Abcdefghijklmno", L"abcdefghijklmno"},
        {L"Abcdefghijklmnopqrstu", L"abcdefghijklmnopqrstu"},
    };
    for (const auto& row : table) {
        TestProfile profile(TestProfile::ModeNew, row.display, root.Wide(), false);
        const std::wstring file = profile.GetFileName();
        ASSERT_GE(file.size(), 4u);
        EXPECT_EQ(file.substr(file.size() - 4), L".upf");
        const std::wstring stem = file.substr(0, file.size() - 4);
        // With 15 or more letters the name stands as it is, e.g. "abcdefghijklmno". With fewer
        // letters, "anna" becomes "anna_" plus 11 digits (16 characters), and an empty base
        // becomes "_" plus 15 digits.
        if (row.prefix.size() >= 15) {
            EXPECT_EQ(stem, row.prefix);
        } else {
            ASSERT_EQ(stem.size(), 16u) << WideToString(stem);
            EXPECT_EQ(stem.substr(0, row.prefix.size() + 1), row.prefix + L"_");
            EXPECT_TRUE(IsDigits(stem.substr(row.prefix.size() + 1))) << WideToString(stem);
        }
        // The folder takes the stem without ".upf", joined with Windows-style backslashes.
        EXPECT_EQ(profile.GetFolderPath(), root.Wide() + L"\\profiles\\" + stem);
    }

    // Names that differ by case or blanks only get different files.
    std::set<std::wstring> files;
    // All four lower-case to "bob", so each save past the first must pick a name of its own; the
    // set counts the distinct results.
    for (const wchar_t* display : {L"Bob", L"bob", L"B o b", L"BOB!"}) {
        TestProfile profile(TestProfile::ModeNew, display, root.Wide(), false);
        ASSERT_TRUE(profile.Save());
        files.insert(profile.GetFileName());
    }
    // Four entries means no two saves shared a file.
    EXPECT_EQ(files.size(), 4u);

    // A long name that is taken: the next profile gets a file, folder and backup of its own.
    TestProfile first(TestProfile::ModeNew, L"Maximilianusxyz", root.Wide(), false);
    ASSERT_TRUE(first.Save());
    TestProfile second(TestProfile::ModeNew, L"MAXIMILIANUSXYZ!", root.Wide(), false);
    ASSERT_TRUE(second.Save());
    EXPECT_EQ(first.GetFileName(), L"maximilianusxyz.upf");
    EXPECT_NE(second.GetFileName(), first.GetFileName());
    EXPECT_EQ(second.GetFileName().substr(0, 16), L"maximilianusxyz_");
    // Loading both back shows that each file kept its own display name and that neither save
    // overwrote the other.
    first.Load();
    second.Load();
    EXPECT_EQ(first.GetName(), L"Maximilianusxyz");
    EXPECT_EQ(second.GetName(), L"MAXIMILIANUSXYZ!");
}

TEST(ProfileBase, LongDisplayNamesAreCutWithoutSplittingAPair)
{
    // Names are capped at 254 units, so 300 letters come back as 254.
    EXPECT_EQ(GameFramework::ProfileBase::TrimName(std::wstring(300, L'a')), std::wstring(254, L'a'));
    // 253 units, then a character that takes two: it does not fit whole.
    const std::wstring pair = std::wstring(253, L'b') + L"\U0001F600" + L"c";
    // The emoji takes two units, so 253 + 2 = 255 does not fit and the whole pair is dropped,
    // leaving 253.
    EXPECT_EQ(GameFramework::ProfileBase::TrimName(pair), std::wstring(253, L'b'));
    const std::wstring fits = std::wstring(252, L'b') + L"\U0001F600" + L"c";
    // Here 252 + 2 = 254 fits exactly, so the emoji stays and only the trailing "c" is cut.
    EXPECT_EQ(GameFramework::ProfileBase::TrimName(fits), std::wstring(252, L'b') + L"\U0001F600");

    ScratchFolder root("profile_long");
    LumoraTest::UseFileManager(root.Wide());
    TestProfile profile(TestProfile::ModeNew, std::wstring(260, L'x') + L"\U0001F600", root.Wide(), false);
    ASSERT_TRUE(profile.Save());
    // A rename to a long name must keep the same file, which the reopened profile checks below.
    ASSERT_TRUE(profile.Rename(std::wstring(253, L'y') + L"\U0001F600"));
    TestProfile again(TestProfile::ModeExisting, profile.GetFileName(), root.Wide(), false);
    again.Load();
    EXPECT_EQ(again.GetName(), std::wstring(253, L'y'));
    EXPECT_EQ(again.GetFileName(), profile.GetFileName());
    // The file name is capped at kMaxFileNameLetters, plus four for ".upf".
    EXPECT_EQ(again.GetFileName().size(), GameFramework::ProfileBase::kMaxFileNameLetters + 4);
}

TEST(ProfileBase, NewProfileFileAndLockBytes)
{
    FixedClock clock;
    ScratchFolder root("profile_bytes");
    LumoraTest::UseFileManager(root.Wide());
    TestProfile profile(TestProfile::ModeNew, L" Ann ", root.Wide(), false);
    // Activation is what makes the save write a lock into the profile folder, which is checked
    // below.
    profile.Activate(true);
    ASSERT_TRUE(profile.Save()) << WideToString(profile.GetLastSaveError());
    const fs::path upf = root.Path() / "profiles" / WideToString(profile.GetFileName());

    std::vector<u8> expected = {0x58, 0, 0, 0, 'K', 'T', 'W', 'P', 'F', 100, 0, 0, 0,
                                0x21, 0x01, 0, 0, 0x04, 0, 0, 0, 0x1D, 0x01, 0, 0};
    const std::vector<u8> counters(8, 0);
    expected.insert(expected.end(), counters.begin(), counters.end());
    const std::vector<u8> name = {4, 'A', 0, 'n', 0, 'n', 0, 0, 0};
    expected.insert(expected.end(), name.begin(), name.end());
    expected.insert(expected.end(), 8 + 1 + 32 + 1 + 4, 0); // pair, flag, block, flag, checksum 0
    EXPECT_EQ(LumoraTest::ReadFileBytes(upf), expected);

    const std::vector<u8> lock = {4, 3, 2, 1, 4, 3, 2, 1};
    const fs::path folder = root.Path() / "profiles" / upf.stem();
    EXPECT_EQ(LumoraTest::ReadFileBytes(folder / ".lock"), lock);
    // The backup holds the same, the lock included.
    EXPECT_EQ(LumoraTest::ReadFileBytes(root.Path() / "profiles_copy" / upf.filename()), expected);
    EXPECT_EQ(LumoraTest::ReadFileBytes(root.Path() / "profiles_copy" / upf.stem() / ".lock"), lock);
    // Nothing temporary is left behind.
    for (const auto& entry : fs::recursive_directory_iterator(root.Path())) {
        const std::string n = entry.path().filename().string();
        // Any other name starting with a dot is a temporary file that a save left behind.
        EXPECT_TRUE(n[0] != '.' || n == ".lock") << entry.path();
    }
}

// A save the disk refuses (the profiles folder read-only) is logged with the file and the reason in
// words and stands in the save report until a later save of the profile goes through.
TEST(ProfileBase, ASaveTheDiskRefusesIsReportedWithTheFileAndTheReason)
{
    ScratchFolder root("profile_refused");
    LumoraTest::UseFileManager(root.Wide());
    TestProfile profile(TestProfile::ModeNew, L"Ann", root.Wide(), false);
    profile.Activate(true);
    ASSERT_TRUE(profile.Save());
    const std::wstring lock = profile.GetFolderPath() + L"\\.lock";
    const fs::path profiles = root.Path() / "profiles";
    // The lambda's result comes back as status. Each failing check returns its own code, 10 to 14,
    // so a nonzero status shows which step went wrong.
    const int status = LumoraTest::InChild([&] {
        if (!LumoraTest::MakeReadOnly(profiles)) {
            // Without the rights to make a read-only mount, this code makes the test skip instead
            // of fail.
            return LumoraTest::kNoMountRights;
        }
        // Starts from an empty report so that the one outstanding failure checked below can only
        // come from this save.
        SaveReport::Clear();
        if (profile.Save()) {
            return 10;
        }
        const std::wstring error = L"Failed to write '" + lock + L"' (Read-only file system)";
        if (profile.GetLastSaveError() != error) {
            return 11;
        }
        const std::vector<SaveReport::Failure> failed = SaveReport::Outstanding();
        if (failed.size() != 1 || failed[0].file != profile.GetProfilePath(profile.GetFileName()) ||
            failed[0].reason != L"Read-only file system" ||
            failed[0].message != L"Profile 'Ann' is not saved: " + error) {
            return 12;
        }
        // The disk takes saves again: the report forgets the failure, and keeps the count.
        if (::umount(profiles.c_str()) != 0) {
            return 13;
        }
        if (!profile.Save() || !SaveReport::Outstanding().empty() || SaveReport::GetFailureCount() != 1) {
            return 14;
        }
        return 0;
    });
    if (status == LumoraTest::kNoMountRights) {
        GTEST_SKIP() << "no rights to make a read-only folder";
    }
    EXPECT_EQ(status, 0);
}

TEST(ProfileBase, FolderChecksumGuardsTheStateFiles)
{
    const std::string corrupt = "Checksum codes are not equal, profile corrupt!";
    ScratchFolder root("profile_checksum");
    LumoraTest::UseFileManager(root.Wide());
    TestProfile profile(TestProfile::ModeNew, L"Cleo", root.Wide(), false);
    // Makes the profile write part/state.bin, the file the folder checksum is meant to cover.
    profile.writeState = true;
    profile.counter = 7;
    ASSERT_TRUE(profile.Save());
    const fs::path folder = root.Path() / "profiles" / WideToString(profile.GetFolderPath().substr(
                                                          profile.GetFolderPath().rfind(L'\\') + 1));
    const fs::path state = folder / "part" / "state.bin";
    const std::vector<u8> good = LumoraTest::ReadFileBytes(state);
    ASSERT_EQ(good.size(), 8u);
    const u32 sum = profile.ComputeFolderChecksum();
    EXPECT_NE(sum, 0u);

    // Builds a fresh profile from the file each time, so each load reads from disk and shares no
    // state with the profile that saved it.
    const auto reopen = [&] { return TestProfile(TestProfile::ModeExisting, profile.GetFileName(), root.Wide(), false); };
    {
        TestProfile loaded = reopen();
        EXPECT_EQ(LoadError(loaded), "");
        EXPECT_EQ(loaded.counter, 7u);
    }
    // An empty file changes nothing; a changed byte does.
    LumoraTest::WriteFileBytes(folder / "part" / "empty.bin", {});
    EXPECT_EQ(profile.ComputeFolderChecksum(), sum);
    std::vector<u8> changed = good;
    // Flips the lowest bit of the sixth byte; a one-bit change must be enough to fail the
    // checksum.
    changed[5] ^= 1;
    LumoraTest::WriteFileBytes(state, changed);
    {
        TestProfile loaded = reopen();
        EXPECT_EQ(LoadError(loaded), corrupt);
    }
    // Restores the good bytes so that from here on only the lock differs.
    LumoraTest::WriteFileBytes(state, good);
    // A lock of an unfinished save, and a short lock.
    const std::vector<std::vector<u8>> locks = {{4, 3, 2, 1, 0, 0, 0, 0}, {1, 2, 3}, {}};
    for (const auto& lock : locks) {
        LumoraTest::WriteFileBytes(folder / ".lock", lock);
        TestProfile loaded = reopen();
        EXPECT_EQ(LoadError(loaded), corrupt);
    }
    // Even with no lock at all, the load is refused.
    fs::remove(folder / ".lock");
    TestProfile loaded = reopen();
    EXPECT_EQ(LoadError(loaded), corrupt);
}
