/*
 * Tests how the GUI manager creates, groups, renders and destroys text labels. The fixture writes
 * a font file with two glyphs into a temporary data tree and registers it as font "t" at size 10.
 * The tests build labels, sometimes under quad windows, and render them. They then check
 * line-break defaults, group membership, page model placement, and teardown when the render
 * managers or the GUI manager itself are replaced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontFileWriter.h"
#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabelGroupManager.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "gui/support/GUIFixture.h"
#include "render/support/TempDataTree.h"

using namespace LumoraEngine;

namespace {

class GUIManagerLabelTest : public GUITest::GUIFixture {
protected:
    // Runs the base setup first so that the manager exists, then writes the font file before
    // AddFont loads it from that path.
    void SetUp() override
    {
        GUIFixture::SetUp();
        FontFileContents contents;
        // One glyph each for 'a' and 'b', every label text in these tests uses only these two
        // letters.
        for (wchar_t c : std::wstring(L"ab")) {
            FontFileGlyph glyph;
            glyph.code = static_cast<u16>(c);
            glyph.du = glyph.dv = 0.25f;
            glyph.advanceFactor = 0.5f;
            glyph.advanceUnits = 5;
            contents.glyphs.push_back(glyph);
        }
        tree.WriteFile("data\\fonts\\t\\font.fnt", BuildFontFile(contents));
        AddFont();
    }

    // The font "t" in the GUI manager's registry.
    void AddFont()
    {
        ShaderDescriptor material;
        material.AddTexture("data\\fonts\\t\\font", false, true);
        material.SetAlphaBlend();
        // The manager's AddFont result is used without a null check, so the font file must already
        // be written and readable.
        gui->GetFontManager()->AddFont("t", "data\\fonts\\t\\font.fnt", material, false)->SetSize(10.0f);
    }

    // Owns the temporary "gui_labels" data directory that holds the font file for the whole test.
    RenderTests::TempDataTree tree{"gui_labels"};
};

// Line-break settings made on the manager reach labels that already exist as well as labels made
// afterwards.
TEST_F(GUIManagerLabelTest, LabelsTakeTheLineBreakDefaults)
{
    GUITextLabel* before = gui->CreateTextLabel(Vector2(0, 0), Vector2(10, 10), nullptr, nullptr, nullptr);
    EXPECT_FALSE(before->GetHardLineBreak());
    gui->SetHardLineBreak(true);
    gui->SetNoBreakLetters(L"!?");
    GUITextLabel* after = gui->CreateTextLabel(Vector2(0, 0), Vector2(10, 10), nullptr, nullptr, nullptr);
    // Checks the label made before the setters too, which shows the manager pushes the new
    // defaults into existing labels.
    for (GUITextLabel* label : {before, after}) {
        EXPECT_TRUE(label->GetHardLineBreak());
        EXPECT_EQ(label->GetNoBreakLetters(), L"!?");
    }
    EXPECT_EQ(gui->GetTextLabels().size(), 2u);
}

// A joins "menu" through the label's own SetGroup and b through the manager, and both routes land
// in the same group.
TEST_F(GUIManagerLabelTest, DestroyingAGroupedLabelLeavesItsGroupFirst)
{
    GUITextLabel* a = gui->CreateTextLabel(Vector2(0, 0), Vector2(50, 20), nullptr, nullptr, nullptr);
    GUITextLabel* b = gui->CreateTextLabel(Vector2(0, 0), Vector2(50, 20), nullptr, nullptr, nullptr);
    a->SetGroup("menu");
    gui->AddLabelToGroup(b, "menu");
    EXPECT_EQ(gui->GetLabelGroupName(b), "menu");
    EXPECT_EQ(gui->GetLabelGroup("menu").size(), 2u);
    // Destroying a removes it from "menu" before it goes, so the group is left holding only b.
    gui->DestroyTextLabel(a);
    EXPECT_EQ(gui->GetLabelGroup("menu"), (std::vector<GUITextLabel*>{b}));
    EXPECT_EQ(gui->GetTextLabels().size(), 1u);
    // Only labels of this manager are destroyed.
    GUITextLabel stray(gui->GetFontManager(), gui->GetLabelGroupManager(), nullptr, Vector2(0, 0), Vector2(1, 1),
                       nullptr, nullptr, nullptr);
    // With stray added, the group holds b and stray. DestroyTextLabel skips stray because the
    // manager never created it, so the count stays at 2.
    stray.SetGroup("menu");
    gui->DestroyTextLabel(&stray);
    EXPECT_EQ(gui->GetLabelGroup("menu").size(), 2u);
    // Stray leaves the group before it goes out of scope, so the group keeps no pointer to a dead
    // stack object.
    stray.SetGroup("");
}

TEST_F(GUIManagerLabelTest, RenderPreparesLabelsInFrontOfTheirWindow)
{
    GUIWindow* panel = Quad(Vector2(100, 50), Vector2(200, 100), gui->GetMiddleLayerWindow());
    GUITextLabel* label = gui->CreateTextLabel(Vector2(10, 20), Vector2(100, 30), nullptr, nullptr, panel);
    label->SetFont("t");
    label->SetText(L"abba");
    gui->Update();
    gui->Render();
    ASSERT_EQ(label->GetPageModels().size(), 1u);
    Model* page = label->GetPageModels()[0];
    EXPECT_TRUE(page->IsVisible());
    // A smaller depth draws in front, so the text page sits just before its label.
    EXPECT_LT(page->GetDepth(), label->GetDepth());
    // The label at (10, 20) inside the panel at (100, 50) puts the page's translation at (110,
    // 70).
    EXPECT_FLOAT_EQ(page->GetWorldMatrix()(0, 3), 110.0f);
    EXPECT_FLOAT_EQ(page->GetWorldMatrix()(1, 3), 70.0f);
    panel->SetVisible(false);
    // Hiding the parent panel hides the page model too, with no Update or Render call in between.
    EXPECT_FALSE(page->IsVisible());
}

// The manager deletes its fonts and groups before its labels, and an engine built again replaces
// the render managers (and with them the page models) before the old GUI manager goes.
TEST_F(GUIManagerLabelTest, LabelsGoSafelyAfterTheirFontsAndModels)
{
    // The false pass replaces only the GUI manager. The true pass also swaps the camera, shader
    // and model managers first, so the old page models belong to a deleted model manager.
    for (bool replaceManagers : {false, true}) {
        SCOPED_TRACE(replaceManagers);
        GUIWindow* panel = Quad(Vector2(0, 0), Vector2(200, 100), gui->GetMiddleLayerWindow());
        GUITextLabel* label = gui->CreateTextLabel(Vector2(0, 0), Vector2(100, 30), nullptr, nullptr, panel);
        label->SetFont("t");
        label->SetText(L"ab");
        label->SetGroup("g");
        gui->Render();
        ASSERT_EQ(label->GetPageModels().size(), 1u);
        if (replaceManagers) {
            CameraManager::Instance(new CameraManager());
            ShaderManager::Instance(new ShaderManager());
            ModelManager::Instance(new ModelManager());
        }
        // Replacing the instance deletes the old manager together with its label, font "t" and
        // group "g".
        GUIManager::Instance(new GUIManager());
        gui = GUIManager::Instance();
        ShaderDescriptor material;
        // Registers "t" again on the new manager, so that the next pass's SetFont finds it.
        gui->GetFontManager()->AddFont("t", "data\\fonts\\t\\font.fnt", material, false);
    }
}

// The model manager is deleted and a new one made while the GUI manager stays (a scene test replaces
// the render managers under it): a window or label that lets go of its quads afterwards touches none
// of the new manager's models, which may lie where the old quads lay.
TEST_F(GUIManagerLabelTest, ElementsLetGoOfQuadsMadeByAModelManagerNoLongerInForce)
{
    struct Case {
        const char* what;
        void (*act)(GUIManager& gui, GUIWindow& panel, GUITextLabel& label);
    } cases[] = {
        {"a window destroyed", [](GUIManager& gui, GUIWindow& panel, GUITextLabel&) { gui.DestroyWindow(&panel); }},
        {"a label destroyed", [](GUIManager& gui, GUIWindow&, GUITextLabel& label) { gui.DestroyTextLabel(&label); }},
        {"a label laid out again",
         [](GUIManager&, GUIWindow&, GUITextLabel& label) {
             label.SetText(L"ba");
             label.PrepareRender();
             EXPECT_EQ(label.GetPageModels().size(), 1u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GUIWindow* panel = Quad(Vector2(0, 0), Vector2(200, 100), gui->GetMiddleLayerWindow());
        GUITextLabel* label = gui->CreateTextLabel(Vector2(0, 0), Vector2(100, 30), nullptr, nullptr,
                                                   gui->GetMiddleLayerWindow());
        label->SetFont("t");
        label->SetText(L"ab");
        gui->Render();
        ASSERT_EQ(label->GetPageModels().size(), 1u);
        // The old model manager is deleted before its successor is made, so new models may reuse
        // the addresses of the old quads.
        services.Install<ModelManager>(nullptr);
        services.Install<ModelManager>(new ModelManager());
        std::vector<Model*> fresh;
        for (int i = 0; i < 8; ++i) {
            fresh.push_back(ModelManager::Instance()->CreateBoxModel(Vector3(0, 0, 0), Vector3(1, 1, 1), nullptr,
                                                                      nullptr, 0));
        }
        // After the action, every one of the eight fresh boxes must still be listed, so nothing
        // freed a new model through a stale quad pointer.
        c.act(*gui, *panel, *label);
        std::vector<Model*> left;
        ModelManager::Instance()->GetAllModels(left);
        for (Model* model : fresh) {
            EXPECT_NE(std::find(left.begin(), left.end(), model), left.end());
        }
        // The GUI manager of the old quads goes too (its other windows hold them), before the next case.
        services.Install<GUIManager>(nullptr);
        // Rebuilds the GUI manager with the fixture's resolution and font, so that each case
        // starts from the same state.
        gui = services.Install<GUIManager>(new GUIManager());
        gui->SetResolution(800.0f, 600.0f);
        AddFont();
    }
}

} // namespace
