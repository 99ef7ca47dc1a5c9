/*
 * Checks the engine's path and folder functions against a scratch folder on disk: splitting off
 * extensions, folders and file names, resolving relative paths, listing, finding lower-case engine
 * paths in a mixed-case tree, copying, moving and deleting folders, finding special folders from
 * HOME and the XDG variables, and replacing a file in one step. Engine paths are wide strings that
 * may use backslashes. Listings return lower-cased names joined with backslashes.
 * EnvironmentOverride lets the special-folder tests change HOME and the XDG variables and puts
 * them back when the test ends, so later tests see the first environment.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/files/EngineFile.h"
#include "engine/files/FileSystem.h"
#include "engine/files/FolderProblems.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvironmentOverride {
public:
    // Records the variable's current value before changing it; a null value unsets the variable
    // instead of setting it to an empty string.
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // The old value is copied into a std::string before setenv runs, because the pointer
        // getenv returned may not survive a later setenv or unsetenv; an unset variable is saved
        // as nullopt so that it is unset again rather than made empty.
        m_saved.push_back({name, old == nullptr ? std::nullopt : std::optional<std::string>(old)});
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    }
    ~EnvironmentOverride()
    {
        // Restores in reverse order so a name set twice ends with its first value: if HOME was O
        // and was set twice, the entries hold O and then the first override, and walking backwards
        // writes the override and then O, leaving O.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }

private:
    // One entry per Set call, in call order: the name and its value before that call, or nullopt
    // when it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Gives the wide form that the engine path functions take; the tests add backslash-separated parts
// to it.
std::wstring W(const std::filesystem::path& path)
{
    return path.wstring();
}

} // namespace

TEST(FileSystem, ExtensionsBelongToTheLastComponent)
{
    // One rule for every form: the extension belongs to the last name; dots in folders never count.
    struct Case {
        std::string path;
        const char* extension; // null: none
    };
    const Case cases[] = {
        {"data\\ver1.2\\readme", nullptr}, {"data/ver1.2/readme.txt", "txt"}, {"x.jpg", "jpg"},
        {"x", nullptr}, {"a.b.c", "c"}, {"x.", ""}, {".hidden", "hidden"}, {"sounds.wav\\click", nullptr},
        {"a.b/c.d\\e.wav", "wav"}, {"v1.0/", nullptr}, {"dir.v2\\file.tar.gz", "gz"},
    };
    for (const Case& c : cases) {
        const std::wstring wide(c.path.begin(), c.path.end());
        // A missing extension is compared as an empty string for GetExtension, which returns empty
        // both for no extension and for a trailing dot, so only FindExtension and RemoveExtension
        // tell "x." apart from "x".
        const std::string expected = c.extension != nullptr ? c.extension : "";
        EXPECT_EQ(GetExtension(wide), std::wstring(expected.begin(), expected.end())) << c.path;
        // FindExtension returns the text after the last dot of the last component, or null when
        // that component has none.
        const char* found = FindExtension(c.path.c_str());
        if (c.extension == nullptr) {
            EXPECT_EQ(found, nullptr) << c.path;
        } else {
            EXPECT_STREQ(found, c.extension) << c.path;
        }
        std::string removed = c.path;
        // RemoveExtension reports whether it found an extension and strips it with its dot: for
        // "a.b.c" the kept length is 5 - 1 - 1 = 3, giving "a.b"; for "x." it is 2 - 0 - 1 = 1,
        // giving "x"; a path without an extension comes back unchanged.
        EXPECT_EQ(RemoveExtension(removed), c.extension != nullptr) << c.path;
        EXPECT_EQ(removed, c.extension != nullptr ? c.path.substr(0, c.path.size() - expected.size() - 1) : c.path);
    }

    struct Change {
        std::string path;
        std::string extension;
        std::string expected;
    };
    const Change changes[] = {
        {"x.jpg", "tga", "x.tga"}, {"x.jpg", "", "x"}, {"x", "tga", "x.tga"}, {"x", "", "x"},
        {"data\\ver1.2\\readme", "xml", "data\\ver1.2\\readme.xml"}, {"a/b.c/d.e", "f", "a/b.c/d.f"},
    };
    // ChangeExtension replaces the last component's extension or appends one, and an empty
    // extension drops the dot as well, so "x.jpg" with "" becomes "x"; the narrow and wide forms
    // must agree on every case.
    for (const Change& c : changes) {
        std::string narrow = c.path;
        ChangeExtension(narrow, c.extension);
        EXPECT_EQ(narrow, c.expected) << c.path;
        std::wstring wide(c.path.begin(), c.path.end());
        ChangeExtensionW(wide, std::wstring(c.extension.begin(), c.extension.end()));
        EXPECT_EQ(wide, std::wstring(c.expected.begin(), c.expected.end())) << c.path;
    }

    // Direct cases for both RemoveExtension forms, including the wide one that the table above
    // does not reach.
    std::string narrow = "dir.v2\\file";
    EXPECT_FALSE(RemoveExtension(narrow));
    EXPECT_EQ(narrow, "dir.v2\\file");
    narrow = "dir\\file.bin";
    EXPECT_TRUE(RemoveExtension(narrow));
    EXPECT_EQ(narrow, "dir\\file");
    std::wstring wide = L"dir.v2\\file";
    EXPECT_FALSE(RemoveExtensionW(wide));
    wide = L"file.bin";
    EXPECT_TRUE(RemoveExtensionW(wide));
    EXPECT_EQ(wide, L"file");
}

TEST(FileSystem, FolderAndFileParts)
{
    // GetFolderPart drops the last separator and the name after it, accepting either slash; a bare
    // file name gives an empty folder.
    EXPECT_EQ(GetFolderPart("a/b/c.xml"), "a/b");
    EXPECT_EQ(GetFolderPart("a\\b\\c.xml"), "a\\b");
    EXPECT_EQ(GetFolderPart("c.xml"), "");
    EXPECT_EQ(GetFolderPartW(L"a/b/c.xml"), L"a/b");
    EXPECT_EQ(GetFolderPartW(L"c.xml"), L"");
    EXPECT_EQ(GetFileName(L"a/b/c.xml"), L"c.xml");
    EXPECT_EQ(GetFileName(L"a\\b\\c.xml"), L"c.xml");
    EXPECT_EQ(GetFileName(L"c.xml"), L"c.xml");
    // The split is at the last separator of either kind, even in a path that mixes them.
    EXPECT_STREQ(GetFileNamePtr("a/b\\c.xml"), "c.xml");
    EXPECT_STREQ(GetFileNamePtr("c.xml"), "c.xml");
    // No fixed areas: long paths keep every character.
    const std::string longFolder(2000, 'f');
    EXPECT_EQ(GetFolderPart(longFolder + "\\x"), longFolder);
}

TEST(FileSystem, RelativePathsJoinAndStepUp)
{
    struct Case {
        std::string base;
        std::string relative;
        std::string expected;
    };
    // The relative part is taken against the base's folder, not the base file:
    // "scenes\\s1\\scene.xml" with "..\\common\\x.lua" drops scene.xml, then s1 for the "..",
    // giving "scenes\\common\\x.lua". A leading slash or backslash starts from the engine root and
    // is left out of the result.
    const Case narrow[] = {
        {"scenes\\s1\\scene.xml", "..\\common\\x.lua", "scenes\\common\\x.lua"},
        {"scenes\\s1\\scene.xml", "\\ui\\x.xml", "ui\\x.xml"},
        {"scenes\\s1\\scene.xml", "/ui/x.xml", "ui/x.xml"},
        {"folder\\a\\f.xml", "b.xml", "folder\\a\\b.xml"},
        {"a\\b\\f", "..\\..\\c", "a\\..\\c"},
        {"a\\b\\f", "..", "a\\"},           // a trailing ".." ends
        {"a\\bb\\f", "..\\..", "a\\.."},     // the first component is kept
        {"x\\f", "name..txt", "x\\name..txt"}, // ".." inside a name is no step
    };
    for (const Case& c : narrow) {
        // Trace of the fifth case: the folder is "a\\b"; the first ".." removes b, and the second
        // would remove the first component a, which is kept, so that ".." stays in the result as
        // "a\\..\\c".
        EXPECT_EQ(ResolveRelativePath(c.base, c.relative), c.expected) << c.base << " + " << c.relative;
    }

    struct WideCase {
        std::wstring base;
        std::wstring relative;
        std::wstring expected;
    };
    // The wide resolver ends differently from the narrow one: "x\\y\\f" with ".." gives "x" with
    // no trailing separator, and it removes a sole first component, so "x\\f" with "..\\z" gives
    // "z".
    const WideCase wide[] = {
        {L"x\\y\\f", L"..\\z", L"x\\z"},
        {L"x\\y\\f", L"..", L"x"},
        {L"x\\f", L"..\\z", L"z"},
        {L"x\\f", L"..", L""},
        {L"a\\b\\c\\f", L"..\\..\\..\\..", L".."}, // stops at a leading ".."
        {L"d\\f", L"\\abs\\x", L"abs\\x"},
        {L"d\\f", L"v..1", L"d\\v..1"},
    };
    for (const WideCase& c : wide) {
        EXPECT_EQ(ResolveRelativePathW(c.base, c.relative), c.expected) << c.base << L" + " << c.relative;
    }
}

TEST(FileSystem, ListingsLowerCaseNamesSkipHiddenEntriesAndMatchMasks)
{
    // The tree holds a mixed-case file at the top, a dot-prefixed file and folder and a nested
    // .PAK file, plus a link from Sub/Deep/loop back to Sub, so a walk that followed the link
    // would reach Sub again.
    ScratchFolder dir("fs_list");
    dir.Write("Music.pak", "m");
    dir.Write("readme.TXT", "r");
    dir.Write(".hidden.pak", "h");
    dir.Write(".secret/inner.pak", "s");
    dir.Write("Sub/Deep/Data.PAK", "d");
    dir.Write("Sub/notes.txt", "n");
    std::filesystem::create_directory_symlink(dir.Path() / "Sub", dir.Path() / "Sub" / "Deep" / "loop");

    // root is the scratch folder's own path; the rest of each expected path is built with
    // backslashes.
    const std::wstring root = W(dir.Path());
    std::vector<std::wstring> list;
    // The mask is matched without regard to case, and names come back lower-cased and joined to
    // the root with a backslash; readme.TXT, the hidden entries and everything below Sub are
    // absent when not recursing.
    ListFilesOnDisk(root, L".PAK", false, list);
    EXPECT_EQ(list, (std::vector<std::wstring>{root + L"\\music.pak"}));

    // Recursive, with a link cycle that is listed once.
    list.clear();
    // A trailing backslash on the root gives the same paths with no doubled separator;
    // .secret/inner.pak stays out because its folder is hidden, and data.pak appears once although
    // the link gives a second route to it.
    ListFilesOnDisk(root + L"\\", L".pak", true, list);
    EXPECT_EQ(list, (std::vector<std::wstring>{root + L"\\music.pak", root + L"\\sub\\deep\\data.pak"}));

    list.clear();
    ListFilesOnDisk(root, L"*.*", true, list);
    // Four files: music.pak, readme.txt, sub/notes.txt and sub/deep/data.pak; the hidden two and
    // the copies reached through the link are not counted.
    EXPECT_EQ(list.size(), 4u);

    list.clear();
    // Only the top level is listed: sub, but not sub/deep or the hidden .secret.
    ListFoldersOnDisk(root, list);
    EXPECT_EQ(list, (std::vector<std::wstring>{root + L"\\sub"}));

    list.clear();
    // A missing root gives an empty list instead of an error, and an empty mask is accepted.
    ListFilesOnDisk(root + L"\\missing", L"", true, list);
    EXPECT_TRUE(list.empty());
}

TEST(FileSystem, MixedCaseTreeIsFoundByLowerCaseNames)
{
    ScratchFolder dir("fs_case");
    dir.Write("Data/Textures/Wall.PNG", "wall");
    const std::wstring root = W(dir.Path());

    // Engine paths are lower case while the disk holds Data/Textures/Wall.PNG, so each component
    // must be matched without regard to case.
    const std::wstring lower = root + L"\\data\\textures\\wall.png";
    EXPECT_TRUE(FileExists(lower));
    EXPECT_FALSE(FolderExists(lower));
    // Case is ignored in folder parts as well: DATA finds Data.
    EXPECT_TRUE(FolderExists(root + L"\\DATA\\textures"));
    EXPECT_FALSE(FileExists(root + L"\\data\\textures\\floor.png"));
    // Opening through the lower-case path reaches the real file, whose four bytes are "wall".
    EngineFile file(lower, 0, 0);
    EXPECT_EQ(file.GetSize(), 4u);

    // The cache follows the disk: a renamed file is found under its new name, a removed one is gone.
    std::filesystem::rename(dir.Path() / "Data" / "Textures" / "Wall.PNG", dir.Path() / "Data" / "Textures" / "WALL.png");
    EXPECT_TRUE(FileExists(lower));
    std::filesystem::remove(dir.Path() / "Data" / "Textures" / "WALL.png");
    EXPECT_FALSE(FileExists(lower));
    dir.Write("Data/Textures/New.dds", "n");
    EXPECT_TRUE(FileExists(root + L"\\data\\textures\\new.dds"));

    // A folder last changed long ago is listed once for misses; a file added later is still found.
    dir.Write("Old/Keep.txt", "k");
    std::filesystem::last_write_time(dir.Path() / "Old", std::filesystem::file_time_type::clock::now() -
                                                             std::chrono::hours(24));
    EXPECT_FALSE(FileExists(root + L"\\old\\later.txt"));
    dir.Write("Old/Later.TXT", "l");
    EXPECT_TRUE(FileExists(root + L"\\old\\later.txt"));

    // Writing below a folder that exists in another case uses that folder.
    CreateDirectories(root + L"\\data\\profiles\\p1\\save.upf");
    // CreateDirectories treats the last component as a file name and reuses Data instead of making
    // a second data folder beside it.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "Data" / "profiles" / "p1"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "data"));
    {
        // The inner scope ends the writer before the file is read back through its real mixed-case
        // path.
        EngineFile out(root + L"\\DATA\\profiles\\p1\\save.upf", 2, 0);
        out.Write("abc", 3, nullptr);
    }
    EXPECT_EQ(ScratchFolder::Read(dir.Path() / "Data" / "profiles" / "p1" / "save.upf"), "abc");

    // Names that differ only in case: the exact one wins.
    dir.Write("Twin/a.txt", "lower");
    dir.Write("Twin/A.txt", "upper");
    // Both twins are found under the lower-case folder name twin, and A.txt picks the upper-case
    // one although a.txt also matches without regard to case.
    EngineFile exact(root + L"\\twin\\A.txt", 0, 0);
    char got[5] = {};
    // Five bytes because "upper" has five characters; got needs no terminator, since the compare
    // builds std::string(got, 5).
    exact.Read(got, 5, nullptr);
    EXPECT_EQ(std::string(got, 5), "upper");
}

TEST(FileSystem, FoldersAreCreatedCopiedAndDeleted)
{
    ScratchFolder dir("fs_folders");
    const std::wstring root = W(dir.Path());
    dir.Write("src/Pic.JPG", "picture");
    dir.Write("src/Sub/A.txt", "a");
    dir.Write("src/.cache", "hidden");

    // CopyFolder writes lower-cased names at the destination and leaves out dot-prefixed entries.
    CopyFolder(root + L"\\src", root + L"\\dst");
    EXPECT_EQ(ScratchFolder::Read(dir.Path() / "dst" / "pic.jpg"), "picture");
    EXPECT_EQ(ScratchFolder::Read(dir.Path() / "dst" / "sub" / "a.txt"), "a");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "dst" / ".cache"));

    // CreateFolder refuses a folder that already exists, and copying or moving a missing source
    // throws instead of returning a status.
    EXPECT_THROW(CreateFolder(root + L"\\dst"), Error);
    EXPECT_THROW(CopyFile(root + L"\\none", root + L"\\x"), Error);
    EXPECT_THROW(MoveFolder(root + L"\\none", root + L"\\x"), Error);
    MoveFolder(root + L"\\dst", root + L"\\moved");
    EXPECT_TRUE(FolderExists(root + L"\\moved\\sub"));

    // As in the case test, the last component is a file name and is not created.
    CreateDirectories(root + L"\\made\\a\\b\\file.txt");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "made" / "a" / "b"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "made" / "a" / "b" / "file.txt"));

    // DeletePath removes a folder with everything in it as well as a single file, and an empty
    // path does not throw.
    DeletePath(root + L"\\moved");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "moved"));
    DeletePath(root + L"\\src\\Pic.JPG");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "src" / "Pic.JPG"));
    DeletePath(L"");

    // A freshly written file's time is a u32 above the bound below, and a missing file gives 0
    // instead of an error.
    const u32 time = GetFileModifiedTime(root + L"\\src\\sub\\a.txt");
    EXPECT_GT(time, 1600000000u);
    EXPECT_EQ(GetFileModifiedTime(root + L"\\none"), 0u);
}

TEST(FileSystem, SpecialFoldersFollowXdgAndHome)
{
    ScratchFolder dir("fs_special");
    EnvironmentOverride env;
    // HOME points at the scratch folder and both XDG variables are removed, so every special
    // folder comes from HOME alone.
    const std::string home = dir.Path().string();
    env.Set("HOME", home.c_str());
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_DATA_HOME", nullptr);

    // With no XDG_DATA_HOME the app data folder is HOME/.local/share, which is made on demand.
    EXPECT_EQ(GetAppDataFolder(), StringToWide(home + "/.local/share"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / ".local" / "share"));
    const std::string data = home + "/xdg-data/";
    env.Set("XDG_DATA_HOME", data.c_str());
    // The trailing slash of XDG_DATA_HOME is dropped from the returned folder.
    EXPECT_EQ(GetAppDataFolder(), StringToWide(home + "/xdg-data"));

    // Without a user-dirs file the user folders are HOME itself.
    EXPECT_EQ(GetDocumentsFolder(), StringToWide(home));
    EXPECT_EQ(GetDesktopFolder(), StringToWide(home));
    // user-dirs.dirs is read from HOME/.config because XDG_CONFIG_HOME is unset; the comment line
    // is skipped, $HOME is expanded, the quotes are removed and the space in a name is kept.
    dir.Write(".config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk top\"\n"
                                        "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_PICTURES_DIR=\"/nonexistent\\0\"\n");
    EXPECT_EQ(GetDocumentsFolder(), StringToWide(home + "/Docs"));
    EXPECT_EQ(GetDesktopFolder(), StringToWide(home + "/Desk top"));
    // The documents folder is created when it is looked up.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "Docs"));

    // With no home at all: the executable's folder, and no desktop.
    env.Set("HOME", nullptr);
    // XDG_DATA_HOME still names xdg-data and would be used even without HOME, so it is cleared
    // too.
    env.Set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(GetAppDataFolder(), GetExecutableFolder());
    EXPECT_EQ(GetDocumentsFolder(), GetExecutableFolder());
    EXPECT_EQ(GetDesktopFolder(), L"");

    EXPECT_FALSE(GetExecutablePath().empty());
    // The name is the running binary's, without its folder.
    EXPECT_EQ(GetExecutableName(), L"test_foundation");
}

// Engine paths are wide text made from UTF-8. A special folder whose name is not UTF-8 would become
// one with U+FFFD in place of its bytes, a folder the player never named: it is unusable instead, and
// falls back as any unusable folder does, without being made.
TEST(FileSystem, SpecialFoldersNotNamedInUtf8AreNotUsed)
{
    ScratchFolder dir("fs_utf8");
    EnvironmentOverride env;
    // Unsetting XDG_CONFIG_HOME makes the user-dirs file under HOME/.config the one that is read.
    env.Set("XDG_CONFIG_HOME", nullptr);
    const std::string root = dir.Path().string();
    // Names flagged utf8 true must come back byte for byte; each of the others must be refused.
    const struct {
        const char* name;
        bool utf8;
    } cases[] = {
        {"Donn\xc3\xa9" "es", true},          {"\xe6\x97\xa5\xe6\x9c\xac", true}, {"play \xf0\x9f\x8e\xae", true},
        {"data\xff", false},                {"\x80" "data", false},                  {"data\xc3", false},
        {"\xc0\xaf" "etc", false},             {"\xe0\x80\xae", false},              {"\xed\xa0\x80", false},
        {"\xf4\x90\x80\x80", false},
    };
    for (const auto& c : cases) {
        const std::string folder = root + "/" + c.name;
        SCOPED_TRACE(folder);
        // HOME is set again on each pass because the refusing branch below moves it under the
        // refused folder.
        env.Set("HOME", root.c_str());
        env.Set("XDG_DATA_HOME", folder.c_str());
        // The user-dirs file is rewritten on each pass so its documents and desktop entries sit
        // under this pass's folder.
        dir.Write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + folder + "/docs\"\n"
                                            "XDG_DESKTOP_DIR=\"" + folder + "/desk\"\n");
        if (c.utf8) {
            EXPECT_EQ(GetAppDataFolder(), StringToWide(folder));
            // Converting back gives the original bytes, so nothing was replaced on the way.
            EXPECT_EQ(WideToString(GetAppDataFolder()), folder);
            EXPECT_EQ(GetAppDataFolderProblem(), L"");
            EXPECT_EQ(GetDocumentsFolder(), StringToWide(folder + "/docs"));
            EXPECT_EQ(GetDesktopFolder(), StringToWide(folder + "/desk"));
            EXPECT_TRUE(std::filesystem::is_directory(folder + "/docs"));
        } else {
            EXPECT_EQ(GetAppDataFolder(), GetExecutableFolder());
            // The problem text names the variable the folder came from, and the fallback matches a
            // missing HOME: the executable's folder and no desktop.
            EXPECT_EQ(GetAppDataFolderProblem(), L"$XDG_DATA_HOME '" + StringToWide(folder) + L"' is not valid UTF-8");
            EXPECT_EQ(GetDocumentsFolder(), GetExecutableFolder());
            EXPECT_EQ(GetDesktopFolder(), L"");
            // A refused folder is not created, so neither is the docs folder under it.
            EXPECT_FALSE(std::filesystem::exists(folder));
            // HOME gives ~/.local/share the same way.
            const std::string home = folder + "/home";
            env.Set("HOME", home.c_str());
            env.Set("XDG_DATA_HOME", nullptr);
            EXPECT_EQ(GetAppDataFolder(), GetExecutableFolder());
            // When HOME is the source, the message names the derived path and no variable.
            EXPECT_EQ(GetAppDataFolderProblem(), L"'" + StringToWide(home + "/.local/share") + L"' is not valid UTF-8");
            EXPECT_FALSE(std::filesystem::exists(folder));
        }
    }
    // Nothing was made under a name with U+FFFD in place of the bytes.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().string().find("\xef\xbf\xbd"), std::string::npos) << entry.path().string();
    }
}

TEST(FileSystem, ReplaceFilePutsTheNewFileInOneStep)
{
    ScratchFolder dir("fs_replace");
    const auto target = dir.Write("settings.ini", "old");
    const auto fresh = dir.Write("settings.ini.tmp", "new");
    // Returns true when the new file took the target's place, and the source name is gone
    // afterwards.
    EXPECT_TRUE(ReplaceFile(fresh.wstring(), target.wstring()));
    EXPECT_EQ(ScratchFolder::Read(target), "new");
    EXPECT_FALSE(std::filesystem::exists(fresh));
    // With the source already moved, a second call returns false and leaves the target as it was.
    EXPECT_FALSE(ReplaceFile(fresh.wstring(), target.wstring()));
    EXPECT_EQ(ScratchFolder::Read(target), "new");
}
