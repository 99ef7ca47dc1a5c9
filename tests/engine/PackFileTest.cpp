/*
 * Tests the pack archive reader on archives built by the writer and on archives built by hand. It
 * covers path lookup with either separator, listing by substring mask, refusal of bad headers and
 * directories with FileError, survival of every truncation and of random directory damage,
 * extraction that stays inside the destination, and an archive appended to an executable.
 * Hand-built archives use a 17-byte header: total size at 0, "LMPAK" at 4, version 201 at 9 and
 * directory size at 13. The directory follows the header, and the file data follows the directory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/BinarySearchByName.h"
#include "engine/core/Error.h"
#include "engine/files/MemoryMappedFile.h"
#include "engine/files/PackFile.h"
#include "engine/files/PackWriter.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;

namespace {

using Bytes = std::vector<u8>;

Bytes Text(const std::string& text)
{
    // The bytes of the string, with no terminator.
    return Bytes(text.begin(), text.end());
}

std::vector<PackSource> SampleSources()
{
    // The eight files cover a root file, both separators, a case pair that sorts upper case first,
    // a name that is a prefix of another (x.xml and x.xml.bak), and an empty file three folders
    // deep.
    return {
        {"a.wav", Text("root wave")},
        {"sounds/a.wav", Text("sound a")},
        {"sounds\\b.wav", Text("sound b")},
        {"xml/B.xml", Text("upper B")},
        {"xml/a.xml", Text("lower a")},
        {"xml/x.xml", Text("x")},
        {"xml/x.xml.bak", Text("x backup")},
        {"xml/deep/inner/z.txt", Text("")},
    };
}

std::string ReadView(MemoryMappedFile& view)
{
    std::string text(view.GetSize(), '\0');
    // The empty file z.txt gives a zero size, and the check skips the Read call for it.
    if (!text.empty()) {
        view.Read(text.data(), view.GetSize(), nullptr);
    }
    return text;
}

std::string ReadPacked(const PackFile& pack, const std::string& path)
{
    std::unique_ptr<MemoryMappedFile> view = pack.OpenFile(path);
    return view == nullptr ? "<none>" : ReadView(*view);
}

void PutU32(Bytes& bytes, size_t at, u32 value)
{
    // Overwrites four bytes in place, so one header field of a finished archive can be changed.
    std::memcpy(bytes.data() + at, &value, 4);
}

// A directory written by hand: the header is made around it.
Bytes ArchiveWithDirectory(const Bytes& directory, const Bytes& data = {})
{
    // The header is the first 17 bytes; bytes 0 to 3 stay zero until the total size is known.
    Bytes out(17);
    std::memcpy(out.data() + 4, "LMPAK", 5);
    PutU32(out, 9, 201);
    PutU32(out, 13, static_cast<u32>(directory.size()));
    out.insert(out.end(), directory.begin(), directory.end());
    out.insert(out.end(), data.begin(), data.end());
    // The total size is written last, so it counts the header, the directory and the data.
    PutU32(out, 0, static_cast<u32>(out.size()));
    return out;
}

void Append32(Bytes& bytes, u32 value)
{
    for (int i = 0; i < 4; ++i) {
        // Little-endian with the low byte first: 1 becomes 01 00 00 00.
        bytes.push_back(static_cast<u8>(value >> (8 * i)));
    }
}

void AppendName(Bytes& bytes, const std::string& name)
{
    // The length byte counts the terminator, so "d" stores 2.
    bytes.push_back(static_cast<u8>(name.size() + 1));
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
}

struct Record {
    const char* name;
    int value;
};

} // namespace

TEST(BinarySearchByName, FindsFirstOfEqualNamesAndLeavesIndexAloneOnMiss)
{
    // The records are in byte order: "A" (0x41) comes before "a" (0x61), three equal "b" names
    // follow, and "cé" is last.
    Record records[] = {{"A", 0}, {"a", 1}, {"b", 2}, {"b", 3}, {"b", 4}, {"c\xC3\xA9", 5}};
    std::vector<Record*> list;
    for (Record& r : records) {
        list.push_back(&r);
    }
    struct Case {
        const char* name;
        bool found;
        u32 index;
    };
    // A found name gives the first of its equals ("b" gives 2, not 3 or 4), and a miss leaves 99
    // as it was.
    const Case cases[] = {{"A", true, 0}, {"a", true, 1}, {"b", true, 2}, {"c\xC3\xA9", true, 5},
                          {"B", false, 99}, {"", false, 99}, {"bb", false, 99}, {"z", false, 99}};
    for (const Case& c : cases) {
        u32 index = 99;
        EXPECT_EQ(BinarySearchByName(list, c.name, &index), c.found) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    std::vector<Record*> empty;
    // An empty list finds nothing; this call passes no index pointer.
    EXPECT_FALSE(BinarySearchByName(empty, "a"));
}

TEST(PackFile, LooksUpFilesAndFoldersByteExactWithAnySeparators)
{
    ScratchFolder dir("pack_lookup");
    const Bytes archive = BuildPackArchive(SampleSources());
    const auto path = dir.WriteBytes("sample.pak", archive);
    PackFile pack(path.wstring(), 0, 0);
    // Eight files, with folders not counted.
    EXPECT_EQ(pack.GetFileCount(), 8u);

    // One file under three spellings of its path.
    for (const char* name : {"sounds/a.wav", "sounds\\a.wav", "\\sounds\\\\a.wav"}) {
        // A forward slash, a backslash, a leading separator and a doubled separator all reach the
        // same entry.
        EXPECT_EQ(ReadPacked(pack, name), "sound a") << name;
    }
    // Stored in strcmp order (upper case first), found both; case matters.
    EXPECT_EQ(ReadPacked(pack, "xml\\B.xml"), "upper B");
    EXPECT_EQ(ReadPacked(pack, "xml\\a.xml"), "lower a");
    // Lookup is byte-exact, so a different case in the file name or the folder name finds nothing.
    EXPECT_FALSE(pack.FileExists("xml\\A.xml"));
    EXPECT_FALSE(pack.FileExists("XML\\a.xml"));
    // A root file named with a leading separator keeps it in the name looked up.
    EXPECT_EQ(ReadPacked(pack, "a.wav"), "root wave");
    // Unlike the sounds path above, a leading separator before a root file name finds nothing.
    EXPECT_FALSE(pack.FileExists("\\a.wav"));
    // Folders are not files, and the empty path is the root.
    EXPECT_EQ(pack.OpenFile("sounds"), nullptr);
    EXPECT_TRUE(pack.FolderExists(""));
    // A trailing separator is accepted on a folder path.
    EXPECT_TRUE(pack.FolderExists("xml/deep\\inner\\"));
    EXPECT_FALSE(pack.FolderExists("xml/deep/inner/z.txt"));
    EXPECT_EQ(ReadPacked(pack, "xml/deep/inner/z.txt"), "");
    // Names longer than any stored one simply find nothing.
    EXPECT_FALSE(pack.FileExists(std::string(5000, 'q') + "\\a.wav"));
}

TEST(PackFile, ListsWithMaskAsPlainSubstring)
{
    ScratchFolder dir("pack_list");
    PackFile pack(dir.WriteBytes("sample.pak", BuildPackArchive(SampleSources())).wstring(), 0, 0);

    struct Case {
        std::string folder;
        std::string mask;
        bool recursive;
        std::vector<std::string> expected;
    };
    // ".xml" matches as a substring, so x.xml.bak is listed too. "*.xml" matches nothing, while
    // "*.*" lists everything. Results carry the folder prefix with backslashes and keep the stored
    // order (B before a). A missing folder lists nothing.
    const Case cases[] = {
        {"xml", ".xml", false, {"xml\\B.xml", "xml\\a.xml", "xml\\x.xml", "xml\\x.xml.bak"}},
        {"xml", "*.xml", false, {}},
        {"xml\\", "*.*", false, {"xml\\B.xml", "xml\\a.xml", "xml\\x.xml", "xml\\x.xml.bak"}},
        {"xml", "z", true, {"xml\\deep\\inner\\z.txt"}},
        {"", ".wav", true, {"a.wav", "sounds\\a.wav", "sounds\\b.wav"}},
        {"missing", "", true, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> list;
        pack.ListFiles(c.folder, c.mask, c.recursive, list);
        EXPECT_EQ(list, c.expected) << c.folder << " / " << c.mask;
    }
    std::vector<std::string> folders;
    pack.ListFolders("", folders);
    // Only direct child folders are listed, under their full paths, so xml\deep is absent here.
    EXPECT_EQ(folders, (std::vector<std::string>{"sounds", "xml"}));
    folders.clear();
    pack.ListFolders("xml\\deep", folders);
    EXPECT_EQ(folders, (std::vector<std::string>{"xml\\deep\\inner"}));
}

TEST(PackFile, EmptyFolderNodeIsEightZeroBytes)
{
    const Bytes archive = BuildPackArchive({});
    // 25 bytes are the 17-byte header plus the 8-byte root node.
    ASSERT_EQ(archive.size(), 25u);
    EXPECT_EQ(Bytes(archive.begin() + 17, archive.end()), Bytes(8, 0));
    ScratchFolder dir("pack_empty");
    PackFile pack(dir.WriteBytes("empty.pak", archive).wstring(), 0, 0);
    EXPECT_EQ(pack.GetFileCount(), 0u);
    EXPECT_TRUE(pack.FolderExists(""));
}

TEST(PackFile, BadHeadersAndDirectoriesAreRefusedWithFileError)
{
    ScratchFolder dir("pack_bad");
    const Bytes good = BuildPackArchive(SampleSources());
    // Reads the directory size field at offset 13 of the built archive.
    const u32 directorySize = [&] {
        u32 d = 0;
        std::memcpy(&d, good.data() + 13, 4);
        return d;
    }();

    Bytes deep; // 300 nested folders, each with no files
    for (int i = 0; i < 300; ++i) {
        Append32(deep, 0);
        Append32(deep, 1);
        AppendName(deep, "d");
    }
    Append32(deep, 0);
    Append32(deep, 0);

    Bytes hugeCount;
    // A file count far larger than the 8-byte directory could hold.
    Append32(hugeCount, 0xFFFFFFFFu);
    Append32(hugeCount, 0);

    // Builds one file entry with a chosen stored name length, offset and size, over the four data
    // bytes "data". For "abc" with length 4, the archive is 17 + 21 + 4 = 42 bytes.
    auto oneFile = [](u32 offset, u32 size, const std::string& name, u8 storedLength) {
        Bytes d;
        Append32(d, 1);
        d.push_back(storedLength);
        d.insert(d.end(), name.begin(), name.end());
        d.push_back(0);
        Append32(d, offset);
        Append32(d, size);
        Append32(d, 0);
        return ArchiveWithDirectory(d, Text("data"));
    };

    struct Case {
        const char* what;
        std::function<Bytes()> make;
    };
    // Offset 8 lies inside "LMPAK". A directory size equal to the file size runs past the end,
    // 0xFFFFFFF0 + 17 wraps to 1 in 32 bits, and 12 bytes is shorter than the 17-byte header. For
    // entries, offset 40 with size 1000 ends at 1040, past 42 bytes, and 0xFFFFFFFF + 2 wraps to
    // 1. A length of 3 for "abc" puts 'c' where the terminator belongs.
    const std::vector<Case> cases = {
        {"size one more than real", [&] { Bytes b = good; PutU32(b, 0, static_cast<u32>(b.size() + 1)); return b; }},
        {"size one less than real", [&] { Bytes b = good; PutU32(b, 0, static_cast<u32>(b.size() - 1)); return b; }},
        {"magic", [&] { Bytes b = good; b[8] = 'X'; return b; }},
        {"version 200", [&] { Bytes b = good; PutU32(b, 9, 200); return b; }},
        {"directory past the end", [&] { Bytes b = good; PutU32(b, 13, static_cast<u32>(b.size())); return b; }},
        {"directory size wrapping", [&] { Bytes b = good; PutU32(b, 13, 0xFFFFFFF0u); return b; }},
        {"directory cut short", [&] { Bytes b = good; PutU32(b, 13, directorySize - 9); return b; }},
        {"empty directory", [&] { return ArchiveWithDirectory({}); }},
        {"file count beyond directory", [&] { return ArchiveWithDirectory(hugeCount); }},
        {"folders nested too deep", [&] { return ArchiveWithDirectory(deep); }},
        {"name length zero", [&] { return oneFile(17, 1, "", 0); }},
        {"name without terminator", [&] { return oneFile(17, 1, "abc", 3); }},
        {"name running past directory", [&] { return oneFile(17, 1, "abc", 200); }},
        {"entry beyond archive", [&] { return oneFile(1000, 4, "abc", 4); }},
        {"entry size beyond archive", [&] { return oneFile(40, 1000, "abc", 4); }},
        {"entry offset and size wrap", [&] { return oneFile(0xFFFFFFFFu, 2, "abc", 4); }},
        {"shorter than a header", [&] { return Bytes(good.begin(), good.begin() + 12); }},
        {"empty file", [&] { return Bytes(); }},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same bad.pak.
        const auto path = dir.WriteBytes("bad.pak", c.make());
        EXPECT_THROW(PackFile(path.wstring(), 0, 0), FileError) << c.what;
    }
    // A file that does not exist is refused with FileError as well.
    EXPECT_THROW(PackFile((dir.Path() / "missing.pak").wstring(), 0, 0), FileError);

    // The version message names the version the reader knows.
    Bytes old = good;
    PutU32(old, 9, 200);
    try {
        PackFile(dir.WriteBytes("old.pak", old).wstring(), 0, 0);
        ADD_FAILURE() << "version 200 accepted";
    } catch (const FileError& error) {
        // The message names 201, not the 200 found in the file.
        EXPECT_EQ(error.GetMessage(), L"Incorrect pack file version, current is 201");
    }
}

TEST(PackFile, EveryTruncationAndByteFlipIsRefusedOrReadsSafely)
{
    ScratchFolder dir("pack_fuzz");
    const Bytes good = BuildPackArchive(SampleSources());
    // Every cut of the file (its size field then disagrees).
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // The size field at offset 0 still gives the full length, so each cut disagrees with it;
        // cut 0 is an empty file.
        const auto path = dir.WriteBytes("cut.pak", Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
        EXPECT_THROW(PackFile(path.wstring(), 0, 0), FileError) << cut;
    }
    // Cuts of the directory with the sizes made to agree: the parser runs out of directory.
    u32 directorySize = 0;
    std::memcpy(&directorySize, good.data() + 13, 4);
    for (u32 d = 0; d < directorySize; ++d) {
        // The header is rebuilt around each shortened directory, so only the directory parse can
        // fail.
        Bytes b = ArchiveWithDirectory(Bytes(good.begin() + 17, good.begin() + 17 + d));
        EXPECT_THROW(PackFile(dir.WriteBytes("short.pak", b).wstring(), 0, 0), FileError) << d;
    }
    // Random damage to the directory: either refused, or every listed file opens and reads.
    std::mt19937 random(1234);
    for (int round = 0; round < 400; ++round) {
        Bytes b = good;
        // Each round changes 1 to 4 bytes (round % 4 + 1), only inside the directory.
        const int flips = 1 + round % 4;
        for (int i = 0; i < flips; ++i) {
            const size_t at = 17 + random() % directorySize;
            b[at] = static_cast<u8>(random());
        }
        const auto path = dir.WriteBytes("flip.pak", b);
        // Only FileError is caught; any other exception or a crash fails the test.
        try {
            PackFile pack(path.wstring(), 0, 0);
            std::vector<std::string> files;
            pack.ListFiles("", "", true, files);
            for (const std::string& file : files) {
                if (std::unique_ptr<MemoryMappedFile> view = pack.OpenFile(file)) {
                    ReadView(*view);
                }
            }
        } catch (const FileError&) {
        }
    }
}

TEST(PackFile, ExtractionWritesFilesAndNeverLeavesTheDestination)
{
    ScratchFolder dir("pack_extract");
    std::vector<PackSource> sources = SampleSources();
    // Both names climb out of the destination: one directly, and one after entering sub.
    sources.push_back({"../escape.txt", Text("outside")});
    sources.push_back({"sub/../../escape2.txt", Text("outside")});
    PackFile pack(dir.WriteBytes("sample.pak", BuildPackArchive(sources)).wstring(), 0, 0);

    const auto out = dir.Path() / "inner" / "out";
    pack.ExtractAll(out.wstring());
    // Eight files are extracted, and the two escaping names are skipped.
    EXPECT_EQ(pack.GetExtractedCount(), 8u);
    EXPECT_EQ(ScratchFolder::Read(out / "sounds" / "b.wav"), "sound b");
    EXPECT_EQ(ScratchFolder::Read(out / "xml" / "B.xml"), "upper B");
    EXPECT_EQ(ScratchFolder::Read(out / "xml" / "deep" / "inner" / "z.txt"), "");
    // Either escaping name would land in "inner", the parent of out.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "inner" / "escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "inner" / "escape2.txt"));

    const auto part = dir.Path() / "part";
    // The trailing backslash is accepted, and files are placed relative to the folder given, so
    // z.txt lands under part/inner.
    pack.ExtractFolder("xml\\deep", part.wstring() + L"\\");
    // The count covers only the latest call.
    EXPECT_EQ(pack.GetExtractedCount(), 1u);
    EXPECT_TRUE(std::filesystem::exists(part / "inner" / "z.txt"));
    pack.ExtractFolder("nothing", part.wstring());
    EXPECT_EQ(pack.GetExtractedCount(), 0u);
}

TEST(PackFile, AppendedArchiveReadsAndExtractsTheSameBytes)
{
    ScratchFolder dir("pack_appended");
    // An "executable" longer than one page, so views start inside the container, not at its start.
    Bytes program(10000);
    for (size_t i = 0; i < program.size(); ++i) {
        // Bytes 0, 31, 62 and so on give the program contents distinct from zeros.
        program[i] = static_cast<u8>(i * 31);
    }
    const auto exe = dir.WriteBytes("game", program);
    AppendPackToExecutable(exe.wstring(), BuildPackArchive({{"old.txt", Text("first")}}));
    const Bytes archive = BuildPackArchive(SampleSources());
    AppendPackToExecutable(exe.wstring(), archive); // replaces the first one
    const u64 size = std::filesystem::file_size(exe);
    // Only the second archive remains, followed by a 7-byte trailer.
    ASSERT_EQ(size, program.size() + archive.size() + 7);

    const u32 base = static_cast<u32>(program.size());
    // The base is the archive's offset in the container, and the size must equal the size in its
    // header.
    PackFile pack(exe.wstring(), base, static_cast<u32>(archive.size()));
    EXPECT_EQ(ReadPacked(pack, "xml\\x.xml.bak"), "x backup");
    EXPECT_FALSE(pack.FileExists("old.txt"));
    pack.ExtractFolder("xml", (dir.Path() / "x").wstring());
    EXPECT_EQ(ScratchFolder::Read(dir.Path() / "x" / "x.xml.bak"), "x backup");

    // The expected size must match the header, and the archive must fit in its container.
    EXPECT_THROW(PackFile(exe.wstring(), base, static_cast<u32>(archive.size()) + 1), FileError);
    EXPECT_THROW(PackFile(exe.wstring(), static_cast<u32>(size), 0), FileError);
    // A base near the 32-bit limit is refused; the archive would end past the container.
    EXPECT_THROW(PackFile(exe.wstring(), 0xFFFFFFF0u, 0), FileError);
}
