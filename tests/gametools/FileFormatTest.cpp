/*
 * Tests the headed binary file format against the bytes it leaves on disk. The layout is a size
 * field, five magic characters, a version, three 32-bit sums when checksums are on, and then the
 * body. The helpers write a deterministic body in pieces and read it back through the same format
 * object, so each test can compare raw file bytes with what Open returns. The cases cover every
 * user format, refusal by checksum and by version, empty and oversized files, a save abandoned by
 * an exception, and files read from a mounted pack.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "engine/files/FileBinary.h"
#include "engine/files/PackWriter.h"
#include "gametools/FileFormat.h"
#include "engine/support/ErrorMessage.h"
#include "gametools/support/DataFolder.h"

using GameTools::FileFormat;
using GameToolsTest::DataFolder;
using LumoraTest::MessageOf;
using LumoraEngine::FileBinary;
using LumoraEngine::u32;
using LumoraEngine::u8;

namespace {

// Each byte depends on its index and the seed, so bodies with different seeds differ and a reread
// can be compared byte for byte. For example, i=1 and seed=0 give 131.
std::vector<u8> Body(size_t size, u32 seed)
{
    std::vector<u8> body(size);
    for (size_t i = 0; i < size; ++i) {
        body[i] = static_cast<u8>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    }
    return body;
}

// Writes the body in pieces of at most the buffered size (or in one piece).
void WriteFile(FileFormat& format, const std::wstring& path, const std::vector<u8>& body, u32 piece = 32768)
{
    // Open with write set and no version request. The target file is only replaced once Close
    // runs, as the failed-save test below shows, so Close must come before the file is read back.
    std::unique_ptr<FileBinary> file = format.Open(path, true, false, nullptr);
    // With the default piece of 32768, a 40000-byte body goes out in two writes of 32768 and 7232
    // bytes; an empty body makes no write at all.
    for (size_t at = 0; at < body.size(); at += piece) {
        file->WriteBytes(body.data() + at, static_cast<u32>(std::min<size_t>(piece, body.size() - at)));
    }
    format.Close(file.get());
}

std::vector<u8> ReadBody(FileFormat& format, const std::wstring& path, u32* version = nullptr)
{
    // Passing a version pointer asks Open to accept any stored version and report it. Without the
    // pointer, a differing version is refused.
    std::unique_ptr<FileBinary> file = format.Open(path, false, version != nullptr, version);
    // Reading starts right after the header, so GetRemaining sizes the vector to the body alone.
    std::vector<u8> body(file->GetRemaining());
    file->ReadBytes(body.data(), static_cast<u32>(body.size()));
    format.Close(file.get());
    return body;
}

// Reads four bytes at the offset in host byte order, the same way the header fields are compared
// below.
u32 At(const std::vector<u8>& bytes, size_t offset)
{
    u32 value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

} // namespace

TEST(FileFormat, EveryUserFormatWritesAndReadsBack)
{
    DataFolder data("format_users");
    const struct {
        const char* magic;
        u32 version;
        bool checksums;
    } users[] = {{"KTWPF", 100, true}, {"QBPMF", 101, false}, {"STOR", 100, false},
                 {"GFTPF", 101, false}, {"SCSTF", 114, false}, {"SVMSF", 100, false}};
    u32 seed = 0;
    for (const auto& user : users) {
        SCOPED_TRACE(user.magic);
        FileFormat format(user.magic, user.version, user.checksums);
        const std::vector<u8> body = Body(1000 + seed, seed);
        WriteFile(format, L"saves\\file.bin", body);
        const std::vector<u8> bytes = LumoraTest::ReadFileBytes(data.Path("saves/file.bin"));
        // The plain header is 13 bytes: a 4-byte size, 5 magic bytes and a 4-byte version.
        // Checksummed formats add three 4-byte sums, for 25 bytes in all.
        const size_t header = user.checksums ? 25 : 13;
        ASSERT_EQ(bytes.size(), header + body.size());
        // The size field holds the whole file size, header included.
        EXPECT_EQ(At(bytes, 0), bytes.size());
        EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 9), std::string(user.magic, 5));
        EXPECT_EQ(At(bytes, 9), user.version);
        if (user.checksums) {
            u32 all = 0, odd = 0, even = 0;
            // The sums cover only body bytes, from offset 25 on. Odd and even are counted by
            // absolute file offset, so byte 25 goes into the odd sum.
            for (size_t i = 25; i < bytes.size(); ++i) {
                all += bytes[i];
                (i % 2 ? odd : even) += bytes[i];
            }
            EXPECT_EQ(At(bytes, 13), all);
            EXPECT_EQ(At(bytes, 17), odd);
            EXPECT_EQ(At(bytes, 21), even);
        }
        EXPECT_EQ(ReadBody(format, L"saves\\file.bin"), body);
        // Opening by the narrow name leaves the position just past the header, 13 or 25 bytes in.
        std::unique_ptr<FileBinary> byName = format.OpenRead("saves\\file.bin", false, nullptr);
        EXPECT_EQ(byName->GetPosition(), header);
        ++seed;
    }
    // "STOR" is stored as its four letters and a zero byte; no temporary file stays behind.
    const std::vector<u8> stor = LumoraTest::ReadFileBytes(data.Path("saves/file.bin"));
    EXPECT_EQ(std::filesystem::directory_iterator(data.Path("saves"))->path().filename(), "file.bin");
    FileFormat storage("STOR", 100, false);
    WriteFile(storage, L"s.bin", {});
    EXPECT_EQ(LumoraTest::ReadFileBytes(data.Path("s.bin")),
              (std::vector<u8>{13, 0, 0, 0, 'S', 'T', 'O', 'R', 0, 100, 0, 0, 0}));
}

TEST(FileFormat, ChecksumsCatchParityChangesAndSizeChangesGiveTheFormatMessage)
{
    DataFolder data("format_sums");
    FileFormat format("KTWPF", 100, true);
    std::vector<u8> body = Body(5000, 3);
    // The last three body bytes are set to 10, so the first variant can raise one to 11 and lower
    // another to 9 without wrapping.
    body[4997] = body[4998] = body[4999] = 10;
    WriteFile(format, L"p.upf", body);
    const std::vector<u8> good = LumoraTest::ReadFileBytes(data.Path("p.upf"));

    const auto variant = [&](const std::function<void(std::vector<u8>&)>& change) {
        std::vector<u8> bytes = good;
        change(bytes);
        data.Scratch().WriteBytes("v.upf", bytes);
        return MessageOf([&] { ReadBody(format, L"v.upf"); });
    };
    const size_t last = good.size() - 1;
    // One byte up, another of the same offset parity down: every sum is kept.
    EXPECT_EQ(variant([&](std::vector<u8>& b) { b[last] = 11, b[last - 2] = 9; }), L"<no error>");
    // Adjacent bytes have different offset parity. The total stays the same, but the odd and even
    // sums move in opposite directions, and that is caught.
    EXPECT_EQ(variant([&](std::vector<u8>& b) {
                  b[last] = static_cast<u8>(good[last] + 1);
                  b[last - 1] = static_cast<u8>(good[last - 1] - 1);
              }),
              L"Incorrect file 'v.upf' format (wrong checksum)!");
    // An extra byte no longer matches the size field, and a changed magic letter fails the header.
    // Both give the general format message rather than the checksum one.
    EXPECT_EQ(variant([&](std::vector<u8>& b) { b.push_back(0); }), L"Incorrect + 'v.upf' file format");
    EXPECT_EQ(variant([&](std::vector<u8>& b) { b[6] = 'x'; }), L"Incorrect + 'v.upf' file format");
    // Cut to 20 bytes, the file ends inside the checksum fields, so the read itself fails; only
    // the start of the message is compared.
    EXPECT_EQ(variant([&](std::vector<u8>& b) { b.resize(20); }).substr(0, 22), L"Failed to read 3 bytes");

    // Version: refused unless any version is accepted, then handed back.
    FileFormat newer("GFTPF", 103, false);
    WriteFile(newer, L"t.pack", Body(10, 1));
    FileFormat pack("GFTPF", 101, false);
    EXPECT_EQ(MessageOf([&] { ReadBody(pack, L"t.pack"); }), L"Incorrect 't.pack' format version (103), current is 101");
    u32 version = 0;
    EXPECT_EQ(ReadBody(pack, L"t.pack", &version), Body(10, 1));
    EXPECT_EQ(version, 103u);
}

TEST(FileFormat, SumsCoverEmptyBodiesLargeWritesAndLargeFilesGoUnchecked)
{
    DataFolder data("format_large");
    FileFormat format("KTWPF", 100, true);
    WriteFile(format, L"empty.upf", {});
    const std::vector<u8> empty = LumoraTest::ReadFileBytes(data.Path("empty.upf"));
    ASSERT_EQ(empty.size(), 25u);
    // An empty body sums to zero in all three fields.
    EXPECT_EQ(At(empty, 13) | At(empty, 17) | At(empty, 21), 0u);
    EXPECT_TRUE(ReadBody(format, L"empty.upf").empty());

    // One write above the buffered size goes straight to the file and is summed all the same.
    const std::vector<u8> single = Body(40000, 5);
    // Passing 40000 as the piece writes the whole body in a single call larger than 32768.
    WriteFile(format, L"single.upf", single, 40000);
    EXPECT_EQ(ReadBody(format, L"single.upf"), single);

    // Over the 4 MiB read buffer: not held whole, so a damaged byte passes unchecked.
    WriteFile(format, L"big.upf", Body(FileFormat::ReadBufferSize, 6));
    std::vector<u8> big = LumoraTest::ReadFileBytes(data.Path("big.upf"));
    // Offset 1000 lies in the body, so only a checksum could notice the flipped bit.
    big[1000] ^= 0x40;
    data.Scratch().WriteBytes("big.upf", big);
    EXPECT_EQ(MessageOf([&] { ReadBody(format, L"big.upf"); }), L"<no error>");
}

TEST(FileFormat, AFailedSaveKeepsThePreviousFile)
{
    DataFolder data("format_crash");
    FileFormat format("KTWPF", 100, true);
    WriteFile(format, L"profiles\\p.upf", Body(300, 1));
    const std::vector<u8> before = LumoraTest::ReadFileBytes(data.Path("profiles/p.upf"));
    {
        FileFormat again("KTWPF", 100, true);
        // The throw drops the writer without Close, so the previous file must stay byte for byte
        // the same.
        EXPECT_THROW(
            {
                std::unique_ptr<FileBinary> file = again.Open(L"profiles\\p.upf", true, false, nullptr);
                file->WriteBytes(Body(100, 2).data(), 100);
                throw std::runtime_error("writer failed half-way");
            },
            std::runtime_error);
        EXPECT_EQ(LumoraTest::ReadFileBytes(data.Path("profiles/p.upf")), before);
    }
    // The abandoned temporary file is gone with its format object.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data.Path("profiles"))) {
        EXPECT_EQ(entry.path().filename(), "p.upf");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(ReadBody(format, L"profiles\\p.upf"), Body(300, 1));
}

TEST(FileFormat, PackedFilesAreHeldWholeAndChecked)
{
    DataFolder data("format_pack");
    FileFormat format("KTWPF", 100, true);
    WriteFile(format, L"p.upf", Body(700, 4));
    std::vector<u8> damaged = LumoraTest::ReadFileBytes(data.Path("p.upf"));
    // Offset 30 is past the 25-byte header, so only the checksum can tell the damaged copy apart.
    damaged[30] ^= 1;
    data.Scratch().WriteBytes("data/saves.pak", LumoraEngine::BuildPackArchive({{"good.upf", LumoraTest::ReadFileBytes(data.Path("p.upf"))},
                                                                                {"bad.upf", damaged}}));
    data.Mount();
    u32 version = 0;
    // Pack entries are held whole, so unlike the oversized plain file above, the damaged entry is
    // checked and refused.
    EXPECT_EQ(MessageOf([&] { format.OpenRead("data\\good.upf", false, &version); }), L"<no error>");
    EXPECT_EQ(MessageOf([&] { format.OpenRead("data\\bad.upf", false, &version); }),
              L"Incorrect file 'data\\bad.upf' format (wrong checksum)!");
}
