/*
 * Tests of CustomWallpaperBuilder against a fixture that writes a text table, saves an opaque
 * black 1024 x 768 PNG and makes a profile named Anna whose imp is Kip. Block makes the six-child
 * XML text block the builder reads, and can leave one child out. Builder hands it the current
 * picture path, the texts and the profile. Built runs Build, saves to out.bmp and loads that file
 * back. DrawnBounds then finds every non-black pixel, so the tests can measure where text landed,
 * how big it is and how it was tinted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/render/Image.h"
#include "game/play/extras/CustomWallpaperBuilder.h"
#include "game/session/Profile.h"
#include "game/support/HOListFixture.h"
#include "gametools/xml/XMLNode.h"

using namespace TheGame;
using namespace LumoraEngine;
using GameTools::XMLNode;

namespace {

constexpr u32 kPictureWidth = 1024;
constexpr u32 kPictureHeight = 768;

// Drawn pixels of a picture, in picture coordinates (x right, y down from the top row).
struct Bounds {
    // Start values that the first drawn pixel always replaces; while right stays -1 below left the
    // bounds count as empty.
    i32 left = 1 << 30;
    i32 top = 1 << 30;
    i32 right = -1;
    i32 bottom = -1;
    bool Empty() const { return right < left; }
    i32 Width() const { return right - left + 1; }
    i32 Height() const { return bottom - top + 1; }
};

Bounds DrawnBounds(const Image& picture)
{
    Bounds b;
    for (u32 row = 0; row < picture.GetHeight(); ++row) {
        for (u32 x = 0; x < picture.GetWidth(); ++x) {
            u8 r = 0, g = 0, bl = 0, a = 0;
            picture.GetPixelRGBA(x, row, r, g, bl, a);
            // Only the colour channels count. The picture starts opaque black, so any glyph shows
            // up as non-zero RGB.
            if (r != 0 || g != 0 || bl != 0) {
                // Rows are read as counted from the bottom, so row 0 becomes y = 767 in a 768-high
                // picture, and top and bottom end up measured from the top.
                const i32 y = static_cast<i32>(picture.GetHeight() - 1 - row);
                b.left = std::min(b.left, static_cast<i32>(x));
                b.right = std::max(b.right, static_cast<i32>(x));
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
        }
    }
    return b;
}

// A baked demo font, a text table, a black picture and a profile named Anna.
class CustomWallpaperTest : public GameTest::HOListFixture {
protected:
    void SetUp() override
    {
        HOListFixture::SetUp();
        LoadFonts();
        // Entries for each case: placeholders used twice, an imp placeholder, the same text
        // written out, an empty text, a text the demo font draws nothing of, one 150-letter word
        // and a long text that wraps.
        folder->Write("data/texts/wallpaper.xml",
                      "<texts><wallpaper><twice text='%PROFILE_NAME% and %PROFILE_NAME%'/>"
                      "<imp text='[%IMP_NAME%]'/><plain text='Anna and Anna'/><empty text=''/>"
                      "<missing text='\xe4\xb8\xad\xe6\x96\x87'/>"
                      "<word text='" + std::string(150, 'W') + "'/>"
                      "<long text='" + LongText() + "'/></wallpaper></texts>");
        texts->LoadTextFile("data\\texts\\wallpaper.xml");
        Image picture;
        picture.Create(kPictureWidth, kPictureHeight, 32, true);
        // Opaque black background, so DrawnBounds sees only what the builder drew.
        picture.Fill(Color(0.0f, 0.0f, 0.0f, 1.0f));
        picturePath = (folder->Path() / "wallpaper.png").wstring();
        ASSERT_TRUE(picture.SavePNG(picturePath));
        profile = std::make_unique<Profile>(Profile::ModeNew, L"Anna", folder->Wide(), false);
        // The value that %IMP_NAME% is replaced with in the "imp" entry.
        profile->SetImpName(L"Kip");
    }
    void TearDown() override
    {
        // The profile is released before the base teardown, so it goes before the folder it was
        // created in.
        profile.reset();
        HOListFixture::TearDown();
    }

    // "word0 " through "word29 " followed by "end". This is too wide for one line, so the text
    // wraps.
    static std::string LongText()
    {
        std::string text;
        for (int i = 0; i < 30; ++i) {
            text += "word" + std::to_string(i) + " ";
        }
        return text + "end";
    }

    // A text block element of the six children.
    static std::unique_ptr<XMLNode<char>> Block(const std::string& text, const std::string& colour = "1 1 1 1",
                                                const std::string& position = "512 400",
                                                const std::string& scale = "1", const char* skip = nullptr)
    {
        auto block = std::make_unique<XMLNode<char>>("id_0", nullptr);
        const std::pair<const char*, std::string> children[] = {
            {"text", "wallpaper/" + text}, {"font", "demo"}, {"color", colour},
            {"line_spacing", "1"},         {"position", position}, {"scale", scale},
        };
        // A non-null skip leaves out the child of that name. The text child gets the "wallpaper/"
        // section prefix that matches the table written in SetUp.
        for (const auto& [name, value] : children) {
            if (skip == nullptr || std::string(name) != skip) {
                block->AddChild(name, value.c_str());
            }
        }
        return block;
    }

    std::unique_ptr<CustomWallpaperBuilder> Builder(const XMLNode<char>& block)
    {
        // The builder is given picturePath as it stands at this call, so a test can change the
        // path before making it.
        return std::make_unique<CustomWallpaperBuilder>(picturePath, block, *texts, *profile);
    }

    // Builds the block and returns the picture it made.
    std::unique_ptr<Image> Built(const XMLNode<char>& block)
    {
        auto builder = Builder(block);
        // EXPECT rather than ASSERT: gtest's ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE(builder->Build());
        const std::wstring out = (folder->Path() / "out.bmp").wstring();
        EXPECT_TRUE(builder->Save(out));
        auto image = std::make_unique<Image>();
        // Reloading the saved BMP checks what Save wrote, not only the builder's in-memory canvas.
        EXPECT_TRUE(image->LoadWide(out));
        return image;
    }

    std::wstring picturePath;
    std::unique_ptr<Profile> profile;
};

TEST_F(CustomWallpaperTest, CropAndScaleMoveTheBlock)
{
    // Canvas content of a size, placed off-centre in the 1024 x 512 canvas; the configured position
    // is (512, 400).
    const struct {
        u32 width, height;
        const char* scale;
        u32 outWidth, outHeight;
        i32 x, y;
    } cases[] = {
        {301, 60, "0.5", 150, 30, 287, 355},
        {300, 61, "1", 300, 61, 362, 370},
        {300, 61, "0.9999", 300, 61, 362, 370},
        {300, 61, "0.0001", 300, 61, 362, 370},
        {0, 0, "0.5", 0, 0, 512, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " scale " + c.scale);
        auto block = Block("plain", "1 1 1 1", "512 400", c.scale);
        auto builder = Builder(*block);
        Image& canvas = builder->Canvas();
        // The test calls the steps directly instead of Build, so it creates the canvas itself.
        canvas.Create(CustomWallpaperBuilder::kCanvasWidth, CustomWallpaperBuilder::kCanvasHeight, 32, true);
        // A fully transparent fill, so cropping finds only the blitted content.
        canvas.Fill(Color(0.0f, 0.0f, 0.0f, 0.0f));
        Image content;
        content.Create(c.width, c.height, 32, true);
        content.Fill(Color(1.0f, 1.0f, 1.0f, 1.0f));
        // Zero-size content is not blitted, which leaves the canvas with nothing to crop to.
        if (c.width != 0) {
            canvas.AlphaBlit(17, 33, content);
        }
        // Cropping comes before scaling, because the scaled size and the shift are taken from the
        // cropped content.
        builder->CropToContent();
        builder->ScaleCanvas();
        EXPECT_EQ(builder->GetCanvas().GetWidth(), c.outWidth);
        EXPECT_EQ(builder->GetCanvas().GetHeight(), c.outHeight);
        EXPECT_EQ(builder->GetX(), c.x);
        EXPECT_EQ(builder->GetY(), c.y);
    }
}

TEST_F(CustomWallpaperTest, PlaceholdersAreReplacedEverywhere)
{
    const struct {
        const char* text;
        const wchar_t* expected;
    } cases[] = {
        {"twice", L"Anna and Anna"},
        {"imp", L"[Kip]"},
        {"plain", L"Anna and Anna"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto builder = Builder(*Block(c.text));
        // Build is what replaces the placeholders. The "plain" entry has none and must come
        // through unchanged.
        ASSERT_TRUE(builder->Build());
        EXPECT_EQ(builder->GetText(), c.expected);
    }
    // The replaced text draws exactly what the same text written out draws.
    auto twice = Built(*Block("twice"));
    auto plain = Built(*Block("plain"));
    ASSERT_EQ(twice->GetByteSize(), plain->GetByteSize());
    // The comparison is byte for byte, so a single differing pixel fails the test.
    EXPECT_EQ(std::memcmp(twice->GetData(), plain->GetData(), twice->GetByteSize()), 0);
}

TEST_F(CustomWallpaperTest, TextBlockIsCentredOnThePosition)
{
    auto picture = Built(*Block("plain", "1 1 1 1", "512 400"));
    const Bounds b = DrawnBounds(*picture);
    ASSERT_FALSE(b.Empty());
    // The centre of the drawn text must lie within one pixel of the configured position on each
    // axis.
    EXPECT_NEAR((b.left + b.right) / 2.0, 512.0, 1.0);
    EXPECT_NEAR((b.top + b.bottom) / 2.0, 400.0, 1.0);
    // Less than 40 high and more than 60 wide: one line of text.
    EXPECT_LT(b.Height(), 40);
    EXPECT_GT(b.Width(), 60);

    // Half the size, shifted left and up by the size it lost.
    auto half = Built(*Block("plain", "1 1 1 1", "512 400", "0.5"));
    const Bounds h = DrawnBounds(*half);
    EXPECT_NEAR(h.Width(), b.Width() / 2.0, 1.0);
    // Same rule as in CropAndScaleMoveTheBlock. For a full width of 101: 512 - 50 - 51/2 = 437.
    EXPECT_NEAR(h.left, 512 - b.Width() / 2 - (b.Width() - b.Width() / 2) / 2, 2.0);
}

TEST_F(CustomWallpaperTest, NothingToDrawLeavesThePictureUnchanged)
{
    for (const char* text : {"empty", "missing"}) {
        SCOPED_TRACE(text);
        auto picture = Built(*Block(text));
        // Nothing drawn and the original size kept: the picture must come through as it was
        // loaded.
        EXPECT_TRUE(DrawnBounds(*picture).Empty());
        EXPECT_EQ(picture->GetWidth(), kPictureWidth);
        EXPECT_EQ(picture->GetHeight(), kPictureHeight);
    }
}

TEST_F(CustomWallpaperTest, ColourTintsTheGlyphs)
{
    auto white = Built(*Block("plain", "1 1 1 1"));
    auto red = Built(*Block("plain", "1 0 0 1"));
    auto faint = Built(*Block("plain", "1 1 1 0.5"));
    u32 redPixels = 0;
    for (u32 y = 0; y < kPictureHeight; ++y) {
        for (u32 x = 0; x < kPictureWidth; ++x) {
            u8 wr = 0, wg = 0, wb = 0, wa = 0, rr = 0, rg = 0, rb = 0, ra = 0, fr = 0, fg = 0, fb = 0, fa = 0;
            white->GetPixelRGBA(x, y, wr, wg, wb, wa);
            red->GetPixelRGBA(x, y, rr, rg, rb, ra);
            faint->GetPixelRGBA(x, y, fr, fg, fb, fa);
            // Tinted red, the green and blue channels must stay zero, and red must match the white
            // rendering pixel for pixel.
            ASSERT_EQ(rg, 0);
            ASSERT_EQ(rb, 0);
            ASSERT_EQ(rr, wr);
            // Half the coverage over black: half the brightness (the truncations lose a step).
            ASSERT_NEAR(fr, wr / 2.0, 1.5);
            redPixels += rr == 255 ? 1 : 0;
        }
    }
    // More than 50 fully red pixels shows the text was actually drawn and not just left black.
    EXPECT_GT(redPixels, 50u);
}

TEST_F(CustomWallpaperTest, LongTextWrapsCentred)
{
    auto picture = Built(*Block("long", "1 1 1 1", "512 300"));
    const Bounds b = DrawnBounds(*picture);
    ASSERT_FALSE(b.Empty());
    EXPECT_GT(b.Height(), 30); // more than one line
    EXPECT_LE(b.Width(), 1024);
    EXPECT_NEAR((b.left + b.right) / 2.0, 512.0, 1.0);

    // The last line is shorter than the first and centred under it.
    Bounds last;
    // Scans the bottom eleven rows of the text, where only the last line lies, for lit columns.
    for (u32 x = 0; x < kPictureWidth; ++x) {
        for (i32 y = b.bottom - 10; y <= b.bottom; ++y) {
            u8 r = 0, g = 0, bl = 0, a = 0;
            // Maps y back to a stored row the same way DrawnBounds does, so y = bottom reads the
            // lowest drawn row.
            picture->GetPixelRGBA(x, kPictureHeight - 1 - static_cast<u32>(y), r, g, bl, a);
            if (r != 0) {
                last.left = std::min(last.left, static_cast<i32>(x));
                last.right = std::max(last.right, static_cast<i32>(x));
            }
        }
    }
    ASSERT_FALSE(last.Empty());
    EXPECT_LT(last.Width(), b.Width());
    // 8 pixels of slack, since a short line's glyph edges can shift its centre.
    EXPECT_NEAR((last.left + last.right) / 2.0, 512.0, 8.0);
}

TEST_F(CustomWallpaperTest, WordWiderThanTheCanvasIsCutAtItsLeftEdge)
{
    // One unbreakable word, centred: its first glyphs lie wholly left of the canvas.
    auto block = Block("word", "1 1 1 1", "512 300");
    // The 150 W's have nowhere to break, so the single line is wider than the canvas.
    auto builder = Builder(*block);
    ASSERT_TRUE(builder->Build());
    // Cropped to what was drawn: from the canvas's left edge to its right edge.
    EXPECT_EQ(builder->GetCanvas().GetWidth(), CustomWallpaperBuilder::kCanvasWidth);
}

TEST_F(CustomWallpaperTest, UnreadablePictureBuildsAndSavesNothing)
{
    picturePath = (folder->Path() / "nowhere.png").wstring();
    auto builder = Builder(*Block("plain"));
    EXPECT_FALSE(builder->Build());
    // The log is cleared after Build, so exactly one message must come from Save.
    MessageManager::Instance()->ClearMessages();
    const std::filesystem::path out = folder->Path() / "out.bmp";
    EXPECT_FALSE(builder->Save(out.wstring()));
    // Save must create no file at all, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(out));
    MessageManager* log = MessageManager::Instance();
    ASSERT_EQ(log->GetMessageCount(), 1u);
    EXPECT_NE(log->GetMessage(0).text.find(L"Custom Wallpaper not builded"), std::wstring::npos);
    EXPECT_EQ(log->GetMessage(0).level, MessageManager::LevelError);
}

TEST_F(CustomWallpaperTest, BlockMissingAChildIsRefused)
{
    for (const char* child : {"text", "font", "color", "line_spacing", "position", "scale"}) {
        SCOPED_TRACE(child);
        auto block = Block("plain", "1 1 1 1", "512 400", "1", child);
        // The exception comes from the builder's constructor, before Build is ever called.
        EXPECT_THROW(Builder(*block), FileError);
    }
}

} // namespace
