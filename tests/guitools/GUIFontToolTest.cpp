/*
 * Checks how GUIFontTool fills a font manager from the font folders under "data/fonts" in a
 * scratch data folder. It reads the "fonts.xml" list when one is present and otherwise takes every
 * sub-folder, with settings read from each folder's "font.xml". Each test writes its folders
 * through WriteFolder, builds a tool over the fixture's manager, and reads back fonts, settings
 * and logged errors. The tool's lifetime bounds the fonts it registered. One test works through a
 * GUI manager's own registry, and a separate test loads the build's demo data tree.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontFileWriter.h"
#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/CameraManager.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "gametools/support/DataFolder.h"
#include "guitools/GUIFontTool.h"

using namespace LumoraEngine;
using GUITools::GUIFontTool;

namespace {

class GUIFontToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fonts load without materials here: no shader manager for this test, whatever a drawing
        // test left behind.
        services.Install<ShaderManager>(nullptr);
        // Messages left by earlier tests are cleared so that ErrorCount counts only this test's
        // loading.
        MessageManager::Instance()->ClearMessages();
    }

    // A font folder with one glyph 'a'; "font.xml" holds the attributes given (none: no file).
    void WriteFolder(const std::string& folder, const char* attributes, bool material = true)
    {
        // Only the code is set on the glyph; that is enough for FindGlyph('a') to succeed after
        // loading.
        FontFileContents contents;
        FontFileGlyph glyph;
        glyph.code = 'a';
        contents.glyphs.push_back(glyph);
        data.Scratch().WriteBytes("data/fonts/" + folder + "/font.fnt", BuildFontFile(contents));
        // A null pointer writes no "font.xml". An empty string writes "<font />" with no
        // attributes, which the "defaults" checks show gives size 10 and space width 1.
        if (attributes != nullptr) {
            data.Scratch().Write("data/fonts/" + folder + "/font.xml", std::string("<font ") + attributes + "/>");
        }
        // The material is a two-frame numbered page description saved as "font.srf". Passing false
        // leaves the folder without it, as "plain" does in the first test, and that font still
        // loads.
        if (material) {
            ShaderDescriptor description;
            description.AddNumberedFrames("data\\fonts\\" + folder + "\\page0", 2, 0.0f, false, true);
            description.SetAlphaBlend();
            description.Save(data.Path("data/fonts/" + folder + "/font.srf").wstring());
        }
    }
    static size_t ErrorCount()
    {
        size_t n = 0;
        MessageManager* log = MessageManager::Instance();
        // Only messages at LevelError are counted; other levels logged while loading are ignored.
        for (u32 i = 0; i < log->GetMessageCount(); ++i) {
            n += log->GetMessage(i).level == MessageManager::LevelError ? 1 : 0;
        }
        return n;
    }

    LumoraEngine::SingletonScope services; // first in, last out: the fonts go before it
    GameToolsTest::DataFolder data{"guitools_fonts"};
    GUIFontManager fonts{nullptr};
};

TEST_F(GUIFontToolTest, ListedFontsWithTheirSettings)
{
    WriteFolder("big", "size=\"40\" virtual_size=\"20\" space=\"0.3\" shift_ratio=\"0.9\" line_spacing=\"1.5\"");
    WriteFolder("plain", "size=\"12\"", false);
    WriteFolder("empty", "");
    // The list mixes cases: two names on one folder, stray text between entries, an entry with no
    // name, a name repeated on another folder, and a folder that does not exist.
    data.Scratch().Write("data/fonts/fonts.xml",
                         "<fonts>\n"
                         "  <font name=\"title\" font_folder=\"big\" font_color=\"1 0.5 0.25\"/>\n"
                         "  <font name=\"heading\" font_folder=\"big\"/>\n"
                         "  text between entries\n"
                         "  <font name=\"body\" font_folder=\"plain\"/>\n"
                         "  <font name=\"defaults\" font_folder=\"empty\"/>\n"
                         "  <font font_folder=\"plain\"/>\n"
                         "  <font name=\"title\" font_folder=\"plain\" font_color=\"0 1 0 1\"/>\n"
                         "  <font name=\"missing\" font_folder=\"none\"/>\n"
                         "</fonts>\n");
    {
        GUIFontTool tool(&fonts);
        GUIFont* title = fonts.GetFont("title");
        ASSERT_NE(title, nullptr);
        // Two names on one folder share the font.
        EXPECT_EQ(fonts.GetFont("heading"), title);
        // Fonts are counted per folder: big, plain and empty. A second name on the same folder
        // adds none.
        EXPECT_EQ(fonts.GetFontCount(), 3u);
        EXPECT_FLOAT_EQ(title->GetSize(), 40.0f);
        // A virtual_size of 20 over a size of 40 gives the 0.5 scale.
        EXPECT_FLOAT_EQ(title->GetVirtualScale(), 0.5f);
        EXPECT_FLOAT_EQ(title->GetSpaceWidth(), 0.3f);
        EXPECT_FLOAT_EQ(title->GetShiftRatio(), 0.9f);
        EXPECT_FLOAT_EQ(title->GetLineSpacing(), 1.5f);
        // A name listed twice changes nothing but its colour.
        EXPECT_FALSE(title->GetColor().NotEqual(Color(0.0f, 1.0f, 0.0f, 1.0f)));

        GUIFont* body = fonts.GetFont("body");
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->GetSize(), 12.0f);
        EXPECT_FLOAT_EQ(body->GetVirtualScale(), 1.0f);
        // With no virtual_size or line_spacing attributes, the scale is 1 and the line spacing
        // 1.2.
        EXPECT_FLOAT_EQ(body->GetLineSpacing(), 1.2f);
        EXPECT_NE(body->FindGlyph('a'), nullptr);
        GUIFont* defaults = fonts.GetFont("defaults");
        ASSERT_NE(defaults, nullptr);
        EXPECT_FLOAT_EQ(defaults->GetSize(), 10.0f);
        EXPECT_FLOAT_EQ(defaults->GetSpaceWidth(), 1.0f);
        EXPECT_EQ(fonts.GetFont("missing"), nullptr);
        // The nameless entry and the missing folder's "font.xml".
        EXPECT_EQ(ErrorCount(), 2u);
    }
    // Once the tool has been destroyed, the manager holds none of the fonts the tool added.
    EXPECT_EQ(fonts.GetFontCount(), 0u);
    EXPECT_EQ(fonts.GetFont("title"), nullptr);
}

TEST_F(GUIFontToolTest, ThreeColourNumbersGiveAlphaZero)
{
    WriteFolder("f", "");
    data.Scratch().Write("data/fonts/fonts.xml", "<fonts><font name=\"f\" font_folder=\"f\" font_color=\"1 0.5 0.25\"/></fonts>");
    GUIFontTool tool(&fonts);
    ASSERT_NE(fonts.GetFont("f"), nullptr);
    // Alpha comes out as 0, not 1, when only three colour numbers are given.
    EXPECT_FALSE(fonts.GetFont("f")->GetColor().NotEqual(Color(1.0f, 0.5f, 0.25f, 0.0f)));
}

TEST_F(GUIFontToolTest, WithoutTheListEverySubFolderIsAFont)
{
    WriteFolder("title", "size=\"20\"");
    WriteFolder("body", "");
    GUIFontTool tool(&fonts);
    // The names come back in name order (body, then title), not in the order the folders were
    // written.
    EXPECT_EQ(tool.GetLoadedNames(), (std::vector<std::string>{"body", "title"}));
    ASSERT_NE(fonts.GetFont("title"), nullptr);
    EXPECT_FLOAT_EQ(fonts.GetFont("title")->GetSize(), 20.0f);
}

TEST_F(GUIFontToolTest, MalformedListLoadsNothing)
{
    WriteFolder("title", "");
    // An unclosed list and an empty file each log exactly one error and register no font. The
    // sub-folder fallback is not used either, even though "title" exists.
    for (const char* list : {"<fonts><font name=\"title\" font_folder=\"title\"/>", ""}) {
        // Cleared on each pass so that the error count covers only the tool built in this pass.
        MessageManager::Instance()->ClearMessages();
        data.Scratch().Write("data/fonts/fonts.xml", list);
        GUIFontTool tool(&fonts);
        EXPECT_EQ(fonts.GetFontCount(), 0u);
        EXPECT_EQ(ErrorCount(), 1u);
    }
}

// A tool deleted after the GUI manager whose registry it filled went and another one is in force (an
// engine gone, the next one built) leaves the new registry's fonts alone.
TEST_F(GUIFontToolTest, AToolThatOutlivesItsGUIManagerLeavesTheNextOnesFonts)
{
    WriteFolder("f", "");
    services.Install<CameraManager>(nullptr);
    services.Install<ModelManager>(nullptr);
    services.Install<GUIManager>(new GUIManager());
    // The default constructor fills the current GUI manager's font manager, as the next check
    // shows.
    auto outliving = std::make_unique<GUIFontTool>();
    ASSERT_NE(GUIManager::Instance()->GetFontManager()->GetFont("f"), nullptr);
    // The first GUI manager is replaced by none and then by a fresh one, while the first tool
    // still exists.
    services.Install<GUIManager>(nullptr);
    services.Install<GUIManager>(new GUIManager());
    GUIFontTool current;
    // Deleting the old tool must leave "f" in place in the new manager, which the second tool
    // registered.
    outliving.reset();
    EXPECT_NE(GUIManager::Instance()->GetFontManager()->GetFont("f"), nullptr);
}

// The demo data tree of the build holds both fonts baked from DejaVu, listed in "fonts.xml".
TEST(GUIFontToolDemo, LoadsTheBakedDemoFonts)
{
    // Points the file manager at the build's game folder, under the LM_BINARY_DIR set by the
    // build.
    FileManager::Instance(new FileManager(StringToWide(std::string(LM_BINARY_DIR) + "/game"), L"", false));
    MessageManager::Instance()->ClearMessages();
    GUIFontManager fonts(nullptr);
    {
        GUIFontTool tool(&fonts);
        for (const char* name : {"demo", "console"}) {
            SCOPED_TRACE(name);
            GUIFont* font = fonts.GetFont(name);
            ASSERT_NE(font, nullptr);
            EXPECT_GT(font->GetSize(), 10.0f);
            // Every printable ASCII code from 33 to 126 must have a glyph.
            for (u16 code = 33; code < 127; ++code) {
                EXPECT_NE(font->FindGlyph(code), nullptr) << code;
            }
        }
    }
    // Loading both demo fonts logs nothing at any level.
    EXPECT_EQ(MessageManager::Instance()->GetMessageCount(), 0u);
    // Puts back a file manager over the temporary directory for the tests that follow.
    FileManager::Instance(new FileManager(std::filesystem::temp_directory_path().wstring(), L"", false));
}

} // namespace
