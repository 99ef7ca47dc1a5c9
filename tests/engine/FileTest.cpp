/*
 * Checks EngineFile's open modes, open errors and seek origins on real files, and
 * MemoryMappedFile's view layout, reads, bounds checks and position clamping. A MemoryMappedFile
 * is built from the FileMapping that an EngineFile opened for reading hands out, and it reads a
 * window of the file in place. ComputeView is the step, usable on its own, that turns a requested
 * window into an aligned offset and a view length. Errors arrive as exceptions, and MessageOf
 * gives their text for comparison.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/SystemError.h"
#include "engine/files/EngineFile.h"
#include "engine/files/MemoryMappedFile.h"

#include "engine/support/ErrorMessage.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::MessageOf;

namespace {

// Scratch folder named file; Make writes the bytes and returns the path in the wide form
// EngineFile takes.
struct DiskFileDir : LumoraTest::ScratchFolder {
    DiskFileDir() : ScratchFolder("file") {}

    std::wstring Make(const std::string& name, const std::vector<u8>& bytes) const
    {
        return WriteBytes(name, bytes).wstring();
    }
};

// Bytes that change with position and do not repeat every 256: the i / 251 term shifts the
// pattern, so byte 256 is (1792 + 1) & 0xFF = 1 where byte 0 is 0, and a read from the wrong
// offset fails the compare.
std::vector<u8> Pattern(u32 size)
{
    std::vector<u8> bytes(size);
    for (u32 i = 0; i < size; ++i) {
        bytes[i] = static_cast<u8>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

} // namespace

TEST(EngineFile, OpenModesPairUpAndOthersAreRefused)
{
    DiskFileDir dir;
    const std::wstring path = dir.Make("modes.bin", {1, 2, 3, 4, 5});
    // Modes 0 and 1 both read an existing file and keep its size; a read past the end gives a
    // count of 0 and no error, and a write on a file opened for reading writes nothing.
    for (i32 mode : {0, 1}) {
        EngineFile file(path, mode, 0);
        EXPECT_EQ(file.GetSize(), 5u) << mode;
        EXPECT_EQ(file.GetOpenMode(), mode);
        u8 bytes[8] = {};
        u32 got = 99;
        file.Read(bytes, 8, &got);
        EXPECT_EQ(got, 5u);
        EXPECT_EQ(bytes[4], 5);
        file.Read(bytes, 1, &got); // at the end: nothing and no error
        EXPECT_EQ(got, 0u);
        u32 written = 99;
        file.Write(bytes, 1, &written); // opened for reading
        EXPECT_EQ(written, 0u);
    }
    // Modes 2 and 3 both empty the file on open. GetSize keeps the size seen at open, so it stays
    // 0 after six bytes are written while Tell moves to 6; the size on disk is checked only after
    // Close returned true.
    for (i32 mode : {2, 3}) {
        {
            EngineFile file(path, mode, 0);
            EXPECT_EQ(file.GetSize(), 0u) << mode;
            u32 written = 0;
            file.Write("abcdef", 6, &written);
            EXPECT_EQ(written, 6u);
            EXPECT_EQ(file.Tell(), 6u);
            EXPECT_EQ(file.GetSize(), 0u); // writes leave the size alone
            EXPECT_TRUE(file.Close());
        }
        EXPECT_EQ(std::filesystem::file_size(path), 6u);
        EngineFile reopened(path, mode, 1); // emptied again
        EXPECT_EQ(std::filesystem::file_size(path), 0u);
        EXPECT_EQ(reopened.GetSharedMode(), 1);
    }
    // Modes outside 0 to 3 throw, with the path in the message.
    for (i32 mode : {4, -1}) {
        EXPECT_EQ(MessageOf([&] { EngineFile file(path, mode, 0); }), L"Invalid open mode for file " + path);
    }
}

TEST(EngineFile, OpenFailuresCarryThePathAndTheErrorNumberWithItsWords)
{
    DiskFileDir dir;
    const std::wstring missing = (dir.Path() / "missing.bin").wstring();
    // The message holds the path, the errno value under the GetLastError label and the system's
    // text for it; the same number is also kept on the thrown SystemFileError.
    EXPECT_EQ(MessageOf([&] { EngineFile file(missing, 0, 0); }),
              L"Can't create file '" + missing + L"' GetLastError = 2 (No such file or directory)");
    int systemError = 0;
    try {
        EngineFile file(missing, 0, 0);
    } catch (const SystemFileError& error) {
        systemError = error.GetSystemError();
    }
    EXPECT_EQ(systemError, 2);
    // Opening a folder for reading fails too; only the start of that message is checked.
    const std::wstring folder = dir.Path().wstring();
    EXPECT_NE(MessageOf([&] { EngineFile file(folder, 0, 0); }).find(L"Can't create file '" + folder + L"'"),
              std::wstring::npos);
    // Opening for writing does not create missing parent folders.
    EXPECT_THROW(EngineFile((dir.Path() / "no" / "such.bin").wstring(), 2, 0), FileError);
}

TEST(EngineFile, EnginePathsWithBackslashesAreOpened)
{
    DiskFileDir dir;
    dir.Make("slashes.bin", {9});
    // An engine path with backslashes is still opened on a system whose separator is '/'.
    std::wstring path = dir.Path().wstring() + L"\\slashes.bin";
    EngineFile file(path, 0, 0);
    EXPECT_EQ(file.GetSize(), 1u);
}

TEST(EngineFile, SeekOriginsAreStartEndCurrent)
{
    DiskFileDir dir;
    const std::wstring path = dir.Make("seek.bin", Pattern(100));
    EngineFile file(path, 0, 0);
    struct Case {
        i32 origin;
        i32 distance;
        u32 expected;
    };
    // Origin 0 counts from the start, 1 from the end and 2 from the current position: from 40, {2,
    // 10} gives 50 and {2, -20} gives 30, and {1, -10} on this 100-byte file gives 90.
    const Case cases[] = {
        {0, 40, 40}, {2, 10, 50}, {2, -20, 30}, {1, -10, 90}, {1, 0, 100}, {0, 0, 0},
        {7, 5, 0},   // unknown origin: the pointer stays
        {2, -5, 0},  // before the start: refused, the pointer stays
    };
    for (const Case& c : cases) {
        file.Seek(c.origin, c.distance);
        EXPECT_EQ(file.Tell(), c.expected) << c.origin << " " << c.distance;
    }
    // Two bytes remain after position 98, so a four-byte read returns 2.
    file.Seek(0, 98);
    u8 bytes[4];
    u32 got = 0;
    file.Read(bytes, 4, &got);
    EXPECT_EQ(got, 2u);
}

TEST(EngineFile, FullDiskShowsInTheWrittenCount)
{
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // Writes to /dev/full fail, and the failure shows as a written count of 0 instead of an
    // exception.
    EngineFile file(L"/dev/full", 2, 0);
    u32 written = 99;
    file.Write("abc", 3, &written);
    EXPECT_EQ(written, 0u);
}

TEST(MemoryMappedFile, ViewLayoutFollowsTheGranularity)
{
    struct Case {
        u32 offset;
        u32 size;
        u64 fileSize;
        u32 alignedOffset;
        u64 viewLength;
    };
    // The offset is rounded down to the granularity, and the length runs to the end of the granule
    // holding the last byte, cut at the end of the file: 70000 rounds down to 65536, and 70000 +
    // 30000 = 100000 would round up to 131072, but the file ends at 100000, so the length is
    // 100000 - 65536 = 34464.
    const Case cases[] = {
        {70000, 100, 1u << 20, 65536, 65536},      // data 4464 bytes into the view
        {65536, 65536, 1u << 20, 65536, 65536},    // already aligned
        {70000, 30000, 100000, 65536, 34464},      // last granule: mapped to the end of the file
        {0, 1, 1, 0, 1},
        {131071, 2, 1u << 20, 65536, 131072},      // straddles a granule boundary
    };
    for (const Case& c : cases) {
        u32 aligned = 0;
        u64 length = 0;
        MemoryMappedFile::ComputeView(c.offset, c.size, 65536, c.fileSize, aligned, length);
        EXPECT_EQ(aligned, c.alignedOffset) << c.offset;
        EXPECT_EQ(length, c.viewLength) << c.offset;
        // Whatever the layout, the view must cover every requested byte.
        EXPECT_GE(aligned + length, static_cast<u64>(c.offset) + c.size);
    }
}

TEST(MemoryMappedFile, ViewsReadTheirWindowInPlace)
{
    DiskFileDir dir;
    const u32 page = MemoryMappedFile::GetAllocationGranularity();
    // Here the granularity is the page size.
    ASSERT_EQ(page, static_cast<u32>(::sysconf(_SC_PAGESIZE)));
    const u32 fileSize = page * 3 + 123;
    const std::vector<u8> bytes = Pattern(fileSize);
    EngineFile disk(dir.Make("mapped.bin", bytes), 0, 0);
    // A reading file with content gives a mapping, and asking again returns the same one.
    const FileMapping* mapping = disk.CreateMapping();
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(disk.CreateMapping(), mapping);

    struct Window {
        u32 offset;
        u32 size;
    };
    // Windows inside a page, across pages, and ending on the file's last byte (partial last page).
    const Window windows[] = {{0, 10}, {page + 5, 100}, {page - 3, 7}, {fileSize - 200, 200}, {fileSize - 1, 1},
                              {0, fileSize}, {page * 3, 123}};
    for (const Window& w : windows) {
        // Each view reads from the start of its window, not from the start of the file.
        MemoryMappedFile view(mapping, w.offset, w.size);
        EXPECT_EQ(view.GetSize(), w.size);
        EXPECT_EQ(view.GetAlignedOffset() % page, 0u);
        EXPECT_EQ(view.GetOpenMode(), 0);
        EXPECT_EQ(view.GetSharedMode(), 0);
        ASSERT_NE(view.GetData(), nullptr);
        EXPECT_EQ(std::memcmp(view.GetData(), bytes.data() + w.offset, w.size), 0) << w.offset;
        std::vector<u8> copy(w.size);
        u32 got = 0;
        view.Read(copy.data(), w.size, &got); // exactly the remaining bytes
        EXPECT_EQ(got, w.size);
        EXPECT_EQ(copy[w.size - 1], bytes[w.offset + w.size - 1]);
        EXPECT_EQ(view.Tell(), w.size);
        u8 more = 0;
        // A read past the window throws instead of returning a short count as EngineFile does.
        EXPECT_EQ(MessageOf([&] { view.Read(&more, 1, nullptr); }), L"Trying to read over memmaped region!");
    }
    // The view outlives the disk file that mapped it.
    MemoryMappedFile survivor(mapping, 10, 20);
    disk.Close();
    EXPECT_EQ(survivor.GetData()[0], bytes[10]);
}

TEST(MemoryMappedFile, WindowsOutsideTheFileAreRefused)
{
    DiskFileDir dir;
    EngineFile disk(dir.Make("small.bin", Pattern(5000)), 0, 0);
    const FileMapping* mapping = disk.CreateMapping();
    ASSERT_NE(mapping, nullptr);
    // 4990 + 11 passes the 5000-byte end by one.
    EXPECT_EQ(MessageOf([&] { MemoryMappedFile view(mapping, 4990, 11); }), L"Mmap failed!");
    EXPECT_THROW(MemoryMappedFile(mapping, 0xFFFFFFF0u, 0x20), FileError); // offset + size wraps in 32 bits
    // Even an empty window must lie inside the file, though one starting exactly at the end is
    // accepted below.
    EXPECT_THROW(MemoryMappedFile(mapping, 6000, 0), FileError);
    EXPECT_THROW(MemoryMappedFile(nullptr, 0, 1), FileError);
    MemoryMappedFile empty(mapping, 5000, 0);
    EXPECT_EQ(empty.GetSize(), 0u);
    u32 got = 7;
    empty.Read(nullptr, 0, &got);
    EXPECT_EQ(got, 0u);

    EngineFile writer((dir.Path() / "out.bin").wstring(), 2, 0);
    // A file opened for writing, or an empty one, gives no mapping.
    EXPECT_EQ(writer.CreateMapping(), nullptr);
    EngineFile nothing(dir.Make("empty.bin", {}), 0, 0);
    EXPECT_EQ(nothing.CreateMapping(), nullptr);
}

TEST(MemoryMappedFile, PositionStaysInsideTheWindow)
{
    DiskFileDir dir;
    const std::vector<u8> bytes = Pattern(300);
    EngineFile disk(dir.Make("seek.bin", bytes), 0, 0);
    // A 50-byte window from offset 100; positions are relative to it.
    MemoryMappedFile view(disk.CreateMapping(), 100, 50);
    struct Case {
        i32 origin;
        i32 distance;
        u32 expected;
    };
    // The origins are EngineFile's, and results are clamped to 0 through 50: from 10, {1, -5}
    // gives 50 - 5 = 45, then {2, -40} gives 5; INT_MAX from the start stops at 50, and so does -1
    // from the start, read as 0xFFFFFFFF.
    const Case cases[] = {
        {0, 10, 10},  {1, 5, 10},   // from the end by a positive distance: unchanged
        {1, -5, 45},  {2, -40, 5},  {2, 3, 8},       {9, 1, 8},
        {0, INT_MAX, 50},           // clamped: position + count cannot wrap
        {2, INT_MAX, 50},           {2, INT_MIN, 0}, {0, -1, 50},     // 0xFFFFFFFF from the start
        {1, INT_MIN, 0},
    };
    for (const Case& c : cases) {
        view.Seek(c.origin, c.distance);
        EXPECT_EQ(view.Tell(), c.expected) << c.origin << " " << c.distance;
    }
    view.Seek(0, INT_MAX);
    u8 byte = 0;
    // At the end of the window, a count that would wrap past 32 bits is refused, as is a one-byte
    // read; a view also refuses writes.
    EXPECT_THROW(view.Read(&byte, 0xFFFFFFFFu, nullptr), FileError);
    EXPECT_THROW(view.Read(&byte, 1, nullptr), FileError);
    EXPECT_THROW(view.Write(&byte, 1, nullptr), Error);
    view.Seek(0, 49);
    view.Read(&byte, 1, nullptr);
    // Position 49 of the window is byte 149 of the file.
    EXPECT_EQ(byte, bytes[149]);
}
