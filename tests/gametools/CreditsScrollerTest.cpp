#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/files/FileManager.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontFileWriter.h"
#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/render/ShaderDescriptor.h"
#include "gametools/CreditsScroller.h"
#include "gui/support/GUIFixture.h"
#include "guitools/GUITextTool.h"
#include "render/support/TempDataTree.h"

using namespace LumoraEngine;
using GameTools::CreditsScroller;
using GameTools::CreditsScrollerSettings;

namespace {

u32 g_ticks = 0;
u32 FakeTicks(bool) { return g_ticks; }

class Credits : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        SetTickSource(FakeTicks);
        TimerManager::Instance(new TimerManager());
        FontFileContents contents;
        for (wchar_t c : std::wstring(L"abcdefghijklmnopqrstuvwxyz")) {
            FontFileGlyph glyph;
            glyph.code = static_cast<u16>(c);
            glyph.du = glyph.dv = 0.25f;
            glyph.advanceFactor = 0.5f;
            contents.glyphs.push_back(glyph);
        }
        tree.WriteFile("data\\fonts\\t\\font.fnt", BuildFontFile(contents));
        ShaderDescriptor material;
        material.SetAlphaBlend();
        gui->GetFontManager()->AddFont("t", "data\\fonts\\t\\font.fnt", material, false)->SetSize(10.0f);
        settings.speed = 100.0f;
        settings.fadeInHeight = 100.0f;
        settings.fullHeight = 200.0f;
        settings.fadeOutHeight = 100.0f;
        settings.lineSpacing = 5.0f;
        settings.titleSpacing = 10.0f;
        settings.blockGap = 20.0f;
        settings.titleFont = "t";
        settings.textFont = "t";
    }
    void TearDown() override
    {
        SetTickSource(nullptr);
        GUIFixture::TearDown();
    }

    // The texts go into "data\texts\texts.xml", one element chain per id; Texts() loads the table.
    void Text(const std::string& id, const std::wstring& text)
    {
        std::string open;
        std::string close;
        std::string name;
        const std::string path = "credits/" + id;
        size_t start = 0;
        for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
            name = path.substr(start, slash - start);
            open += "<" + name + ">";
            close = "</" + name + ">" + close;
            start = slash + 1;
        }
        xml += open + "<" + path.substr(start) + " text='" + WideToString(text) + "'/>" + close;
    }
    GUITools::GUITextTool* Texts()
    {
        const std::string file = "<texts language='english'><input_letters letters='a'/>" + xml + "</texts>";
        tree.WriteFile("data\\texts\\texts.xml", std::vector<u8>(file.begin(), file.end()));
        FileManager::Instance(new FileManager(tree.Root().wstring(), L"", false));
        table = std::make_unique<GUITools::GUITextTool>();
        return table.get();
    }

    // One frame of 100 ms: everything rises by speed / 10.
    void Frame(CreditsScroller& credits)
    {
        g_ticks += 100;
        TimerManager::Instance()->Update();
        credits.Update();
    }

    static std::vector<std::wstring> Shown(const CreditsScroller& credits)
    {
        std::vector<std::wstring> shown;
        for (const GUITextLabel* line : credits.GetLines()) {
            shown.push_back(line->GetText());
        }
        return shown;
    }

    RenderTests::TempDataTree tree{"credits"};
    std::string xml;
    std::unique_ptr<GUITools::GUITextTool> table;
    CreditsScrollerSettings settings;
};

} // namespace

TEST_F(Credits, LinesInOrderWithTheirSpacingAndAlpha)
{
    Text("block_00/title", L"Team");
    Text("block_00/text_00", L"ann");
    Text("block_00/text_01", L"bob");
    Text("block_01/text_00", L"cy");
    CreditsScroller credits(settings, Texts(), Vector2(10.0f, 20.0f), nullptr);
    EXPECT_EQ(credits.GetContainer()->GetPosition().y, 20.0f);
    ASSERT_EQ(Shown(credits), (std::vector<std::wstring>{L"Team"}));
    EXPECT_EQ(credits.GetLines()[0]->GetAlpha(), 0.0f);

    // Each next line comes once the newest has risen by its threshold: title spacing + 50 (60), line
    // spacing + 40 (45), then block gap + line spacing + 40 (65) after the block's last line; the
    // distance grows by 10 a frame. A line added in a frame rises in that frame too.
    std::vector<int> added;
    for (int frame = 1; frame <= 20; ++frame) {
        const size_t before = credits.GetLines().size();
        Frame(credits);
        if (credits.GetLines().size() > before) {
            added.push_back(frame);
        }
        if (frame == 5) {
            EXPECT_FLOAT_EQ(credits.GetLines()[0]->GetAlpha(), 0.5f); // y 50 of a fade-in of 100
        }
    }
    EXPECT_EQ(added, (std::vector<int>{6, 11, 18}));
    EXPECT_EQ(Shown(credits), (std::vector<std::wstring>{L"Team", L"ann", L"bob", L"cy"}));
    const auto y = [&](size_t i) { return credits.GetLines()[i]->GetPosition().y; };
    EXPECT_NEAR(y(0) - y(1), 50.0f, 1e-3f);
    EXPECT_NEAR(y(1) - y(2), 50.0f, 1e-3f);
    EXPECT_NEAR(y(2) - y(3), 70.0f, 1e-3f);
    EXPECT_FLOAT_EQ(credits.GetLines()[0]->GetAlpha(), 1.0f);
    for (int frame = 21; frame <= 35; ++frame) {
        Frame(credits);
    }
    EXPECT_NEAR(y(0), 350.0f, 1e-3f);
    EXPECT_NEAR(credits.GetLines()[0]->GetAlpha(), 0.5f, 1e-4f); // halfway through the fade-out

    // Each line leaves above the band; then, without loop and end title, the credits finish.
    for (int frame = 36; frame <= 80 && !credits.IsFinished(); ++frame) {
        Frame(credits);
    }
    EXPECT_TRUE(credits.IsFinished());
    EXPECT_TRUE(credits.GetLines().empty());
}

TEST_F(Credits, ImageFadesInAheadAndIdsHaveTwoDigits)
{
    Text("block_00/image", L"studio.png");
    Text("block_01/text_00", L"first");
    for (int b = 2; b <= 7; ++b) {
        Text("block_0" + std::to_string(b) + "/text_00", L"x");
    }
    Text("block_07/text_01", L"one");
    Text("block_07/text_02", L"two");
    Text("block_07/text_03", L"three");
    Text("block_07/text_05", L"never"); // lines run from 00 without gaps
    Text("block_7/text_04", L"never");
    CreditsScroller credits(settings, Texts(), Vector2(0.0f, 0.0f), nullptr);
    ASSERT_EQ(credits.GetImages().size(), 1u);
    EXPECT_TRUE(credits.GetLines().empty()); // the next block's line waits one block gap
    const GUIWindow* image = credits.GetImages()[0];
    EXPECT_EQ(image->GetPosition().x, -128.0f);
    EXPECT_EQ(image->GetPosition().y, -50.0f);
    EXPECT_EQ(image->GetAlpha(), 0.0f);
    // The lines in the order they come (a new line is still near the bottom). A line once seen is
    // marked: a new one may lie where a gone one did.
    constexpr i32 kSeen = 4242;
    std::vector<std::wstring> seen;
    const auto frame = [&] {
        Frame(credits);
        GUITextLabel* newest = credits.GetLines().empty() ? nullptr : credits.GetLines().back();
        if (newest != nullptr && newest->GetClickPriority() != kSeen && newest->GetPosition().y < 15.0f) {
            seen.push_back(newest->GetText());
            newest->SetClickPriority(kSeen);
        }
    };
    for (int i = 1; i <= 10; ++i) {
        frame();
    }
    // At y 50 a line has alpha 0.5; the image is 25 units ahead.
    EXPECT_FLOAT_EQ(image->GetPosition().y, 50.0f);
    EXPECT_FLOAT_EQ(image->GetAlpha(), 0.75f);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], L"first");
    for (int i = 11; i <= 300 && !credits.IsFinished(); ++i) {
        frame();
    }
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"first", L"x", L"x", L"x", L"x", L"x", L"x", L"one", L"two", L"three"}));
    EXPECT_TRUE(credits.IsFinished());
    EXPECT_TRUE(credits.GetImages().empty());
}

TEST_F(Credits, OneLineLeavesPerFrame)
{
    settings.lineSpacing = -40.0f; // threshold 0: the whole block comes at once
    settings.blockGap = 0.0f;
    for (int i = 0; i < 3; ++i) {
        Text("block_00/text_0" + std::to_string(i), L"line");
    }
    settings.speed = 2000.0f; // 200 units a frame
    CreditsScroller credits(settings, Texts(), Vector2(0.0f, 0.0f), nullptr);
    std::vector<size_t> counts;
    for (int frame = 0; frame < 5; ++frame) {
        Frame(credits);
        counts.push_back(credits.GetLines().size());
    }
    // All three pass the top of the band (400) in the third frame; one leaves per frame.
    EXPECT_EQ(counts, (std::vector<size_t>{3, 3, 2, 1, 0}));
    EXPECT_TRUE(credits.IsFinished());
}

TEST_F(Credits, LoopAndEndTitle)
{
    Text("block_00/text_00", L"only");
    Text("block_end/title", L"The End");
    {
        settings.loop = true;
        CreditsScroller credits(settings, Texts(), Vector2(0.0f, 0.0f), nullptr);
        // A restart puts the first line back at the bottom of the band, where a rising line never is.
        int restarts = 0;
        f32 before = 0.0f;
        for (int frame = 0; frame < 200; ++frame) {
            Frame(credits);
            const f32 y = credits.GetLines().empty() ? -1.0f : credits.GetLines()[0]->GetPosition().y;
            if (y == 0.0f && before != 0.0f) {
                ++restarts;
            }
            before = y;
        }
        EXPECT_GE(restarts, 2);
        EXPECT_FALSE(credits.IsFinished());
    }
    {
        settings.loop = false;
        settings.showEndTitle = true;
        CreditsScroller credits(settings, Texts(), Vector2(0.0f, 0.0f), nullptr);
        for (int frame = 0; frame < 300; ++frame) {
            Frame(credits);
        }
        ASSERT_EQ(credits.GetLines().size(), 1u);
        const GUITextLabel* title = credits.GetLines()[0];
        EXPECT_EQ(title->GetText(), L"The End");
        EXPECT_GT(title->GetPosition().y, 230.0f); // held at fade-in + 0.65 x full height
        EXPECT_LE(title->GetPosition().y, 240.0f);
        EXPECT_EQ(title->GetSize().y, 60.0f);
        EXPECT_FALSE(credits.IsFinished());
    }
}

TEST_F(Credits, EmptyTableFinishes)
{
    CreditsScroller credits(settings, Texts(), Vector2(0.0f, 0.0f), nullptr);
    EXPECT_TRUE(credits.GetLines().empty());
    Frame(credits);
    EXPECT_TRUE(credits.IsFinished());
}
