/*
 * Tests TextureInfoBox, which reads a texture table from "data\\textures.tsf" and answers
 * FindTexture with the image and alpha file names and the entry's size, bits, format and flag. A
 * name with no entry, or any lookup after the table is refused, returns null and falls back to
 * probing files on disk, giving the same names as ProbeTexture. Tables come from BuildTextureTable
 * and are then damaged byte by byte, each time checking that the box stays empty and an error is
 * logged. Each box is built after its tree's files are written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/render/TextureFileWriters.h"
#include "engine/render/TextureInfoBox.h"
#include "render/support/TempDataTree.h"

using namespace LumoraEngine;
using RenderTests::TempDataTree;

namespace {

// Fields are name, image extension, alpha suffix, width, height, bits, format and flag, as the
// lookup test reads them back; "data\\B" is listed after "data\\b", out of byte order.
std::vector<TextureTableRecord> SampleRecords()
{
    return {
        {"data\\a", ".dds", "", 256, 128, 32, 11, 7},
        {"data\\b", ".jpg", "_a.tga", 64, 32, 24, 1, 0},
        {"data\\B", ".png", "", 8, 8, 32, 3, 1},
        {"data\\z\\long_name", ".tga", "", 16, 16, 32, 3, 0},
    };
}

// Only error-level messages count, so a warning with the same text does not satisfy a case.
bool LoggedErrorContains(const std::wstring& text)
{
    MessageManager* log = MessageManager::Instance();
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        if (log->GetMessage(i).level == MessageManager::LevelError &&
            log->GetMessage(i).text.find(text) != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(TextureTableTest, TableEntriesGiveNamesAndInfo)
{
    TempDataTree tree("table_lookup");
    tree.WriteFile("data\\textures.tsf", BuildTextureTable(SampleRecords()));
    // Companions on disk are ignored for names the table holds.
    tree.WriteFile("data\\a_alpha.tga", {1});
    tree.WriteFile("data\\a.dds", {1});

    TextureInfoBox box;
    ASSERT_EQ(4u, box.GetEntryCount());

    std::string image;
    // Starts non-empty to show that FindTexture clears the alpha name for an entry with no alpha
    // suffix.
    std::string alpha = "stale";
    const TextureInfoEntry* a = box.FindTexture("data\\a", image, alpha);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ("data\\a.dds", image);
    EXPECT_EQ("", alpha);
    EXPECT_EQ(256, a->GetWidth());
    EXPECT_EQ(128, a->GetHeight());
    EXPECT_EQ(32, a->GetBits());
    EXPECT_EQ(11, a->GetFormat());
    EXPECT_EQ(7, a->GetFlag());

    const TextureInfoEntry* b = box.FindTexture("data\\b", image, alpha);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ("data\\b.jpg", image);
    // The alpha name is the entry's name plus its stored suffix "_a.tga", not a probed "_alpha"
    // file.
    EXPECT_EQ("data\\b_a.tga", alpha);

    // Upper case sorts first and is matched exactly.
    const TextureInfoEntry* upper = box.FindTexture("data\\B", image, alpha);
    ASSERT_NE(nullptr, upper);
    EXPECT_EQ("data\\B.png", image);
    ASSERT_NE(nullptr, box.FindTexture("data\\z\\long_name", image, alpha));

    // A name differing only in case is not in the table: probing finds nothing and gives ".bmp".
    EXPECT_EQ(nullptr, box.FindTexture("DATA\\a", image, alpha));
    EXPECT_EQ("DATA\\a.bmp", image);
    EXPECT_EQ("", alpha);
    // A bare folder prefix and a name sorting after the last entry both miss.
    EXPECT_EQ(nullptr, box.FindTexture("data\\", image, alpha));
    EXPECT_EQ(nullptr, box.FindTexture("data\\zz", image, alpha));
}

TEST(TextureTableTest, ProbingOrderForNamesWithoutEntry)
{
    TempDataTree tree("table_probe");
    // Each group isolates one probing rule: a .dds image beats .jpg and takes no companion, and a
    // .tga takes none even with a "_alpha" file beside it; .tga beats .png and .bmp; for
    // companions .tga beats .bmp and .jpg.
    for (const char* file : {"p\\j.jpg", "p\\j_alpha.bmp", "p\\k.jpg", "p\\k_alpha.tga", "p\\k_alpha.bmp",
                             "p\\k_alpha.jpg", "p\\d.dds", "p\\d.jpg", "p\\d_alpha.tga", "p\\t.tga",
                             "p\\t_alpha.tga", "p\\n.png", "p\\m.bmp", "p\\m_alpha.jpg", "p\\q.jpg",
                             "p\\tb.tga", "p\\tb.png", "p\\tb.bmp"}) {
        tree.WriteFile(file, {1});
    }
    // A directory carrying a .dds name, so the probe meets something that exists but is not a
    // regular file.
    std::filesystem::create_directories(tree.PathOf("p\\folder.dds"));

    const struct {
        const char* name;
        const char* image;
        const char* alpha;
    } cases[] = {
        {"p\\j", "p\\j.jpg", "p\\j_alpha.bmp"},
        {"p\\k", "p\\k.jpg", "p\\k_alpha.tga"},
        {"p\\d", "p\\d.dds", ""},
        {"p\\t", "p\\t.tga", ""},
        {"p\\n", "p\\n.png", ""},
        {"p\\m", "p\\m.bmp", "p\\m_alpha.jpg"},
        {"p\\q", "p\\q.jpg", ""},
        {"p\\tb", "p\\tb.tga", ""},
        {"p\\none", "p\\none.bmp", ""},
        {"p\\folder", "p\\folder.bmp", ""}, // a folder is not a file
    };
    TextureInfoBox empty; // no table in this tree
    EXPECT_EQ(0u, empty.GetEntryCount());
    for (const auto& c : cases) {
        std::string image;
        std::string alpha = "stale";
        EXPECT_EQ(nullptr, empty.FindTexture(c.name, image, alpha));
        EXPECT_EQ(c.image, image) << c.name;
        EXPECT_EQ(c.alpha, alpha) << c.name;
        std::string image2;
        std::string alpha2;
        // The static probe must agree with FindTexture's fallback, names and alpha alike.
        TextureInfoBox::ProbeTexture(c.name, image2, alpha2);
        EXPECT_EQ(image, image2);
        EXPECT_EQ(alpha, alpha2);
    }
}

TEST(TextureTableTest, UnsortedTableFindsOnlySomeNames)
{
    TempDataTree tree("table_unsorted");
    std::vector<TextureTableRecord> records = {
        {"c", ".tga", "", 1, 1, 32, 3, 0},
        {"a", ".tga", "", 1, 1, 32, 3, 0},
        {"b", ".tga", "", 1, 1, 32, 3, 0},
    };
    // Written with sorting off, so the lookup, which relies on order, finds some names and misses
    // others; bounds of more than none and fewer than all hold without fixing which.
    tree.WriteFile("data\\textures.tsf", BuildTextureTable(records, false));
    TextureInfoBox box;
    ASSERT_EQ(3u, box.GetEntryCount());
    u32 found = 0;
    for (const char* name : {"a", "b", "c"}) {
        std::string image;
        std::string alpha;
        if (box.FindTexture(name, image, alpha) != nullptr) {
            ++found;
        } else {
            // No files exist in this tree, so each miss falls back to the ".bmp" default.
            EXPECT_EQ(std::string(name) + ".bmp", image);
        }
    }
    EXPECT_GT(found, 0u);
    EXPECT_LT(found, 3u);
}

TEST(TextureTableTest, BrokenTablesAreLoggedAndLeaveTheBoxEmpty)
{
    const std::vector<u8> good = BuildTextureTable(SampleRecords());
    // Stores the buffer's length in its first four bytes, so the size field matches and only the
    // entries are short.
    auto setSize = [](std::vector<u8>& bytes) {
        const u32 size = static_cast<u32>(bytes.size());
        std::memcpy(bytes.data(), &size, 4);
    };
    std::vector<u8> magic = good;
    // Layout as these edits use it: size at byte 0, magic from byte 4, version at byte 9, entry
    // count as a u32 at byte 13, entries from byte 17.
    magic[4] = 'X';
    std::vector<u8> version = good;
    version[9] = 101;
    std::vector<u8> longer = good;
    // One trailing byte with the size field left as it was, so stored and actual sizes differ.
    longer.push_back(0);
    std::vector<u8> truncated = good; // last entry runs past the end
    truncated.resize(truncated.size() - 5);
    setSize(truncated);
    std::vector<u8> manyEntries = good;
    const u32 many = 0x7FFFFFFF;
    std::memcpy(&manyEntries[13], &many, 4);
    std::vector<u8> moreEntries = good; // one entry more than stored
    const u32 five = 5;
    std::memcpy(&moreEntries[13], &five, 4);
    std::vector<u8> unterminated = good; // first name's terminator overwritten
    // Byte 17 is the first entry's count byte and the next six bytes are "data\\a", so 17 + 1 + 6
    // is that name's terminator.
    unterminated[17 + 1 + 6] = 'x';
    std::vector<u8> zeroCount = good; // a count byte of 0
    zeroCount[17] = 0;
    // Ten bytes end inside the header, before the entry count.
    std::vector<u8> shortHeader(good.begin(), good.begin() + 10);

    const struct {
        const char* label;
        const std::vector<u8>* bytes;
        const wchar_t* message;
    } cases[] = {
        {"magic", &magic, L"Incorrect 'data\\textures.tsf' file format"},
        {"version", &version, L"Incorrect 'data\\textures.tsf' format version, current is 100"},
        {"longer", &longer, L"Incorrect 'data\\textures.tsf' file format"},
        {"truncated", &truncated, L"Incorrect 'data\\textures.tsf' file format"},
        {"many", &manyEntries, L"Incorrect 'data\\textures.tsf' file format"},
        {"more", &moreEntries, L"Incorrect 'data\\textures.tsf' file format"},
        {"unterminated", &unterminated, L"Incorrect 'data\\textures.tsf' file format"},
        {"zero count", &zeroCount, L"Incorrect 'data\\textures.tsf' file format"},
        {"short header", &shortHeader, L"textures.tsf"},
        {"missing", nullptr, L"textures.tsf"},
    };
    for (const auto& c : cases) {
        // A fresh tree per case, so the "missing" case has no table file at all.
        TempDataTree tree("table_broken");
        if (c.bytes != nullptr) {
            tree.WriteFile("data\\textures.tsf", *c.bytes);
        }
        // Gives the fallback probe something to find, showing that after a refusal lookups go to
        // disk.
        tree.WriteFile("data\\a.png", {1});
        MessageManager::Instance()->ClearMessages();
        TextureInfoBox box;
        EXPECT_EQ(0u, box.GetEntryCount()) << c.label;
        EXPECT_TRUE(LoggedErrorContains(c.message)) << c.label;
        std::string image;
        std::string alpha;
        EXPECT_EQ(nullptr, box.FindTexture("data\\a", image, alpha)) << c.label;
        EXPECT_EQ("data\\a.png", image) << c.label;
    }
}

TEST(TextureTableTest, EveryTruncatedTableIsRefusedCleanly)
{
    TempDataTree tree("table_cut");
    const std::vector<u8> good = BuildTextureTable(SampleRecords());
    // Lengths run from 17, where the entries begin, to one byte short of the whole table, and
    // every one must leave the box empty.
    for (size_t length = 17; length < good.size(); ++length) {
        std::vector<u8> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        const u32 size = static_cast<u32>(cut.size());
        std::memcpy(cut.data(), &size, 4); // consistent stored size: only the entries are short
        tree.WriteFile("data\\textures.tsf", cut);
        TextureInfoBox box;
        EXPECT_EQ(0u, box.GetEntryCount()) << length;
    }
}
