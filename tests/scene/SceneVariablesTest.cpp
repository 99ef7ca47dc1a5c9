/*
 * Checks SceneVariableManager and its saved state: the store's get, create and set rules and
 * pointer stability, the state's flat name and value string list, and the binary variables file
 * written by SaveToFile and read by LoadFromFile. File tests first install a FileManager built on
 * a scratch folder. Damaged files must raise FileError and leave the state untouched. A failed
 * save must leave the previous file as it was.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;
using SceneTools::SceneVariableManager;
using SceneTools::SceneVariableManagerState;
namespace fs = std::filesystem;

namespace {

void UseFileManager(const ScratchFolder& folder)
{
    // Installs a new global FileManager built on the scratch folder's path.
    FileManager::Instance(new FileManager(folder.Wide(), L"", false));
}

std::vector<std::string> SavedNames(const SceneVariableManager& store)
{
    SceneVariableManagerState state;
    store.SaveState(state);
    std::vector<std::string> names;
    // The state keeps names and values in one flat list, each name at an even index with its value
    // after it; sorting makes the result independent of the store's order.
    for (size_t i = 0; i < state.GetStrings().size(); i += 2) {
        names.push_back(state.GetStrings()[i] + "=" + state.GetStrings()[i + 1]);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string LoadError(SceneVariableManagerState& state, const fs::path& path)
{
    try {
        // Returns the FileError message, or an empty string when the load succeeds.
        state.LoadFromFile(path.wstring());
    } catch (const FileError& error) {
        return WideToString(error.GetMessage());
    }
    return "";
}

} // namespace

TEST(SceneVariableManager, StoreRules)
{
    SceneVariableManager store;
    EXPECT_EQ(store.GetVariable("missing"), "");
    EXPECT_EQ(store.GetVariableCount(), 0u); // get never creates
    // Creating door adds it with an empty value, and asking again returns the same pointer.
    std::string* bound = store.GetOrCreateVariable("door");
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(SavedNames(store), (std::vector<std::string>{"door="}));
    EXPECT_EQ(store.GetOrCreateVariable("door"), bound);

    store.SetVariable("door", "open");
    EXPECT_EQ(*bound, "open");
    for (int i = 0; i < 1000; ++i) { // the map grows; the bound value stays where it is
        store.SetVariable("v" + std::to_string(i), "x");
    }
    *bound = "shut";
    // Writing through the pointer after 1000 inserts still reaches door, so the value must not
    // move as the map grows.
    EXPECT_EQ(store.GetVariable("door"), "shut");

    SceneVariableManagerState state;
    state.GetStrings() = {"door", "ajar", "lamp", "on"};
    // LoadState sets each pair: door is overwritten in place, lamp is added and the 1000 v
    // variables stay, giving 1 + 1000 + 1 = 1002.
    store.LoadState(state);
    EXPECT_EQ(*bound, "ajar");
    EXPECT_EQ(store.GetVariable("lamp"), "on");
    EXPECT_EQ(store.GetVariable("v7"), "x"); // nothing removed
    EXPECT_EQ(store.GetVariableCount(), 1002u);
}

TEST(SceneVariableManager, VariablesFile)
{
    ScratchFolder folder("scene_variables");
    UseFileManager(folder);
    const fs::path path = folder.Path() / "_variables.kts";

    SceneVariableManager empty;
    SceneVariableManagerState state;
    // An empty store must give exactly these 17 bytes.
    empty.SaveState(state);
    state.SaveToFile(path.wstring());
    EXPECT_EQ(LumoraTest::ReadFileBytes(path),
              (std::vector<u8>{0x11, 0, 0, 0, 0x53, 0x56, 0x4D, 0x53, 0x46, 0x64, 0, 0, 0, 0, 0, 0, 0}));

    SceneVariableManager store;
    store.SetVariable("_se_progress", "42");
    store.SaveState(state);
    state.SaveToFile(path.wstring());
    const std::vector<u8> good = LumoraTest::ReadFileBytes(path);
    // The 17 bytes of the empty file plus further terms, among them 12 and 2, the lengths of
    // _se_progress and 42.
    ASSERT_EQ(good.size(), 17u + 4 + 12 + 1 + 4 + 2 + 1);
    SceneVariableManagerState loaded;
    EXPECT_EQ(LoadError(loaded, path), "");
    EXPECT_EQ(loaded.GetStrings(), (std::vector<std::string>{"_se_progress", "42"}));

    // Damaged files: nothing applied.
    std::vector<u8> version = good;
    // Byte 9 holds the format version, as the expected message reporting 101 against 100 shows.
    version[9] = 101;
    std::vector<u8> longer = good;
    // One trailing byte must be reported as a format error, not ignored.
    longer.push_back(0);
    std::vector<u8> cut(good.begin(), good.end() - 3);
    // The first byte is set to the shortened size so it matches the bytes present, which leaves
    // the missing data to fail the read.
    cut[0] = static_cast<u8>(cut.size());
    // 21 bytes, matching its first byte, with the empty file's leading bytes and 0xFF bytes after
    // them; this must fail with Failed to read.
    std::vector<u8> huge = {21, 0, 0, 0, 0x53, 0x56, 0x4D, 0x53, 0x46, 0x64, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
    const std::string name = path.string();
    const struct {
        std::vector<u8> bytes;
        std::string message;
    } damaged[] = {
        {version, "Incorrect '" + name + "' format version (101), current is 100"},
        {longer, "Incorrect + '" + name + "' file format"},
        {cut, "Failed to read"},
        {huge, "Failed to read"},
    };
    for (const auto& row : damaged) {
        LumoraTest::WriteFileBytes(path, row.bytes);
        SceneVariableManagerState kept;
        // Pre-filled strings must survive every failed load, so a load changes the state only when
        // it succeeds.
        kept.GetStrings() = {"a", "b"};
        const std::string message = LoadError(kept, path);
        // Only the prefix is compared, since the full message may carry more text.
        EXPECT_EQ(message.substr(0, row.message.size()), row.message);
        EXPECT_EQ(kept.GetStrings(), (std::vector<std::string>{"a", "b"}));
    }
}

TEST(SceneVariableManager, FailedSaveKeepsThePreviousFile)
{
    ScratchFolder folder("scene_variables_full");
    UseFileManager(folder);
    const fs::path path = folder.Path() / "_variables.kts";
    SceneVariableManagerState state;
    state.GetStrings() = {"small", "1"};
    state.SaveToFile(path.wstring());
    const std::vector<u8> before = LumoraTest::ReadFileBytes(path);

    // The child runs the oversized save under a 256-byte file size limit so the write fails
    // partway; forking keeps the limit out of this test process.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ is ignored so that going over the limit makes the write fail with an error
        // instead of ending the process.
        rlimit limit{256, 256};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SceneVariableManagerState big;
        big.GetStrings() = {"big", std::string(100000, 'x')};
        // The exit code is 0 only if SaveToFile threw FileError; _exit skips the test runner's
        // cleanup in the child.
        try {
            big.SaveToFile(path.wstring());
        } catch (const FileError&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The file must still hold the bytes from the earlier small save.
    EXPECT_EQ(LumoraTest::ReadFileBytes(path), before);

    // A folder that cannot be made (a file stands in its place).
    LumoraTest::WriteFileBytes(folder.Path() / "blocked", {1});
    // A regular file named blocked stands where the folder would be created, so the save must
    // throw.
    EXPECT_THROW(state.SaveToFile((folder.Path() / "blocked" / "_variables.kts").wstring()), FileError);
}
