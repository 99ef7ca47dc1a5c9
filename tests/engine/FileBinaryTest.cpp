/*
 * Checks FileBinary, the engine's binary reader and writer, against real files in a scratch
 * folder: opened with mode 0 a file is read, with mode 1 it is written, and the third argument is
 * the largest size that is loaded into memory whole instead of read from disk. The tests trace
 * both storage paths through seeking, little-endian typed values, counted string and vector forms,
 * refusal of corrupt counts and of every truncation, reads from a memory-mapped window, and the
 * write buffer with its flush callback. FlushFileFormatWriteBufferCallback sums a file body as it
 * is flushed; a small writer and reader built on it model a checksummed file, which the disk-full
 * tests use with /dev/full and a child process under a file-size limit. The /proc/self/fd count,
 * fork and /dev/full tie the suite to Linux.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MathTypes.h"
#include "engine/core/MessageManager.h"
#include "engine/files/EngineFile.h"
#include "engine/files/FileBinary.h"
#include "engine/files/MemoryMappedFile.h"

#include "engine/support/ErrorMessage.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::MessageOf;

namespace {

using Bytes = std::vector<u8>;

// A scratch folder named "binary" with helpers that build paths, write raw bytes and read files
// back.
struct BinaryFileDir : LumoraTest::ScratchFolder {
    BinaryFileDir() : ScratchFolder("binary") {}

    // Only builds the path; the file need not exist, which the missing-file case relies on.
    std::wstring Name(const std::string& name) const { return (Path() / name).wstring(); }
    std::wstring Make(const std::string& name, const Bytes& bytes) const { return WriteBytes(name, bytes).wstring(); }
    Bytes Load(const std::string& name) const { return LumoraTest::ReadFileBytes(Path() / name); }
    // Writes with a fresh FileBinary and gives the bytes that reached the file.
    Bytes Written(const std::function<void(FileBinary&)>& write) const
    {
        {
            // The inner scope ends the FileBinary before the bytes are read back, and Close runs
            // first so that buffered bytes are on disk by then.
            FileBinary file(Name("written.bin"), 1, 0);
            write(file);
            file.Close();
        }
        return Load("written.bin");
    }
};

// Counts the entries under /proc/self/fd, the process's open descriptors; the iterator's own
// descriptor is among them each time, so differences between two counts still measure the files
// opened or closed.
size_t OpenDescriptorCount()
{
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator();
         ++it) {
        ++n;
    }
    return n;
}

// Remembers every byte it is handed and how often it was called.
class RecordingCallback : public FlushWriteBufferCallbackBase {
public:
    // Appends the bytes and records the count of each call, so a test can check both the data
    // passed on and how writes were split into flushes.
    void OnFlush(const u8* bytes, u32 count) override
    {
        seen.insert(seen.end(), bytes, bytes + count);
        calls.push_back(count);
    }
    Bytes seen;
    std::vector<u32> calls;
};

} // namespace

// A file up to the threshold is loaded whole and its descriptor closed; a larger one stays open on
// disk. The 10-byte file is loaded at threshold 10 and kept on disk at 9.
TEST(FileBinary, WholeFileThresholdDecidesBetweenMemoryAndDisk)
{
    BinaryFileDir dir;
    const Bytes bytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::wstring path = dir.Make("ten.bin", bytes);
    const size_t before = OpenDescriptorCount();
    {
        FileBinary file(path, 0, 10);
        EXPECT_EQ(OpenDescriptorCount(), before); // disk file already closed
        ASSERT_NE(file.GetBuffer(), nullptr);
        EXPECT_EQ(Bytes(file.GetBuffer(), file.GetBuffer() + 10), bytes);
        EXPECT_EQ(file.GetSize(), 10u);
        file.Seek(0, 6);
        // Bytes 6, 7, 8 and 9 read as one little-endian value: 0x09080706.
        EXPECT_EQ(file.ReadUInt32(), 0x09080706u);
    }
    {
        FileBinary file(path, 0, 9);
        EXPECT_EQ(OpenDescriptorCount(), before + 1);
        EXPECT_EQ(file.GetBuffer(), nullptr);
        file.Seek(0, 6);
        EXPECT_EQ(file.ReadUInt32(), 0x09080706u);
        EXPECT_EQ(file.GetPath(), path);
    }
    // Threshold 0 keeps every non-empty file on disk; an empty one is "loaded".
    FileBinary onDisk(path, 0, 0);
    EXPECT_EQ(onDisk.GetBuffer(), nullptr);
    FileBinary empty(dir.Make("empty.bin", {}), 0, 0);
    EXPECT_NE(empty.GetBuffer(), nullptr);
    EXPECT_EQ(empty.GetSize(), 0u);
    // A missing file throws no matter the threshold.
    EXPECT_THROW(FileBinary(dir.Name("missing.bin"), 0, 100), FileError);
}

TEST(FileBinary, ShortReadsThrowUnlessTheCountIsWanted)
{
    BinaryFileDir dir;
    const std::wstring path = dir.Make("short.bin", {1, 2, 3, 4, 5, 6});
    for (u32 threshold : {0u, 100u}) {
        FileBinary file(path, 0, threshold);
        // Four bytes in, only two of the six remain.
        file.Seek(0, 4);
        u32 value = 0;
        // Without a place for the count, a short read throws, and the position still moves to the
        // end of the file.
        EXPECT_EQ(MessageOf([&] { file.Read(&value, 4, 1); }), L"Failed to read 1 bytes from '" + path + L"' file");
        EXPECT_EQ(file.GetPosition(), 6u);
        file.Seek(0, 4);
        u32 got = 0;
        // With a place for the count, the short read gives the 2 bytes that were there instead of
        // throwing; the low half of value holds bytes 5 and 6, 0x0605.
        file.Read(&value, 4, 1, &got);
        EXPECT_EQ(got, 2u);
        EXPECT_EQ(value & 0xFFFF, 0x0605u);
        // A count of 0 transfers nothing and is no error.
        got = 9;
        file.Read(&value, 4, 0, &got);
        EXPECT_EQ(got, 0u);
        file.Read(&value, 0, 5);
        EXPECT_EQ(file.GetPosition(), 6u);
        // The number in the message is the element count of the request.
        file.Seek(0, 0);
        u16 pairs[8];
        // Eight u16 values need 16 bytes; the message names 8, the element count, not 16.
        EXPECT_EQ(MessageOf([&] { file.Read(pairs, 2, 8); }), L"Failed to read 8 bytes from '" + path + L"' file");
    }
}

TEST(FileBinary, SeekTable)
{
    BinaryFileDir dir;
    const std::wstring path = dir.Make("seek.bin", Bytes(20, 7));
    FileBinary file(path, 0, 0);
    struct Case {
        i32 origin;
        i32 distance;
        u32 position;
        bool result;
    };
    // Origin 0 counts from the start, 2 from the current position and 1 backwards from the end, so
    // on 20 bytes {1, 4} lands on 16; a request outside 0..20 returns false. The origin-5 case
    // returns true and leaves the position at 3.
    const Case cases[] = {
        {0, 5, 5, true},     {2, 3, 8, true},      {2, -8, 0, true},      {1, 0, 20, true},
        {1, 21, 0, false},   // from the end by size + 1
        {1, 20, 0, true},    {1, 4, 16, true},     {0, 21, 20, false},    // from the start by size + 1
        {0, 20, 20, true},   {2, 1, 20, false},    {1, -1, 20, false},    {0, -1, 20, false},
        {2, INT_MIN, 0, false}, {0, 3, 3, true},   {5, 100, 3, true},     // unknown origin keeps the position
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file.Seek(c.origin, c.distance), c.result) << c.origin << " " << c.distance;
        EXPECT_EQ(file.GetPosition(), c.position) << c.origin << " " << c.distance;
    }
    // The disk file follows: the next read comes from the sought position.
    file.Seek(1, 1);
    EXPECT_EQ(file.ReadUInt8(), 7);
}

TEST(FileBinary, TypedValuesAreLittleEndian)
{
    BinaryFileDir dir;
    const Bytes bytes = dir.Written([](FileBinary& f) {
        f.WriteUInt8(0xAB);
        f.WriteChar('z');
        f.WriteBool(true);
        f.WriteBool(false);
        f.WriteUInt16(0x1234);
        f.WriteUInt32(0xDEADBEEF);
        f.WriteInt32(-2);
        f.WriteFloat(1.0f);
        f.WriteIntPair(1, -1);
        const u16 shorts[2] = {0x0102, 0x0304};
        f.WriteUInt16Array(shorts, 2);
        const u64 longs[1] = {0x0102030405060708ull};
        f.WriteUInt64Array(longs, 1);
        const f32 floats[1] = {-2.0f};
        f.WriteFloats(floats, 1);
        f.WriteBytes("xy", 2);
    });
    // Every value is written low byte first; 1.0f is 00 00 80 3F and -2.0f is 00 00 00 C0 in IEEE
    // 754, -1 is four 0xFF bytes.
    const Bytes expected = {0xAB, 'z', 1, 0, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0xFE, 0xFF, 0xFF, 0xFF,
                            0x00, 0x00, 0x80, 0x3F, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 1, 4, 3,
                            8, 7, 6, 5, 4, 3, 2, 1, 0x00, 0x00, 0x00, 0xC0, 'x', 'y'};
    ASSERT_EQ(bytes, expected);

    Bytes withTrueByte = expected;
    // Index 2 is the first bool.
    withTrueByte[2] = 0x7F; // any non-zero byte reads as true
    FileBinary f(dir.Make("typed.bin", withTrueByte), 0, 1024);
    EXPECT_EQ(f.ReadUInt8(), 0xAB);
    EXPECT_EQ(f.ReadChar(), 'z');
    EXPECT_TRUE(f.ReadBool());
    EXPECT_FALSE(f.ReadBool());
    // The two bytes that WriteUInt16 produced read back as 0x1234 through the signed reader.
    EXPECT_EQ(f.ReadInt16(), 0x1234);
    EXPECT_EQ(f.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(f.ReadInt32(), -2);
    EXPECT_EQ(f.ReadFloat(), 1.0f);
    i32 a = 0, b = 0;
    f.ReadIntPair(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, -1);
    u16 shorts[2];
    f.ReadUInt16Array(shorts, 2);
    EXPECT_EQ(shorts[1], 0x0304);
    // The one-element u64 array is read back as a single u64, since arrays are written without a
    // count.
    EXPECT_EQ(f.ReadUInt64(), 0x0102030405060708ull);
    f32 floats[1];
    f.ReadFloats(floats, 1);
    EXPECT_EQ(floats[0], -2.0f);
    char chars[2];
    // The two raw bytes of "xy" read back as a plain character array.
    f.ReadCharArray(chars, 2);
    EXPECT_EQ(chars[1], 'y');
    // Nothing left shows the reads consumed exactly what the writes produced.
    EXPECT_EQ(f.GetRemaining(), 0u);
}

TEST(FileBinary, StringForms)
{
    BinaryFileDir dir;
    struct Case {
        const char* name;
        std::function<void(FileBinary&)> write;
        Bytes expected;
    };
    // The long forms start with a u32 count that leaves out the zero terminator ("abc" is 3 then
    // abc and 0); the short forms start with a u8 count that includes it ("abc" is 4). A short
    // string stops at its first zero, so "ab\0cd" is written as 3, a, b, 0. Wide forms store
    // UTF-16 units, two bytes each, so a character above U+FFFF takes a surrogate pair of two
    // units. Vectors carry a u32 count, WriteStrings none.
    const Case cases[] = {
        {"long abc", [](FileBinary& f) { f.WriteSizedString("abc"); }, {3, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"long empty", [](FileBinary& f) { f.WriteSizedString(""); }, {0, 0, 0, 0, 0}},
        {"short abc", [](FileBinary& f) { f.WriteString("abc"); }, {4, 'a', 'b', 'c', 0}},
        {"short empty", [](FileBinary& f) { f.WriteString(""); }, {1, 0}},
        {"short up to zero", [](FileBinary& f) { f.WriteString(std::string("ab\0cd", 5)); }, {3, 'a', 'b', 0}},
        {"short C text", [](FileBinary& f) { f.WriteCString("q"); }, {2, 'q', 0}},
        {"short wide", [](FileBinary& f) { f.WriteWideString(L"a\u00E9"); }, {3, 'a', 0, 0xE9, 0, 0, 0}},
        {"short wide pair", [](FileBinary& f) { f.WriteWideCString(L"\U0001F600"); },
         {3, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
        {"long wide", [](FileBinary& f) { f.WriteSizedWideString(L"h\U0001F600"); },
         {3, 0, 0, 0, 'h', 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
        {"vector", [](FileBinary& f) { f.WriteUInt32Vector({1, 0x01020304}); }, {2, 0, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1}},
        {"vector64", [](FileBinary& f) { f.WriteUInt64Vector({5}); }, {1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}},
        {"string vector", [](FileBinary& f) { f.WriteStringVector({"a", ""}); }, {2, 0, 0, 0, 2, 'a', 0, 1, 0}},
        {"strings", [](FileBinary& f) {
             const std::string s[2] = {"x", "yz"};
             f.WriteStrings(s, 2);
         },
         {2, 'x', 0, 3, 'y', 'z', 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dir.Written(c.write), c.expected) << c.name;
    }

    // The bytes hold, in order: a long "abc", a short "abc", a short "hi!" with no terminator, a
    // short wide string, a long wide string with one surrogate pair, and a long "x" with count 2.
    FileBinary f(dir.Make("strings.bin", {3, 0, 0, 0, 'a', 'b', 'c', 0, 4, 'a', 'b', 'c', 0, 3, 'h', 'i', '!',
                                          3, 'a', 0, 0xE9, 0, 0, 0, 2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0,
                                          2, 0, 0, 0, 'x', 0, 0}),
                 0, 100);
    EXPECT_EQ(f.ReadSizedString(), "abc");
    EXPECT_EQ(f.ReadString(), "abc");
    // The count covers the three letters alone, and all three are taken.
    EXPECT_EQ(f.ReadString(), "hi!"); // no terminator: all count bytes
    EXPECT_EQ(f.ReadWideString(), L"a\u00E9");
    EXPECT_EQ(f.ReadSizedWideString(), L"\U0001F600");
    // Count 2 covers 'x' and a zero; reading stops at that zero.
    EXPECT_EQ(f.ReadSizedString(), "x"); // stops at the first zero
}

TEST(FileBinary, ShortStringsHoldAtMost254Characters)
{
    BinaryFileDir dir;
    // 254 characters plus the terminator give a count of 255, the largest a count byte holds, and
    // 256 bytes in all.
    const std::string longest(254, 'k');
    const Bytes bytes = dir.Written([&](FileBinary& f) { f.WriteString(longest); });
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[255], 0);
    FileBinary in(dir.Make("254.bin", bytes), 0, 1000);
    EXPECT_EQ(in.ReadString(), longest);

    // 252 units and a surrogate pair: 254 units, the most the form holds.
    const std::wstring longestWide = std::wstring(252, L'w') + L"\U0001F600";
    const Bytes wideBytes = dir.Written([&](FileBinary& f) { f.WriteWideString(longestWide); });
    ASSERT_EQ(wideBytes.size(), 1u + 255u * 2u);
    EXPECT_EQ(wideBytes[0], 255);
    FileBinary wideIn(dir.Make("w.bin", wideBytes), 0, 1000);
    EXPECT_EQ(wideIn.ReadWideString(), longestWide);

    // Too long for the count byte: refused before a byte is written, so the file stays readable.
    for (const std::string& tooLong : {std::string(255, 'k'), std::string(300, 'k')}) {
        const Bytes after = dir.Written([&](FileBinary& f) {
            f.WriteString("before");
            EXPECT_THROW(f.WriteString(tooLong), FileError);
            EXPECT_THROW(f.WriteCString(tooLong.c_str()), FileError);
            f.WriteString("after");
        });
        EXPECT_EQ(after, (Bytes{7, 'b', 'e', 'f', 'o', 'r', 'e', 0, 6, 'a', 'f', 't', 'e', 'r', 0}));
    }
    // 254 units and a surrogate pair are 256 units with the terminator; the write is refused and
    // the file stays empty.
    EXPECT_EQ(dir.Written([&](FileBinary& f) { EXPECT_THROW(f.WriteWideString(std::wstring(254, L'w') + L"\U0001F600"), FileError); }),
              Bytes{});
}

TEST(FileBinary, VectorsWithCountZeroKeepTheirContents)
{
    BinaryFileDir dir;
    // Three u32 zeros serve as the counts of the three reads, then count 1 and the float 1.0.
    FileBinary f(dir.Make("zero.bin", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x80, 0x3F}), 0, 100);
    std::vector<u32> numbers = {1, 2, 3};
    // A count of 0 leaves the vector as it was, not emptied.
    f.ReadUInt32Vector(numbers);
    EXPECT_EQ(numbers, (std::vector<u32>{1, 2, 3}));
    std::vector<f32> floats = {4, 5};
    f.ReadFloatVector(floats);
    EXPECT_EQ(floats.size(), 2u);
    std::vector<std::string> strings = {"keep"};
    f.ReadStringVector(strings);
    EXPECT_EQ(strings, std::vector<std::string>{"keep"});
    f.ReadFloatVector(floats); // count 1 resizes
    EXPECT_EQ(floats, std::vector<f32>{1.0f});
}

// Counts and lengths come from the file: each is checked against what remains before anything is
// allocated or read.
TEST(FileBinary, CorruptCountsAndLengthsAreFileErrors)
{
    BinaryFileDir dir;
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(FileBinary&)> read;
    };
    const Case cases[] = {
        {"sized string 0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, [](FileBinary& f) { f.ReadSizedString(); }},
        {"sized string too long", {10, 0, 0, 0, 'a', 'b', 0}, [](FileBinary& f) { f.ReadSizedString(); }},
        {"sized string without zero room", {2, 0, 0, 0, 'a', 'b'}, [](FileBinary& f) { f.ReadSizedString(); }},
        {"sized wide 0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, [](FileBinary& f) { f.ReadSizedWideString(); }},
        {"sized wide 0x80000000", {0, 0, 0, 0x80, 0, 0}, [](FileBinary& f) { f.ReadSizedWideString(); }},
        {"short string past end", {200, 'a', 'b'}, [](FileBinary& f) { f.ReadString(); }},
        {"short wide past end", {3, 'a', 0, 'b'}, [](FileBinary& f) { f.ReadWideString(); }},
        {"u32 vector huge", {0, 0, 0, 0x40, 1, 2, 3, 4}, [](FileBinary& f) {
             std::vector<u32> v;
             f.ReadUInt32Vector(v);
         }},
        {"float vector 0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF}, [](FileBinary& f) {
             std::vector<f32> v;
             f.ReadFloatVector(v);
         }},
        {"string vector huge", {0xFF, 0xFF, 0xFF, 0x0F, 1, 0}, [](FileBinary& f) {
             std::vector<std::string> v;
             f.ReadStringVector(v);
         }},
        {"string vector truncated", {3, 0, 0, 0, 1, 0, 1, 0}, [](FileBinary& f) {
             std::vector<std::string> v;
             f.ReadStringVector(v);
         }},
        {"array past end", {1, 2, 3}, [](FileBinary& f) {
             u64 v[4];
             f.ReadUInt64Array(v, 4);
         }},
    };
    for (const Case& c : cases) {
        // Disk and in-memory files take different read paths, so each case is tried with both.
        for (u32 threshold : {0u, 1000u}) {
            FileBinary f(dir.Make("corrupt.bin", c.bytes), 0, threshold);
            EXPECT_THROW(c.read(f), FileError) << c.name << " threshold " << threshold;
        }
    }
    // The vector keeps its contents when its count is refused.
    FileBinary f(dir.Make("huge.bin", {0xFF, 0xFF, 0xFF, 0xFF}), 0, 100);
    std::vector<u32> kept = {7};
    EXPECT_THROW(f.ReadUInt32Vector(kept), FileError);
    EXPECT_EQ(kept, std::vector<u32>{7});
}

// Every prefix of a valid record is a truncated file: reading it must fail cleanly, never succeed
// with garbage or read past the data.
TEST(FileBinary, EveryTruncationOfARecordIsAFileError)
{
    BinaryFileDir dir;
    // Reads each form once, in the order written below, so a cut anywhere falls inside some read.
    const auto readRecord = [](FileBinary& f) {
        f.ReadUInt32();
        f.ReadString();
        f.ReadSizedWideString();
        std::vector<u32> numbers;
        f.ReadUInt32Vector(numbers);
        std::vector<std::string> names;
        f.ReadStringVector(names);
        f.ReadWideString();
        f.ReadSizedString();
    };
    const Bytes full = dir.Written([](FileBinary& f) {
        f.WriteUInt32(42);
        f.WriteString("name");
        f.WriteSizedWideString(L"w\u00E9");
        f.WriteUInt32Vector({1, 2, 3});
        f.WriteStringVector({"a", "bc"});
        f.WriteWideString(L"x");
        f.WriteSizedString("tail");
    });
    {
        FileBinary f(dir.Make("full.bin", full), 0, 1000);
        readRecord(f);
        // The full record reads without error and uses every byte.
        EXPECT_EQ(f.GetRemaining(), 0u);
    }
    // Each cut from 0 to one byte short of the end, on disk and in memory; even the last cut drops
    // the terminator of "tail" and must throw.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        for (u32 threshold : {0u, 1000u}) {
            FileBinary f(dir.Make("cut.bin", Bytes(full.begin(), full.begin() + cut)), 0, threshold);
            EXPECT_THROW(readRecord(f), FileError) << "cut at " << cut;
        }
    }
}

TEST(FileBinary, ReadsFromAPackedView)
{
    BinaryFileDir dir;
    // A 9000-byte file holds the 9-byte record at offset 5000, and the view covers only those 9
    // bytes.
    Bytes bytes(9000, 0);
    const Bytes record = {4, 'a', 'b', 'c', 0, 2, 0, 0, 0};
    std::copy(record.begin(), record.end(), bytes.begin() + 5000);
    EngineFile disk(dir.Make("pack.bin", bytes), 0, 0);
    FileBinary f(new MemoryMappedFile(disk.CreateMapping(), 5000, static_cast<u32>(record.size())));
    EXPECT_EQ(f.GetSize(), record.size());
    // A view has no file path.
    EXPECT_EQ(f.GetPath(), L"");
    ASSERT_NE(f.GetBuffer(), nullptr);
    EXPECT_EQ(f.GetBuffer()[0], 4);
    // The short string uses the first 5 bytes of the window; the vector's count 2 then needs 8
    // more bytes after its own four, and none remain.
    EXPECT_EQ(f.ReadString(), "abc");
    std::vector<u32> v;
    EXPECT_THROW(f.ReadUInt32Vector(v), FileError); // count 2, nothing left in the window
    EXPECT_TRUE(f.Seek(0, 0));
    u8 all[20];
    u32 got = 0;
    f.Read(all, 1, 20, &got); // cut to the window, so the view never sees an overrun
    // Asking for 20 bytes from the start gives only the window's 9.
    EXPECT_EQ(got, record.size());
}

TEST(FileBinary, WriteBufferAndCallback)
{
    BinaryFileDir dir;
    RecordingCallback callback;
    callback.SetEnabled(true);
    RecordingCallback other;
    other.SetEnabled(true);
    Bytes expected;
    {
        FileBinary f(dir.Name("buffered.bin"), 1, 0);
        // Turning buffering on attaches the callback; while it is on, a second call changes
        // nothing.
        f.SetWriteCallback(true, &callback);
        EXPECT_TRUE(f.IsWriteBuffered());
        f.SetWriteCallback(true, &other); // already on: the second callback is not taken

        f.WriteUInt32(0x11223344);
        f.WriteString("hi");
        expected = {0x44, 0x33, 0x22, 0x11, 3, 'h', 'i', 0};
        // Eight bytes written, none on disk yet.
        EXPECT_EQ(std::filesystem::file_size(dir.Path() / "buffered.bin"), 0u); // still in the buffer
        EXPECT_TRUE(callback.calls.empty());
        EXPECT_EQ(f.GetPosition(), 8u); // flushes
        EXPECT_EQ(std::filesystem::file_size(dir.Path() / "buffered.bin"), 8u);
        // The flush handed all 8 bytes to the callback in one call.
        EXPECT_EQ(callback.calls, std::vector<u32>{8});

        // Half the buffer is still buffered.
        const Bytes half(32768, 0x5A);
        f.WriteBytes(half.data(), static_cast<u32>(half.size()));
        // 32768 bytes more, 32776 in all, are still held in the buffer.
        EXPECT_EQ(std::filesystem::file_size(dir.Path() / "buffered.bin"), 8u);
        expected.insert(expected.end(), half.begin(), half.end());

        // A larger write goes straight to the file, after the buffered bytes, and is seen once.
        Bytes big(40000);
        for (size_t i = 0; i < big.size(); ++i) {
            big[i] = static_cast<u8>(i);
        }
        // The buffered 32768 are flushed first, then the 40000 go to the file directly; the
        // callback sees three calls, 8, 32768 and 40000.
        f.WriteBytes(big.data(), static_cast<u32>(big.size()));
        expected.insert(expected.end(), big.begin(), big.end());
        EXPECT_EQ(std::filesystem::file_size(dir.Path() / "buffered.bin"), expected.size());
        EXPECT_EQ(callback.calls, (std::vector<u32>{8, 32768, 40000}));

        // A write with a place for its count also bypasses the buffer.
        f.WriteUInt8(1);
        u32 written = 0;
        f.Write("Z", 1, 1, &written);
        EXPECT_EQ(written, 1u);
        expected.push_back(1);
        expected.push_back('Z');

        // A disabled callback sees nothing; the bytes still reach the file.
        callback.SetEnabled(false);
        f.WriteUInt8(9);
        f.Flush();
        expected.push_back(9);
        callback.SetEnabled(true);

        // Filling past the capacity flushes first.
        for (int i = 0; i < 3; ++i) {
            f.WriteBytes(half.data(), 30000);
            expected.insert(expected.end(), half.begin(), half.begin() + 30000);
        }
        // The size matches every byte written so far.
        EXPECT_EQ(f.GetSize(), expected.size());
        // Buffering off, the callback is dropped: the final 3 reaches the file but not the
        // callback.
        f.SetWriteCallback(false, nullptr);
        EXPECT_FALSE(f.IsWriteBuffered());
        f.WriteUInt8(3); // unbuffered now: the callback is forgotten
        expected.push_back(3);
        f.Close();
    }
    EXPECT_EQ(dir.Load("buffered.bin"), expected);
    Bytes seenExpected = expected;
    seenExpected.erase(seenExpected.end() - 1);                          // after detaching
    // 8 + 32768 + 40000 + 2 = 72778 is the index of the 9, after the first 8 bytes, the half, the
    // big block, the 1 and the 'Z'.
    seenExpected.erase(seenExpected.begin() + 8 + 32768 + 40000 + 2); // while disabled
    EXPECT_EQ(callback.seen, seenExpected);
    // The second callback was never attached.
    EXPECT_TRUE(other.calls.empty());
}

namespace {

// The game-level header: u32 size, 5 magic bytes, u32 version, then the three sums.
void WriteChecksummedHeader(FileBinary& f, u32 size, u32 all, u32 odd, u32 even)
{
    // 4 + 5 + 4 + 3*4 = 25 bytes, so the body always starts at position 25.
    f.WriteUInt32(size);
    f.WriteBytes("LMXYZ", 5);
    f.WriteUInt32(1);
    f.WriteUInt32(all);
    f.WriteUInt32(odd);
    f.WriteUInt32(even);
}

// Writes a checksummed file the way the header writer does; throws what the file layer throws.
void WriteChecksummedFile(const std::wstring& path, const Bytes& body)
{
    // The header goes out first with zeros; the callback sums the body by its position as it is
    // flushed. GetPosition flushes, so the sums and the size are complete before the header is
    // rewritten in place; the callback is disabled first so the rewrite is not counted.
    FlushFileFormatWriteBufferCallback sums;
    FileBinary f(path, 1, 0);
    f.SetWriteCallback(true, &sums);
    sums.SetEnabled(true);
    WriteChecksummedHeader(f, 0, 0, 0, 0);
    f.WriteBytes(body.data(), static_cast<u32>(body.size()));
    const u32 size = f.GetPosition();
    f.Seek(0, 0);
    sums.SetEnabled(false);
    WriteChecksummedHeader(f, size, sums.GetSumAll(), sums.GetSumOdd(), sums.GetSumEven());
    f.Close();
}

// The reader's check: true when the stored size and sums match the bytes.
bool ChecksummedFileIsComplete(const std::wstring& path)
{
    // 4u << 20 is 4 MiB: a file up to that size is loaded whole, and a file not loaded counts as
    // incomplete.
    FileBinary f(path, 0, 4u << 20);
    FlushFileFormatWriteBufferCallback sums;
    sums.Reset();
    sums.SetEnabled(true);
    try {
        const u32 size = f.ReadUInt32();
        char magic[5];
        f.ReadCharArray(magic, 5);
        f.ReadUInt32();
        const u32 all = f.ReadUInt32();
        const u32 odd = f.ReadUInt32();
        const u32 even = f.ReadUInt32();
        if (f.GetBuffer() == nullptr || size != f.GetSize()) {
            return false;
        }
        // The whole loaded file goes through a fresh callback at positions from 0, so the header
        // is skipped by position just as in the writer.
        sums.OnFlush(f.GetBuffer(), f.GetSize());
        return sums.GetSumAll() == all && sums.GetSumOdd() == odd && sums.GetSumEven() == even;
    } catch (const FileError&) {
        return false;
    }
}

} // namespace

TEST(FileBinary, ChecksumCallbackSumsTheBodyByPosition)
{
    FlushFileFormatWriteBufferCallback sums;
    // 25 header bytes, then the body 1, 2, 3 at positions 25, 26 and 27.
    Bytes header(25, 0xEE);
    header.insert(header.end(), {1, 2, 3});
    sums.OnFlush(header.data(), static_cast<u32>(header.size()));
    EXPECT_EQ(sums.GetSumAll(), 6u);
    EXPECT_EQ(sums.GetSumOdd(), 4u);  // positions 25 and 27
    EXPECT_EQ(sums.GetSumEven(), 2u); // position 26
    // Split into blocks, the positions carry on across them.
    sums.Reset();
    // The blocks of 20, 6 and 2 bytes cover the same 28 positions and give the same sums.
    sums.OnFlush(header.data(), 20);
    sums.OnFlush(header.data() + 20, 6);
    sums.OnFlush(header.data() + 26, 2);
    EXPECT_EQ(sums.GetSumAll(), 6u);
    EXPECT_EQ(sums.GetSumOdd(), 4u);
    EXPECT_EQ(sums.GetSumEven(), 2u);

    BinaryFileDir dir;
    const std::wstring path = dir.Name("sums.bin");
    WriteChecksummedFile(path, {1, 2, 3});
    const Bytes file = dir.Load("sums.bin");
    // 25 header bytes plus a 3-byte body; the size field holds 28, and from byte 13 on come the
    // sums 6, 4 and 2, then the body.
    ASSERT_EQ(file.size(), 28u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{28, 0, 0, 0}));
    EXPECT_EQ(Bytes(file.begin() + 13, file.end()), (Bytes{6, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3}));
    EXPECT_TRUE(ChecksummedFileIsComplete(path));
}

TEST(FileBinary, FullDiskIsReportedAndNeverClaimedComplete)
{
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // Direct writes fail at once.
    {
        // /dev/full accepts the open and fails every write with ENOSPC.
        FileBinary f(std::wstring(L"/dev/full"), 1, 0);
        // An unbuffered write fails at once; the message counts 1 element, and the position does
        // not move.
        EXPECT_EQ(MessageOf([&] { f.WriteUInt32(1); }),
                  L"Failed to write 1 bytes from '/dev/full' file (No space left on device)");
        EXPECT_EQ(f.GetPosition(), 0u);
    }
    // Buffered writes fail when they are flushed: Close reports it.
    {
        FileBinary f(std::wstring(L"/dev/full"), 1, 0);
        // Buffering with no callback; 4 bytes plus a short "abc" (1 + 3 + 1) make the 9 bytes in
        // the message.
        f.SetWriteCallback(true, nullptr);
        f.WriteUInt32(1);
        f.WriteString("abc");
        EXPECT_EQ(MessageOf([&] { f.Close(); }),
                  L"Failed to write 9 bytes from '/dev/full' file (No space left on device)");
        // After the failed Close the file is closed: writes throw, and a second Close is quiet.
        EXPECT_THROW(f.WriteUInt8(0), FileError); // closed
        EXPECT_NO_THROW(f.Close());
    }
    // Without Close the destructor flushes, logs the failure and does not throw.
    MessageManager::Instance()->ClearMessages();
    EXPECT_NO_THROW({
        FileBinary f(std::wstring(L"/dev/full"), 1, 0);
        f.SetWriteCallback(true, nullptr);
        f.WriteUInt32(1);
    });
    bool logged = false;
    for (u32 i = 0; i < MessageManager::Instance()->GetMessageCount(); ++i) {
        logged = logged || MessageManager::Instance()->GetMessage(i).text.find(L"Failed to write 4 bytes") !=
                               std::wstring::npos;
    }
    EXPECT_TRUE(logged);
}

// A disk that fills up halfway through a checksummed file: the writer learns of it, and what is
// left on disk is not taken for a complete file.
TEST(FileBinary, DiskFullMidFileLeavesNoCompleteLookingFile)
{
    BinaryFileDir dir;
    const std::wstring path = dir.Name("partial.bin");
    // 200000 body bytes are twice the size limit set below, so the write must fail part-way.
    Bytes body(200000);
    for (size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<u8>(i * 31);
    }
    // The file-size limit plays the full disk; it is set in a child so this process keeps its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = 100000;
        limit.rlim_max = RLIM_INFINITY;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // 42 means a FileError reached the writer; 1 means the whole write seemed to succeed.
        int code = 1;
        try {
            WriteChecksummedFile(path, body);
        } catch (const FileError&) {
            code = 42;
        }
        // Output is flushed by hand because _exit skips the usual process teardown, test framework
        // included.
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42); // the failure was reported
    ASSERT_TRUE(std::filesystem::exists(dir.Path() / "partial.bin"));
    EXPECT_LE(std::filesystem::file_size(dir.Path() / "partial.bin"), 100000u);
    // The stored size and sums cannot match the part that reached the disk.
    EXPECT_FALSE(ChecksummedFileIsComplete(path));

    // The same writer with room to spare produces a complete file.
    WriteChecksummedFile(path, body);
    EXPECT_TRUE(ChecksummedFileIsComplete(path));
}

TEST(FileBinary, WritingToAFileOpenForReadingFails)
{
    BinaryFileDir dir;
    const std::wstring path = dir.Make("ro.bin", {1, 2, 3});
    for (u32 threshold : {0u, 100u}) {
        FileBinary f(path, 0, threshold);
        EXPECT_FALSE(f.IsOpenForWriting());
        // Typed writes throw on a file opened for reading.
        EXPECT_THROW(f.WriteUInt8(1), FileError);
        // Starts at 5 so the test sees the count-returning Write set it to 0 instead of throwing.
        u32 written = 5;
        f.Write("a", 1, 1, &written);
        EXPECT_EQ(written, 0u);
    }
    EXPECT_EQ(dir.Load("ro.bin"), (Bytes{1, 2, 3}));
}

TEST(FileBinary, NarrowPathsOpenToo)
{
    BinaryFileDir dir;
    dir.Make("narrow.bin", {5, 0, 0, 0});
    // The std::string path overload opens the same file.
    FileBinary f((dir.Path() / "narrow.bin").string(), 0, 100);
    EXPECT_EQ(f.ReadUInt32(), 5u);
}

TEST(FileBinary, VectorsOfFloats)
{
    BinaryFileDir dir;
    const Bytes bytes = dir.Written([](FileBinary& f) {
        f.WriteVector2(Vector2(1.0f, 2.0f));
        f.WriteVector3(Vector3(-1.0f, 0.5f, 3.0f));
        f.WriteVector4(Vector4(0.0f, 1.0f, 2.0f, 4.0f));
        f.WriteUInt32(2);
        f.WriteVector2(Vector2(5.0f, 6.0f));
        f.WriteVector2(Vector2(7.0f, 8.0f));
    });
    // Fourteen 4-byte values: 2 + 3 + 4 floats, one u32 count and two Vector2s.
    ASSERT_EQ(bytes.size(), 4u * (2 + 3 + 4 + 1 + 4));
    // 1.0f and 2.0f as little-endian floats: 00 00 80 3F and 00 00 00 40.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}));
    FileBinary f(dir.Make("vectors.bin", bytes), 0, 1000);
    const Vector2 v2 = f.ReadVector2();
    EXPECT_EQ(v2.y, 2.0f);
    const Vector3 v3 = f.ReadVector3();
    EXPECT_EQ(v3.x, -1.0f);
    EXPECT_EQ(v3.z, 3.0f);
    const Vector4 v4 = f.ReadVector4();
    EXPECT_EQ(v4.w, 4.0f);
    const u32 mark = f.GetPosition();
    std::vector<Vector2> list;
    // The vector form reads the u32 count 2 and then two Vector2s.
    f.ReadVector2Array(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].x, 7.0f);
    // The fixed-size form reads no count, so the seek skips the four count bytes.
    f.Seek(0, static_cast<i32>(mark) + 4);
    Vector2 fixed[2];
    f.ReadVector2Array(fixed, 2);
    EXPECT_EQ(fixed[1].y, 8.0f);
    // Nothing is left after the two fixed Vector2s, so even one more throws.
    EXPECT_THROW(f.ReadVector2Array(fixed, 1), FileError);

    // A count the file cannot hold is refused before anything is allocated.
    FileBinary corrupt(dir.Make("bad.bin", {0xFF, 0xFF, 0xFF, 0x1F, 0, 0, 0, 0}), 0, 1000);
    std::vector<Vector2> kept(1);
    EXPECT_THROW(corrupt.ReadVector2Array(kept), FileError);
    EXPECT_EQ(kept.size(), 1u);
}
