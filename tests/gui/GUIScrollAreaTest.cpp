#include <gtest/gtest.h>

#include "engine/core/MessageManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontFileWriter.h"
#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelClipper.h"
#include "engine/render/CameraManager.h"
#include "engine/render/ModelManager.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "engine/render/ShaderDescriptor.h"
#include "gui/support/GUIFixture.h"
#include "render/support/TempDataTree.h"

using namespace LumoraEngine;

namespace {

class GUIScrollAreaTest : public GUITest::GUIFixture {
protected:
    // A 200 x 100 area at (100, 100) with a content window of the given size and, when asked, a
    // vertical set: 20 x 20 thumb and buttons.
    void Make(const Vector2& contentSize, bool verticalSet = true)
    {
        area = gui->CreateScrollArea(Vector2(100, 100), Vector2(200, 100), nullptr, nullptr, nullptr);
        content = Quad(Vector2(0, 0), contentSize, area);
        if (verticalSet) {
            thumb = Quad(Vector2(0, 0), Vector2(20, 20));
            down = gui->CreateButton(Vector2(0, 0), Vector2(20, 20), nullptr, nullptr, nullptr);
            up = gui->CreateButton(Vector2(0, 0), Vector2(20, 20), nullptr, nullptr, nullptr);
            area->SetVerticalScrollButtons(thumb, down, up, nullptr);
        }
        area->SetContent(content);
    }

    // One GUI frame as the manager runs it: the windows and buttons, then the area.
    void Frame(u32 milliseconds, const Vector2& cursor = Vector2(-1, -1), bool mouseDown = false,
               bool mousePressed = false)
    {
        StepFrame(milliseconds);
        for (GUIWindow* w : {thumb, static_cast<GUIWindow*>(down), static_cast<GUIWindow*>(up)}) {
            if (w != nullptr) {
                w->Update(cursor, mouseDown, mousePressed);
            }
        }
        area->Update(cursor, mouseDown, mousePressed);
    }

    void Click(GUIButton* button)
    {
        const Vector2 on = button->GetAbsolutePosition() + Vector2(5, 5);
        Frame(17, on, false, true); // pressed and released in one frame: a click
    }

    GUIScrollArea* area = nullptr;
    GUIWindow* content = nullptr;
    GUIWindow* thumb = nullptr;
    GUIButton* down = nullptr;
    GUIButton* up = nullptr;
};

TEST_F(GUIScrollAreaTest, PageButtonsMoveTheTargetWithinTheRange)
{
    Make(Vector2(200, 300));
    EXPECT_TRUE(area->IsVerticalShown());
    EXPECT_FALSE(area->IsHorizontalShown());
    EXPECT_FLOAT_EQ(area->GetVerticalUpper(), 0.0f);
    EXPECT_FLOAT_EQ(area->GetVerticalLower(), -200.0f);
    EXPECT_FLOAT_EQ(area->GetCurrentOffset().y, -200.0f);
    // Buttons placed on the right edge, at the bottom and the top.
    EXPECT_FLOAT_EQ(down->GetPosition().x, 180.0f);
    EXPECT_FLOAT_EQ(down->GetPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(up->GetPosition().y, 80.0f);
    EXPECT_EQ(down->GetParent(), area);
    EXPECT_EQ(down->GetLayer(), 100);

    for (f32 expected : {-100.0f, 0.0f, 0.0f}) {
        Click(down);
        EXPECT_FLOAT_EQ(area->GetTargetOffset().y, expected);
    }
    Click(up);
    EXPECT_FLOAT_EQ(area->GetTargetOffset().y, -100.0f);
}

TEST_F(GUIScrollAreaTest, ContentGlidesAtSixHundredUnitsPerSecond)
{
    struct Case {
        u32 frameMs;
        f32 firstStep;
    } cases[] = {
        {17, 10.0f}, // about 60 frames per second: whole units, 600 x 0.017 = 10.2 -> 10
        {1, 0.6f}, // 1000 frames per second: whole units would give 0; the exact step instead
    };
    for (const Case& c : cases) {
        Make(Vector2(200, 300));
        Click(down); // target -100
        const f32 before = area->GetCurrentOffset().y;
        Frame(c.frameMs);
        EXPECT_NEAR(area->GetCurrentOffset().y - before, c.firstStep, 0.01f) << c.frameMs << " ms";
        // It always arrives, never past the target, and the content follows.
        for (int i = 0; i < 2000 && area->GetCurrentOffset().y != area->GetTargetOffset().y; ++i) {
            Frame(c.frameMs);
            EXPECT_LE(area->GetCurrentOffset().y, -100.0f);
        }
        EXPECT_FLOAT_EQ(area->GetCurrentOffset().y, -100.0f);
        EXPECT_FLOAT_EQ(content->GetPosition().y, -100.0f);
        gui->DestroyScrollArea(area);
    }
}

TEST_F(GUIScrollAreaTest, ThumbDragAndPlacement)
{
    Make(Vector2(200, 300));
    Frame(17);
    // Offset -200 (the top in view): the thumb at the top of its track, below the up button.
    EXPECT_FLOAT_EQ(thumb->GetPosition().x, 180.0f);
    EXPECT_FLOAT_EQ(thumb->GetPosition().y, 60.0f);

    // Held at its lowest point (lo = 10 + 20 above the area's bottom): the content's lower part.
    // The thumb follows while the cursor stays on it, in steps smaller than the thumb.
    const Vector2 onThumb = thumb->GetAbsolutePosition() + Vector2(10, 10);
    Frame(17, onThumb, true, true);
    for (f32 y = onThumb.y; y >= 100 + 20; y -= 5) {
        Frame(17, Vector2(onThumb.x, y), true, false);
    }
    EXPECT_FLOAT_EQ(area->GetCurrentOffset().y, 0.0f);
    EXPECT_FLOAT_EQ(area->GetTargetOffset().y, 0.0f);
    EXPECT_FLOAT_EQ(thumb->GetPosition().y, 20.0f);
    // Halfway up the track (lo 30 .. hi 70): halfway through the range.
    for (f32 y = 100 + 30; y <= 100 + 50; y += 5) {
        Frame(17, Vector2(onThumb.x, y), true, false);
    }
    EXPECT_FLOAT_EQ(area->GetCurrentOffset().y, -100.0f);
    // Released: the view stays.
    Frame(17, Vector2(onThumb.x, 150), false, false);
    EXPECT_FLOAT_EQ(area->GetCurrentOffset().y, -100.0f);
}

TEST_F(GUIScrollAreaTest, SmallContentMissingSetsAndNonButtons)
{
    // Smaller than the area: no set, the content's top-left at the area's top-left.
    Make(Vector2(150, 60));
    EXPECT_FALSE(area->IsVerticalShown());
    EXPECT_FLOAT_EQ(area->GetCurrentOffset().y, 40.0f);
    EXPECT_FLOAT_EQ(thumb->GetAlpha(), 0.0f);
    EXPECT_FALSE(down->IsEnabled());

    // Larger both ways without any set: both errors, the ranges still computed.
    MessageManager::Instance()->ClearMessages();
    GUIScrollArea* bare = gui->CreateScrollArea(Vector2(0, 0), Vector2(200, 100), nullptr, nullptr, nullptr);
    bare->SetContent(Quad(Vector2(0, 0), Vector2(400, 300), bare));
    const std::vector<std::wstring> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find(L"GUIScrollArea: cannot add horizontal scroll - no buttons set"), std::wstring::npos);
    EXPECT_NE(errors[1].find(L"GUIScrollArea: cannot add vertical scroll - no buttons set"), std::wstring::npos);
    EXPECT_FALSE(bare->IsVerticalShown());
    EXPECT_FLOAT_EQ(bare->GetHorizontalLower(), -200.0f);
    EXPECT_FLOAT_EQ(bare->GetVerticalLower(), -200.0f);

    // A content size without a content window: margin 0.
    bare->SetContent(nullptr);
    GUIScrollArea* sized = gui->CreateScrollArea(Vector2(0, 0), Vector2(200, 100), nullptr, nullptr, nullptr);
    sized->SetContentSize(Vector2(100, 300));
    EXPECT_FLOAT_EQ(sized->GetContentMargin().y, 0.0f);
    EXPECT_FLOAT_EQ(sized->GetVerticalLower(), -200.0f);

    // Plain windows in the page buttons' places show the set but never click.
    GUIScrollArea* plain = gui->CreateScrollArea(Vector2(0, 0), Vector2(200, 100), nullptr, nullptr, nullptr);
    GUIWindow* fakeDown = Quad(Vector2(0, 0), Vector2(20, 20));
    plain->SetVerticalScrollButtons(Quad(Vector2(0, 0), Vector2(20, 20)), fakeDown, Quad(Vector2(0, 0), Vector2(20, 20)),
                                    nullptr);
    plain->SetContent(Quad(Vector2(0, 0), Vector2(200, 300), plain));
    EXPECT_TRUE(plain->IsVerticalShown());
    StepFrame(17);
    fakeDown->Update(Vector2(185, 5), false, true);
    plain->Update(Vector2(185, 5), false, true);
    EXPECT_FLOAT_EQ(plain->GetTargetOffset().y, -200.0f);
}

TEST_F(GUIScrollAreaTest, ClipRegionIsHandedDownAndTakenBackAtDestruction)
{
    Make(Vector2(200, 300));
    GUIWindow* item = Quad(Vector2(10, 10), Vector2(20, 20), content);
    ModelClipper* clip = area->GetOwnClipper();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(item->GetClipper(), clip);
    EXPECT_EQ(item->GetModel()->GetClipper(), clip);
    EXPECT_FLOAT_EQ(clip->GetClipRegion().GetWorldMin().x, 100.0f);
    EXPECT_FLOAT_EQ(clip->GetClipRegion().GetWorldMax().y, 200.0f);
    // Moving the area moves its region; content moves inside it do not.
    area->SetPosition(Vector2(150, 100));
    EXPECT_FLOAT_EQ(clip->GetClipRegion().GetWorldMin().x, 150.0f);

    // The area goes while its children live on: they let go of the region first.
    gui->DestroyScrollArea(area);
    EXPECT_EQ(item->GetClipper(), nullptr);
    EXPECT_EQ(item->GetModel()->GetClipper(), nullptr);
    EXPECT_EQ(content->GetParent(), nullptr);
    item->Update(Vector2(15, 15), false, false);
    ASSERT_TRUE(item->PrepareRender());
    ModelManager::Instance()->Update();
}

TEST_F(GUIScrollAreaTest, HorizontalThumbWithAnEmptyRangeStaysAtTheLeft)
{
    area = gui->CreateScrollArea(Vector2(0, 0), Vector2(200, 100), nullptr, nullptr, nullptr);
    content = Quad(Vector2(0, 0), Vector2(200, 50), area);
    GUIWindow* hThumb = Quad(Vector2(0, 0), Vector2(20, 20));
    GUIButton* right = gui->CreateButton(Vector2(0, 0), Vector2(20, 20), nullptr, nullptr, nullptr);
    GUIButton* left = gui->CreateButton(Vector2(0, 0), Vector2(20, 20), nullptr, nullptr, nullptr);
    area->SetHorizontalScrollButtons(hThumb, right, left, nullptr);
    area->SetContent(content);
    // The data says the content is wider than its window: the range is empty.
    area->SetContentSize(Vector2(300, 50));
    EXPECT_TRUE(area->IsHorizontalShown());
    EXPECT_FLOAT_EQ(area->GetHorizontalLower(), 0.0f);
    StepFrame(17);
    area->Update(Vector2(-1, -1), false, false);
    EXPECT_FLOAT_EQ(hThumb->GetPosition().x, 20.0f);
    EXPECT_FLOAT_EQ(right->GetPosition().x, 180.0f);
}

TEST_F(GUIScrollAreaTest, TheManagerGoesWithLabelsInsideAnArea)
{
    // A label with a font, clipped by an area, when the whole GUI goes: the area lets go of its region
    // while the label's font still lives.
    RenderTests::TempDataTree tree("gui_scroll_font");
    FontFileContents contents;
    contents.version = 203;
    FontFileGlyph glyph;
    glyph.code = 'a';
    glyph.du = glyph.dv = 0.25f;
    glyph.advanceFactor = 0.5f;
    contents.glyphs.push_back(glyph);
    tree.WriteFile("data\\fonts\\f\\font.fnt", BuildFontFile(contents));
    ShaderDescriptor material;
    ASSERT_NE(gui->GetFontManager()->AddFont("f", "data\\fonts\\f\\font.fnt", material, false), nullptr);

    Make(Vector2(200, 300));
    GUITextLabel* label = gui->CreateTextLabel(Vector2(0, 0), Vector2(100, 20), nullptr, nullptr, content);
    label->SetFont("f");
    label->SetText(L"aaa");
    Frame(17);
    gui->Render();
    EXPECT_EQ(label->GetClipper(), area->GetOwnClipper());
    GUIManager::Instance(new GUIManager());
    gui = GUIManager::Instance();
}

TEST_F(GUIScrollAreaTest, ContentIsDrawnOnlyInsideTheArea)
{
    // The 800 x 600 window shows GUI (x, y) at pixel (x, 599 - y). The content (200 x 300) starts with
    // its top at the area's top, so its lower 200 units hang below the area, cut off.
    Make(Vector2(200, 300), false);
    content->SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    rs->SetClearColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
    D3D8Test::Image frame;
    for (int i = 0; i < 2; ++i) {
        Frame(17);
        gui->Render();
        CameraManager::Instance()->Update();
        ModelManager::Instance()->Update();
        ModelManager::Instance()->Render();
        ModelManager::Instance()->Present();
    }
    frame = D3D8Test::ReadPresentedFrame(rs->GetDevice());
    ASSERT_EQ(frame.width, 800u);
    const std::uint32_t red = 0xFFFF0000u;
    const std::uint32_t blue = 0xFF0000FFu;
    struct Probe {
        f32 x, y;
        std::uint32_t colour;
    } probes[] = {{150, 150, red}, {290, 110, red}, {150, 50, blue}, {150, 95, blue}, {350, 150, blue}};
    for (const Probe& p : probes) {
        EXPECT_EQ(frame.At(static_cast<UINT>(p.x), static_cast<UINT>(599 - p.y)), p.colour) << p.x << ", " << p.y;
    }
}

} // namespace
