/*
 * Checks FileTextual reading and writing: splitting lines, choosing the encoding from the file's
 * leading mark, writers that put the mark before the text, round trips through all four encodings,
 * ReadAll, UTF-8 decoding errors, failures reported at Close, and a FileTextual built over a
 * FileBinary that is already open. TextFileDir writes input bytes to in.txt and collects output
 * from out.txt, so each case in a loop overwrites the one before. Readers are opened in mode 0 and
 * writers in mode 1.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileTextual.h"

#include "support/TestFiles.h"

using namespace LumoraEngine;

namespace {

using Bytes = std::vector<u8>;

struct TextFileDir : LumoraTest::ScratchFolder {
    TextFileDir() : ScratchFolder("text") {}

    std::wstring Make(const Bytes& bytes) const { return WriteBytes("in.txt", bytes).wstring(); }
    // Runs the writer on a fresh out.txt in the given encoding and closes it explicitly, so a
    // write failure throws here, before the bytes are read back.
    Bytes Written(i32 encoding, const std::function<void(FileTextual&)>& write) const
    {
        {
            FileTextual text((Path() / "out.txt").wstring(), 1, encoding);
            write(text);
            text.Close();
        }
        return LumoraTest::ReadFileBytes(Path() / "out.txt");
    }
    // Every ReadLine result until it gives false.
    std::vector<std::string> Lines(const Bytes& bytes) const
    {
        FileTextual text(Make(bytes), 0, 0);
        std::vector<std::string> lines;
        std::string line;
        // The string is cleared between calls so each entry holds one ReadLine result, whatever
        // ReadLine does with earlier content.
        while (text.ReadLine(line)) {
            lines.push_back(line);
            line.clear();
        }
        return lines;
    }
};

using Lines = std::vector<std::string>;

} // namespace

TEST(FileTextual, LineEnds)
{
    TextFileDir dir;
    struct Case {
        Bytes bytes;
        Lines lines;
    };
    // A line end is CR LF, a lone CR or LF, or LF followed by CR, which counts as two ends; the
    // text after the last end is one more line even when empty, so "a" CR LF gives "a" and "", and
    // an empty file gives one empty line.
    const Case cases[] = {
        {{'a', 0x0D, 0x0A, 0x0D, 0x0A, 'b'}, {"a", "", "b"}},
        {{'a', 0x0A, 0x0D, 'b'}, {"a", "", "b"}}, // LF then CR is two line ends
        {{'a', 0x0D, 0x0A}, {"a", ""}},
        {{'a', 0x0D, 'b', 0x0A, 'c'}, {"a", "b", "c"}},
        {{'x'}, {"x"}},
        {{}, {""}},
        {{0xEF, 0xBB, 'A'}, {"\xEF\xBB" "A"}}, // not a full mark: ANSI from the first byte
        {{0xEF, 0xBB, 0xBF, 'h', 'i', 0x0A, 0xC3, 0xA9}, {"hi", "\xC3\xA9"}},
        {{0xFF, 0xFE, 'a', 0, 0x0D, 0, 0x0A, 0, 'b', 0}, {"a", "b"}},
        {{0xFE, 0xFF, 0, 'a', 0, 0x0A, 0, 0xE9}, {"a", "\xC3\xA9"}},
        {{0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, {"\xF0\x9F\x98\x80"}}, // surrogate pair
        {{0xFF, 0xFE}, {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dir.Lines(c.bytes), c.lines) << c.bytes.size();
    }
}

TEST(FileTextual, EncodingComesFromTheMark)
{
    TextFileDir dir;
    struct Case {
        Bytes bytes;
        i32 encoding;
        u32 length;
    };
    // GetLength counts units of the encoding with the mark included, while GetSize counts bytes:
    // ten UTF-16 bytes give 5, ten UTF-8 bytes give 10.
    const Case cases[] = {
        {{0xFF, 0xFE, 1, 0, 2, 0, 3, 0, 4, 0}, FileTextual::EncodingUtf16LE, 5},
        {{0xFE, 0xFF, 0, 1, 0, 2, 0, 3, 0, 4}, FileTextual::EncodingUtf16BE, 5},
        {{0xEF, 0xBB, 0xBF, 1, 2, 3, 4, 5, 6, 7}, FileTextual::EncodingUtf8, 10},
        {{'a', 'b', 'c'}, FileTextual::EncodingAnsi, 3},
        {{0xFF}, FileTextual::EncodingAnsi, 1},
    };
    for (const Case& c : cases) {
        // The encoding given to a reader is replaced by the file's.
        FileTextual text(dir.Make(c.bytes), 0, FileTextual::EncodingUtf8);
        EXPECT_EQ(text.GetEncoding(), c.encoding);
        EXPECT_EQ(text.GetLength(), c.length);
        EXPECT_EQ(text.GetSize(), c.bytes.size());
    }
}

TEST(FileTextual, WritersPutTheMarkAndTheText)
{
    TextFileDir dir;
    const auto letterAndLineEnd = [](FileTextual& t) {
        t.WriteString("A");
        t.WriteNewLine();
    };
    // WriteNewLine writes CR then LF in the encoding's unit width, and ANSI files get no mark.
    EXPECT_EQ(dir.Written(FileTextual::EncodingUtf16LE, letterAndLineEnd),
              (Bytes{0xFF, 0xFE, 0x41, 0, 0x0D, 0, 0x0A, 0}));
    EXPECT_EQ(dir.Written(FileTextual::EncodingUtf16BE, letterAndLineEnd),
              (Bytes{0xFE, 0xFF, 0, 0x41, 0, 0x0D, 0, 0x0A}));
    EXPECT_EQ(dir.Written(FileTextual::EncodingUtf8, [](FileTextual& t) { t.WriteWString(L"\u00E9"); }),
              (Bytes{0xEF, 0xBB, 0xBF, 0xC3, 0xA9}));
    EXPECT_EQ(dir.Written(FileTextual::EncodingAnsi, [](FileTextual& t) { t.WriteWString(L"A"); }), (Bytes{0x41}));
    EXPECT_EQ(dir.Written(FileTextual::EncodingAnsi, letterAndLineEnd), (Bytes{0x41, 0x0D, 0x0A}));
    // Characters outside the BMP: a surrogate pair in UTF-16, four bytes in UTF-8.
    EXPECT_EQ(dir.Written(FileTextual::EncodingUtf16LE, [](FileTextual& t) { t.WriteWString(L"\U0001F600"); }),
              (Bytes{0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(dir.Written(FileTextual::EncodingUtf8, [](FileTextual& t) { t.WriteString("\xF0\x9F\x98\x80"); }),
              (Bytes{0xEF, 0xBB, 0xBF, 0xF0, 0x9F, 0x98, 0x80}));
    // Text ends at its first zero character.
    EXPECT_EQ(dir.Written(FileTextual::EncodingAnsi, [](FileTextual& t) { t.WriteString(std::string("ab\0c", 4)); }),
              (Bytes{'a', 'b'}));
    EXPECT_EQ(dir.Written(FileTextual::EncodingUtf16LE, [](FileTextual& t) { t.WriteWString(std::wstring(L"a\0c", 3)); }),
              (Bytes{0xFF, 0xFE, 'a', 0}));
    // More than one buffer's worth.
    const std::string many(3000, 'm');
    const Bytes big = dir.Written(FileTextual::EncodingUtf16BE, [&](FileTextual& t) { t.WriteString(many); });
    // 3000 characters in UTF-16 take 6000 bytes after the two-byte mark; bytes 6000 and 6001 are
    // the last character, high byte first, so nothing was lost between buffers.
    ASSERT_EQ(big.size(), 2u + 6000u);
    EXPECT_EQ(big[6000], 0);
    EXPECT_EQ(big[6001], 'm');
}

TEST(FileTextual, WrittenTextReadsBack)
{
    TextFileDir dir;
    const std::wstring text = L"line one \u00E9\u4E2D\U0001F600";
    // Each of the four encoding values is written and read back as wide lines.
    for (i32 encoding : {0, 1, 2, 3}) {
        const Bytes bytes = dir.Written(encoding, [&](FileTextual& t) {
            t.WriteWString(text);
            t.WriteNewLine();
            for (int i = 0; i < 400; ++i) {
                t.WriteString("0123456789");
            }
        });
        FileTextual in(dir.Make(bytes), 0, 0);
        std::wstring line;
        ASSERT_TRUE(in.ReadLineW(line));
        EXPECT_EQ(line, text) << encoding;
        line.clear();
        ASSERT_TRUE(in.ReadLineW(line));
        // The 400 ten-character writes, with no line end between them, come back as one
        // 4000-character line.
        EXPECT_EQ(line.size(), 4000u);
        // The last line is returned with true without a line end; only the call after it gives
        // false.
        EXPECT_TRUE(in.IsEndOfFile());
        EXPECT_FALSE(in.ReadLineW(line));
    }
}

TEST(FileTextual, ReadAllJoinsLinesWithCrLf)
{
    TextFileDir dir;
    {
        FileTextual text(dir.Make({'a', 0x0A, 'b'}), 0, 0);
        std::string all = "old";
        // ReadAll replaces the string's content and joins lines with CR LF, so a final LF in the
        // file comes back as a trailing CR LF, and a file without one gets none.
        text.ReadAll(all);
        EXPECT_EQ(all, "a\r\nb");
    }
    {
        FileTextual text(dir.Make({0xFF, 0xFE, 'a', 0, 0x0A, 0, 'b', 0, 0x0A, 0}), 0, 0);
        std::wstring all = L"old";
        text.ReadAllW(all);
        EXPECT_EQ(all, L"a\r\nb\r\n");
    }
}

// Four-byte UTF-8 sequences are decoded into their character rather than four replacement units;
// bytes that cannot start a character still give U+FFFD each.
TEST(FileTextual, Utf8DecodingOfInvalidAndFourByteSequences)
{
    TextFileDir dir;
    struct Case {
        Bytes body;
        std::wstring line;
    };
    const Case cases[] = {
        {{0xF0, 0x9F, 0x98, 0x80}, L"\U0001F600"},
        {{0x80, 'a'}, L"\uFFFDa"},
        {{0xF8, 'a'}, L"\uFFFDa"},
        {{0xF0, 0x9F, 'a', 'b', 'c'}, L"\uFFFDc"},  // broken four-byte sequence: one U+FFFD for its bytes
        {{0xE4, 0xB8, 0xAD, 0xC3, 0xA9}, L"\u4E2D\u00E9"},
    };
    for (const Case& c : cases) {
        // The mark makes the reader decode UTF-8; without it the file would be read as ANSI.
        Bytes bytes = {0xEF, 0xBB, 0xBF};
        bytes.insert(bytes.end(), c.body.begin(), c.body.end());
        FileTextual text(dir.Make(bytes), 0, 0);
        std::wstring line;
        ASSERT_TRUE(text.ReadLineW(line));
        EXPECT_EQ(line, c.line);
    }
}

TEST(FileTextual, FullDiskIsReportedByClose)
{
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    FileTextual text(std::wstring(L"/dev/full"), 1, FileTextual::EncodingUtf8);
    text.WriteString("some text");
    // WriteString does not throw on /dev/full, and Close reports the failure as FileError; a
    // writer destroyed without Close lets the failure pass without throwing.
    EXPECT_THROW(text.Close(), FileError);
    EXPECT_NO_THROW({
        FileTextual unclosed(std::wstring(L"/dev/full"), 1, FileTextual::EncodingAnsi);
        unclosed.WriteString("lost");
    });
}

TEST(FileTextual, OverAnOpenBinaryFile)
{
    TextFileDir dir;
    // The FileTextual is built over a FileBinary opened on in.txt and takes its data and path from
    // it.
    FileTextual text(new FileBinary(dir.Make({'h', 'i'}), 0, 100), 0, 0);
    ASSERT_NE(text.GetData(), nullptr);
    EXPECT_EQ(text.GetData()[1], 'i');
    EXPECT_EQ(text.GetPath(), (dir.Path() / "in.txt").wstring());
    std::string line;
    EXPECT_TRUE(text.ReadLine(line));
    EXPECT_EQ(line, "hi");
}
