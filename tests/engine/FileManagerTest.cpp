/*
 * Exercises FileManager's lookup rules: the precedence between the base folder, mounted archives
 * and the user folder, where archives found under the base folder mount, the path strings it
 * builds, writing, merged listings, the global instance and refusals of shell actions. Each test
 * builds fresh scratch folders, constructs a FileManager from a base folder, a user folder, a flag
 * that enables archive mounting and, optionally, an executable path, then checks results as
 * strings. OpenAndRead turns a FileError into a marker string, so a missing file compares like any
 * other outcome.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileTextual.h"
#include "engine/files/PackFile.h"
#include "engine/files/PackWriter.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;

namespace {

// Converts text to the byte vector that pack entries hold as their contents.
std::vector<u8> Text(const std::string& text)
{
    return std::vector<u8>(text.begin(), text.end());
}

void WritePack(const ScratchFolder& dir, const std::string& relative, const std::vector<PackSource>& files)
{
    dir.WriteBytes(relative, BuildPackArchive(files));
}

// Sizes the buffer from GetSize and reads it in one call; an empty file skips Read and yields an
// empty string.
std::string ReadAll(FileBinary& file)
{
    std::string text(file.GetSize(), '\0');
    if (!text.empty()) {
        file.Read(text.data(), 1, file.GetSize());
    }
    return text;
}

// Any FileError from the open or the read becomes "<FileError>", so a case with no source still
// compares as one string.
std::string OpenAndRead(FileManager& files, const std::string& path)
{
    try {
        std::unique_ptr<FileBinary> file = files.OpenRead(path, 1024);
        return ReadAll(*file);
    } catch (const FileError&) {
        return "<FileError>";
    }
}

// A base folder and a user folder side by side.
struct Folders {
    ScratchFolder dir{"fm"};
    std::wstring Base() const { return (dir.Path() / "base").wstring(); }
    std::wstring User() const { return (dir.Path() / "user").wstring(); }
    // Both folders exist before any FileManager is built, even in cases that write nothing into
    // them.
    Folders()
    {
        std::filesystem::create_directories(dir.Path() / "base");
        std::filesystem::create_directories(dir.Path() / "user");
    }
};

} // namespace

TEST(FileManager, ReadPrecedenceOfBaseArchiveAndUserFolder)
{
    // One row says which sources hold data\x.xml and whose content the open must return.
    struct Case {
        bool base;
        bool archive;
        bool user;
        const char* opened;
    };
    // A user copy wins over a disk copy in base, and a disk copy in base wins over the archive.
    // With no disk copy in base, the archive copy wins over the user copy, as in the row false,
    // true, true giving "archive".
    const Case cases[] = {
        {true, true, true, "user"},       {true, false, true, "user"},     {true, true, false, "base"},
        {true, false, false, "base"},     {false, true, true, "archive"}, {false, true, false, "archive"},
        {false, false, true, "user"},     {false, false, false, "<FileError>"},
    };
    for (const Case& c : cases) {
        // A fresh Folders for each row keeps one case's files out of the next.
        Folders folders;
        if (c.base) {
            folders.dir.Write("base/data/x.xml", "base");
        }
        if (c.archive) {
            // A pack in base/data mounts at "data\", so its entry "x.xml" answers for data\x.xml.
            WritePack(folders.dir, "base/data/pack0.pak", {{"x.xml", Text("archive")}});
        }
        if (c.user) {
            folders.dir.Write("user/data/x.xml", "user");
        }
        FileManager files(folders.Base(), folders.User(), true);
        const std::string label = std::string("base ") + (c.base ? "yes" : "no") + ", archive " +
                                  (c.archive ? "yes" : "no") + ", user " + (c.user ? "yes" : "no");
        EXPECT_EQ(OpenAndRead(files, "data\\x.xml"), c.opened) << label;
        // Exists counts any source, while ExistsInPacks and ExistsInUserFolder each see only their
        // own source.
        EXPECT_EQ(files.Exists("data\\x.xml"), c.base || c.archive || c.user) << label;
        EXPECT_EQ(files.ExistsInPacks("data\\x.xml"), c.archive) << label;
        EXPECT_EQ(files.ExistsInUserFolder("data\\x.xml"), c.user) << label;
    }
}

TEST(FileManager, MissingFileReportsTheBaseFolderPath)
{
    Folders folders;
    FileManager files(folders.Base(), folders.User(), true);
    try {
        files.OpenRead("data\\none.xml", 0);
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        // The message uses a backslash between the base folder and the requested path. It is
        // narrowed character by character only to print it when the check fails.
        EXPECT_NE(error.GetMessage().find(folders.Base() + L"\\data\\none.xml"), std::wstring::npos)
            << std::string(error.GetMessage().begin(), error.GetMessage().end());
    }
}

TEST(FileManager, ArchivesMountAtTheirFolderAndMatchPrefixesByteForByte)
{
    Folders folders;
    WritePack(folders.dir, "base/data/pack0.pak", {{"x.xml", Text("data pack")}, {"sub/y.xml", Text("y")}});
    WritePack(folders.dir, "base/root.pak", {{"r.xml", Text("root pack")}});
    // A name that merely contains ".pak" still mounts: m.ogg below is read from it.
    WritePack(folders.dir, "base/music.pak.old", {{"m.ogg", Text("music")}});
    folders.dir.WriteBytes("base/.hidden/h.pak", BuildPackArchive({{"h.xml", Text("hidden")}}));
    std::vector<u8> old = BuildPackArchive({{"o.xml", Text("old")}});
    // The altered header byte and the 20-byte truncation below both keep those archives from
    // mounting, so data\o.xml is not found.
    old[9] = 200;
    folders.dir.WriteBytes("base/data/old.pak", old);
    folders.dir.WriteBytes("base/data/cut.pak", std::vector<u8>(old.begin(), old.begin() + 20));

    FileManager files(folders.Base(), folders.User(), true);
    // Listing order: entries by name, a sub-folder's archives where the sub-folder is met.
    EXPECT_EQ(files.GetMountPrefixes(), (std::vector<std::string>{"data\\", "\\", "\\"}));
    EXPECT_EQ(OpenAndRead(files, "data\\x.xml"), "data pack");
    EXPECT_EQ(OpenAndRead(files, "data\\sub\\y.xml"), "y");
    // Archive lookups match byte for byte: a forward slash, different case or a missing leading
    // "\" all miss.
    EXPECT_EQ(OpenAndRead(files, "data/x.xml"), "<FileError>");
    EXPECT_EQ(OpenAndRead(files, "Data\\x.xml"), "<FileError>");
    EXPECT_EQ(OpenAndRead(files, "\\r.xml"), "root pack");
    EXPECT_EQ(OpenAndRead(files, "r.xml"), "<FileError>");
    EXPECT_EQ(OpenAndRead(files, "\\m.ogg"), "music");
    EXPECT_FALSE(files.Exists("\\h.xml"));
    EXPECT_FALSE(files.Exists(".hidden\\h.xml"));
    EXPECT_FALSE(files.Exists("data\\o.xml"));
    // Folders inside an archive count as existing, with or without a trailing separator.
    EXPECT_TRUE(files.FolderExists("data\\sub"));
    EXPECT_TRUE(files.FolderExists("data\\sub\\"));
    EXPECT_FALSE(files.FolderExists("data\\nosub"));

    // A name on disk reaches the disk with either separator.
    folders.dir.Write("base/data/disk.xml", "disk");
    EXPECT_EQ(OpenAndRead(files, "data/disk.xml"), "disk");
}

TEST(FileManager, MountingIgnoresCaseOfTheBaseFolderAndTheTree)
{
    ScratchFolder dir("fm_case");
    const auto base = dir.Path() / "My Game";
    // Base folder and tree names with capitals still mount at lower-case "data\", and the
    // lower-case disk path reaches Intro.XML.
    dir.WriteBytes("My Game/Data/Pack0.PAK", BuildPackArchive({{"x.xml", Text("found")}}));
    dir.Write("My Game/Data/Scenes/Intro.XML", "intro");
    FileManager files(base.wstring(), L"", true);
    EXPECT_EQ(files.GetMountPrefixes(), (std::vector<std::string>{"data\\"}));
    EXPECT_EQ(OpenAndRead(files, "data\\x.xml"), "found");
    EXPECT_EQ(OpenAndRead(files, "data\\scenes\\intro.xml"), "intro");
}

TEST(FileManager, AppendedArchiveMountsFirstAtData)
{
    Folders folders;
    const auto exe = folders.dir.Write("game", std::string(5000, 'e'));
    AppendPackToExecutable(exe.wstring(), BuildPackArchive({{"x.xml", Text("appended")}}));
    WritePack(folders.dir, "base/data/pack0.pak", {{"x.xml", Text("file")}, {"y.xml", Text("only file")}});

    // The appended archive is counted alongside pack0 and mounts first at "data\". It therefore
    // supplies x.xml, while y.xml comes from pack0, the only archive holding it.
    FileManager files(folders.Base(), folders.User(), true, exe.wstring());
    ASSERT_EQ(files.GetPackCount(), 2u);
    EXPECT_EQ(files.GetMountPrefixes()[0], "data\\");
    EXPECT_EQ(OpenAndRead(files, "data\\x.xml"), "appended");
    EXPECT_EQ(OpenAndRead(files, "data\\y.xml"), "only file");

    // A trailer whose size reaches before the file's start mounts nothing and breaks nothing.
    const auto broken = folders.dir.WriteBytes("broken", {'x', 0xFF, 0xFF, 0xFF, 0x7F, 'A', 'P', 'C'});
    FileManager skipped(folders.Base(), folders.User(), true, broken.wstring());
    // Only pack0 mounts for the broken trailer.
    EXPECT_EQ(skipped.GetPackCount(), 1u);
}

TEST(FileManager, WithoutMountingNoArchiveIsAsked)
{
    Folders folders;
    WritePack(folders.dir, "base/data/pack0.pak", {{"x.xml", Text("archive")}});
    // With mounting off, no archive is opened, so data\x.xml is found nowhere.
    FileManager files(folders.Base(), folders.User(), false);
    EXPECT_EQ(files.GetPackCount(), 0u);
    EXPECT_FALSE(files.ExistsInPacks("data\\x.xml"));
    EXPECT_EQ(OpenAndRead(files, "data\\x.xml"), "<FileError>");
}

TEST(FileManager, MakeAbsoluteKeepsAbsolutePaths)
{
    Folders folders;
    FileManager files(folders.Base(), folders.User(), false);
    const std::wstring base = folders.Base();
    // Drive, UNC and '/'-rooted paths come back unchanged.
    EXPECT_EQ(files.MakeAbsolute(L"C:\\x"), L"C:\\x");
    EXPECT_EQ(files.MakeAbsolute(L"\\\\server\\x"), L"\\\\server\\x");
    EXPECT_EQ(files.MakeAbsolute(L"/tmp/x"), L"/tmp/x");
    // Relative paths are joined to the base with "\". A leading "\" therefore doubles the
    // separator, and an empty path gives the base plus "\".
    EXPECT_EQ(files.MakeAbsolute(L"a\\b"), base + L"\\a\\b");
    EXPECT_EQ(files.MakeAbsolute(L"\\a"), base + L"\\\\a");
    EXPECT_EQ(files.MakeAbsolute(L""), base + L"\\");
    EXPECT_EQ(files.MakeUserPath(L"a\\b"), folders.User() + L"\\a\\b");

    // A relative user folder lies below the base folder, not the current folder.
    FileManager relativeUser(folders.Base(), L"saves", false);
    EXPECT_EQ(relativeUser.MakeUserPath(L"a"), base + L"\\saves\\a");

    FileManager noUser(folders.Base(), L"", false);
    // An empty user folder falls back to the base folder, yet ExistsInUserFolder still reports
    // false.
    EXPECT_EQ(noUser.MakeUserPath(L"a"), base + L"\\a");
    EXPECT_FALSE(noUser.ExistsInUserFolder("a"));
}

TEST(FileManager, WritingCreatesFoldersAndTextFilesRoundTrip)
{
    Folders folders;
    FileManager files(folders.Base(), folders.User(), false);
    {
        // Opening for writing creates the missing profiles\p1 folders below the base folder. The
        // file then holds the 4 bytes of WriteUInt32.
        std::unique_ptr<FileBinary> out = files.Open(L"profiles\\p1\\save.upf", true, 0);
        out->WriteUInt32(7);
        out->Close();
    }
    EXPECT_EQ(std::filesystem::file_size(folders.dir.Path() / "base" / "profiles" / "p1" / "save.upf"), 4u);
    {
        std::unique_ptr<FileTextual> out = files.OpenText(L"notes\\a.txt", true, FileTextual::EncodingAnsi);
        out->WriteString("line one");
        out->WriteNewLine();
        out->Close();
    }
    // The narrow-path reader finds the text written through the wide path.
    std::unique_ptr<FileTextual> in = files.OpenTextRead("notes\\a.txt", 0);
    std::string line;
    EXPECT_TRUE(in->ReadLine(line));
    EXPECT_EQ(line, "line one");

    // RecreateFolder drops the folder's contents, including p1, and leaves one file named by the
    // second argument, which GetFirstFileName then returns. A missing folder gives "".
    files.RecreateFolder(folders.Base() + L"\\profiles", L"marker");
    EXPECT_FALSE(std::filesystem::exists(folders.dir.Path() / "base" / "profiles" / "p1"));
    EXPECT_EQ(files.GetFirstFileName(folders.Base() + L"\\profiles"), L"marker");
    EXPECT_EQ(files.GetFirstFileName(folders.Base() + L"\\none"), L"");
}

TEST(FileManager, ListingsMergeDiskAndArchivesWithoutRepeats)
{
    Folders folders;
    folders.dir.Write("base/data/a.doc", "disk");
    folders.dir.Write("base/data/Disk.DOC", "disk");
    folders.dir.Write("base/data/sub/d.doc", "disk");
    WritePack(folders.dir, "base/data/pack0.pak",
              {{"a.doc", Text("packed")}, {"b.doc", Text("packed")}, {"sub2/c.doc", Text("packed")}});

    FileManager files(folders.Base(), folders.User(), true);
    std::vector<std::string> list;
    // Names are lower-cased, and a.doc, present both on disk and in the pack, appears once. Order
    // is by bytes: "sub2\c" precedes "sub\d" because '2' (0x32) sorts before '\' (0x5C).
    files.ListFiles("data\\", ".doc", true, list);
    EXPECT_EQ(list, (std::vector<std::string>{"data\\a.doc", "data\\b.doc", "data\\disk.doc", "data\\sub2\\c.doc",
                                               "data\\sub\\d.doc"}));
    // Without the trailing '\' the archive mounted at "data\" is reached too.
    list.clear();
    // Not recursive, so only entries directly in data are listed.
    files.ListFiles("data", ".doc", false, list);
    EXPECT_EQ(list, (std::vector<std::string>{"data\\a.doc", "data\\b.doc", "data\\disk.doc"}));

    list.clear();
    // Folders from disk (sub) and from the archive (sub2) are merged.
    files.ListFolder("data", list);
    EXPECT_EQ(list, (std::vector<std::string>{"data\\sub", "data\\sub2"}));
}

TEST(FileManager, BinaryFilesByNameUseTheInstalledManager)
{
    Folders folders;
    folders.dir.Write("base/cfg.txt", "base");
    folders.dir.Write("user/cfg.txt", "user");
    folders.dir.Write("base/only.txt", "only base");
    // FileBinary constructed from a name resolves it through this installed instance. The narrow
    // name reads the user copy, while the wide name below reads the base copy.
    FileManager::Instance(new FileManager(folders.Base(), folders.User(), false));
    {
        FileBinary user(std::string("cfg.txt"), 0, 100);
        EXPECT_EQ(ReadAll(user), "user");
        FileBinary base(std::string("only.txt"), 0, 100);
        EXPECT_EQ(ReadAll(base), "only base");
        FileBinary wide(std::wstring(L"cfg.txt"), 0, 100);
        EXPECT_EQ(ReadAll(wide), "base");
    }
    // Leave a manager whose folders stay valid for later tests.
    FileManager::Instance(new FileManager(std::filesystem::temp_directory_path().wstring(), L"", false));
}

TEST(FileManager, ShellOpenWithoutDisplayAndScreenSaverAreRefused)
{
    Folders folders;
    FileManager files(folders.Base(), folders.User(), false);
    // The display variables are saved so they can be restored for later tests after being cleared.
    std::optional<std::string> display;
    std::optional<std::string> wayland;
    if (const char* d = std::getenv("DISPLAY")) {
        display = d;
    }
    if (const char* w = std::getenv("WAYLAND_DISPLAY")) {
        wayland = w;
    }
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // Without a display, both shell opens fail: the URL with exactly 31 and the folder with some
    // value no higher than 32.
    EXPECT_EQ(files.ShellOpen(L"https://example.invalid/"), 31);
    EXPECT_LE(files.ShellOpen(folders.Base()), 32);
    if (display) {
        ::setenv("DISPLAY", display->c_str(), 1);
    }
    if (wayland) {
        ::setenv("WAYLAND_DISPLAY", wayland->c_str(), 1);
    }
    // Installing a screen saver reports failure.
    EXPECT_FALSE(files.InstallScreenSaver(L"x.scr"));
}
