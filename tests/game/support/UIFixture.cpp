/*
 * Extends the item-list fixture for tests of the in-game UI bar. SetUp declares three flat-colour
 * 16 x 16 pictures, writes and loads dialog texts, and writes the rapid-click penalty videos. It
 * then installs scripted controls as the Controls singleton. UIScene and DescriptionScene build
 * scene XML strings, and MakeUI writes them only where the test has not written its own before
 * building the UI in a fresh child window. Frame runs one tick in a fixed order: clock, key
 * presses, GUI, UI, end of the controls' frame.
 */
#include "game/support/UIFixture.h"

#include <filesystem>

#include "engine/core/MathTypes.h"
#include "engine/core/MessageManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/platform/Controls.h"
#include "game/play/hud/UI.h"
#include "guitools/GUIFontTool.h"
#include "tools/fontbaker/DemoFonts.h"
#include "tools/fontbaker/FontBaker.h"
#include "tools/media/VideoWriter.h"

namespace GameTest {

using namespace LumoraEngine;

void UIFixture::SetUp()
{
    HOListFixture::SetUp();
    DeclarePicture("ui/part", "part", 16, 16, Color(1.0f, 1.0f, 0.0f, 1.0f));
    DeclarePicture("gameplay/ui/comment_box", "comment_box", 16, 16, Color(0.0f, 0.5f, 0.0f, 1.0f));
    DeclarePicture("gameplay/ui/hint/hint_runes", "hint_runes", 16, 16, Color(1.0f, 0.0f, 1.0f, 1.0f));
    folder->Write("data/texts/ui.xml", "<texts><gameplay><dialogs>"
                                       "<intro><a text='Hello'/><b text='Who is there?'/><c text='Only me.'/></intro>"
                                       "<short><a text='One line'/></short>"
                                       "</dialogs></gameplay></texts>");
    // Loads the file just written, so the "intro" dialog (three lines) and the "short" dialog (one
    // line) are in the text table.
    texts->LoadTextFile("data\\texts\\ui.xml");
    // The rapid-click penalty's videos: 5 frames at 10 a second.
    std::filesystem::create_directories(folder->Path() / "data" / "ingame_ui" / "video");
    LumoraTools::VideoSpec spec;
    spec.frameCount = 5;
    for (const char* name : {"rapid_click_penalty.ogv", "rapid_click_penalty_alpha.ogv"}) {
        LumoraTools::WriteVideoFiles((folder->Path() / "data" / "ingame_ui" / "video" / name).string(), spec, false);
    }
    // The raw pointer is kept so Frame can press keys on the same object the singleton returns.
    controls = new QuestTest::PressingControls();
    Controls::Instance(controls);
    MessageManager::Instance()->ClearMessages();
}

void UIFixture::TearDown()
{
    // A plain Controls replaces the scripted one, so the singleton no longer hands out the
    // fixture's pointer after the test.
    Controls::Instance(new Controls());
    m_uiFonts.reset();
    HOListFixture::TearDown();
}

std::string UIFixture::UIScene(const std::string& without)
{
    // Name, attributes, children. The comment box's strip lies above an 800 x 600 view; its parent
    // brings it down into the frame.
    const struct {
        const char* name;
        const char* attributes;
        const char* children;
    } layers[] = {
        {"left_cut_parent", "", "<left_cut shader='ui/part' size='40,600'/>"},
        {"right_cut_parent", "", "<right_cut shader='ui/part' position='-40,0' size='40,600'/>"},
        {"left_part_parent", "",
         "<diary_ui_parent><book_selection size='40,40'/></diary_ui_parent>"
         "<left_panel shader='ui/part' position='60,0' size='100,100'/>"},
        {"right_part_parent", "",
         "<hint_skip_button_parent><hint_button_parent><hint_button size='40,40'/></hint_button_parent>"
         "<skip_button_parent><skip_button size='40,40'/></skip_button_parent></hint_skip_button_parent>"
         "<right_panel shader='ui/part' position='640,0' size='100,100'/>"},
        {"comment_box_parent", " position='0,-200'", ""},
        {"dialog_text_parent", "", "<dialog_text_area type='text_label' size='500,60' font='demo'/>"},
    };
    std::string text = "<ui><layers>";
    for (const auto& layer : layers) {
        // An empty name matches no layer, so the default keeps every layer; a name matching
        // nothing also keeps all.
        if (without != layer.name) {
            text += std::string("<") + layer.name + layer.attributes + ">" + layer.children + "</" + layer.name + ">";
        }
    }
    text += "<bonus_container position='500,500'>";
    for (int i = 0; i < 5; ++i) {
        const std::string bonus = "bonus_" + std::to_string(i);
        // Only the named bonus is dropped: UIScene("bonus_3") keeps bonus_0 to bonus_2 and
        // bonus_4.
        if (without != bonus) {
            text += "<" + bonus + "><points shader='ui/part' size='10,10'/></" + bonus + ">";
        }
    }
    // The bonus container is closed even when its bonuses were all left out.
    return text + "</bonus_container></layers><maps/></ui>";
}

std::string UIFixture::DescriptionScene(const std::string& textType)
{
    // textType goes into the text element unquoted and unchecked; the default yields "<text
    // type='text_label' size='300,40' font='demo'/>".
    return "<d><layers><parent><background shader='ui/part' size='300,60'><text " + textType +
           " size='300,40' font='demo'/></background></parent></layers><maps/></d>";
}

void UIFixture::WriteUIScene(const std::string& text) const { folder->Write("data/ingame_ui/ui.xml", text); }

void UIFixture::WriteDescriptionScene(const std::string& text) const
{
    folder->Write("data/ingame_ui/ui_minigame_description.xml", text);
}

std::unique_ptr<TheGame::UI> UIFixture::MakeUI()
{
    // The existence checks keep any scene a test wrote with WriteUIScene or WriteDescriptionScene
    // before calling MakeUI.
    if (!std::filesystem::exists(folder->Path() / "data" / "ingame_ui" / "ui.xml")) {
        WriteUIScene(UIScene());
    }
    if (!std::filesystem::exists(folder->Path() / "data" / "ingame_ui" / "ui_minigame_description.xml")) {
        WriteDescriptionScene(DescriptionScene());
    }
    // Each call makes a new child window and overwrites hud with it.
    hud = gui->CreateChildWindow(nullptr);
    // The UI is built over the base fixture's keeper, texts, sounds and variables.
    return std::make_unique<TheGame::UI>(keeper.get(), texts.get(), sounds.get(), hud, variables.get());
}

void UIFixture::Frame(TheGame::UI& ui, u32 milliseconds, const QuestEngine::LogicFrameState& state,
                      std::initializer_list<const char*> keys)
{
    StepFrame(milliseconds);
    for (const char* key : keys) {
        // Keys are pressed after the clock steps and before the updates, so the GUI and the UI
        // both see them this frame.
        controls->Press(key, true);
    }
    gui->Update();
    ui.Update(state);
    // Ending the controls' frame last keeps each press to this one frame.
    controls->EndFrame();
}

void UIFixture::LoadUIFonts()
{
    FontBaker::WriteDemoFonts(folder->Path());
    // "hud" and "comment_box" map to the demo font, and "console" to its own.
    FontBaker::WriteFontList(folder->Path() / "data" / "fonts" / "fonts.xml",
                             {{"demo", "demo"}, {"hud", "demo"}, {"console", "console"}, {"comment_box", "demo"}});
    // The font tool is created only after the font files and list are on disk.
    m_uiFonts = std::make_unique<GUITools::GUIFontTool>();
}

} // namespace GameTest
