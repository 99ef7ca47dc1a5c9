// The demo game played by its walkthrough (demo/walkthrough.txt) through the game's loader on the
// demo tree, full screen on a 1366 x 768 desktop (GUI units are screen pixels) with the fake clock:
// clicks injected at GUI points, keys and text injected into the window, each wait served within a
// frame budget; the key moments checked on the read-back frames and the files the runs leave, and the
// logs of both runs free of warning and error lines. The frames of every screen on the way are kept
// as the gallery, <build folder>/gallery/<n>_<screen>.png (LM_DEMO_PNG=<prefix> keeps them as
// <prefix><screen>.png instead).

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "compat/win32/win32_ext.h"
#include "engine/files/FileBinary.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/platform/Window.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "framework/Logo.h"
#include "game/app/Game.h"
#include "game/app/GameHandlerGameCredits.h"
#include "game/app/GameHandlerLogos.h"
#include "game/play/hud/CommentBox.h"
#include "game/session/GUIGameUI.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/HintRuneRing.h"
#include "game/play/hud/MiniGameDescription.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/session/GUIGameUI.h"
#include "game/session/Profile.h"
#include "game/session/ProfileManager.h"
#include "game/support/DemoPlayer.h"
#include "game/support/DemoRun.h"
#include "host/support/EngineFrames.h"
#include "gametools/CreditsScroller.h"
#include "gametools/Sprite2D.h"
#include "guitools/GUITextTool.h"
#include "quest/Diary.h"
#include "quest/GamePartState.h"
#include "quest/InventoryItemInfo.h"
#include "quest/InventoryItemManager.h"
#include "quest/InventorySlotBase.h"
#include "quest/QuestGraph.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"
#include "tools/demo_art/DemoArt.h"
#include "tools/menu/MenuDemoData.h"

using namespace LumoraEngine;
using namespace GameTest;
namespace fs = std::filesystem;

namespace {

// How much darker the second frame is than the first in a rectangle of frame pixels: the slope of
// the second's channels over the first's (a veil of alpha a scales every channel by 1 - a, give or
// take a constant the blending's rounding adds).
double Dimming(const D3D8Test::Image& lit, const D3D8Test::Image& dim, int x0, int y0, int x1, int y1)
{
    double n = 0, sa = 0, sb = 0, saa = 0, sab = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            for (int shift : {16, 8, 0}) {
                const double a = (lit.At(x, y) >> shift) & 0xFF;
                const double b = (dim.At(x, y) >> shift) & 0xFF;
                n += 1;
                sa += a;
                sb += b;
                saa += a * a;
                sab += a * b;
            }
        }
    }
    return (sab - sa * sb / n) / (saa - sa * sa / n);
}

// The window of a scene's layer (a picture layer's is its sprite's).
GUIWindow* LayerWindow(const SceneTools::ScenePlayer& scene, const std::string& path)
{
    const SceneTools::SceneLayer* layer = scene.FindLayer(path);
    if (layer == nullptr) {
        return nullptr;
    }
    if (layer->GetWindow() != nullptr) {
        return layer->GetWindow();
    }
    return layer->GetSprite() != nullptr ? layer->GetSprite()->GetWindow() : nullptr;
}

// The laid-out text of a label lies inside a panel (GUI units), and the text is not empty.
void ExpectTextInside(GUIWindow* labelWindow, const GUIWindow* panel, const char* what)
{
    auto* label = dynamic_cast<GUITextLabel*>(labelWindow);
    ASSERT_NE(label, nullptr) << what;
    ASSERT_NE(panel, nullptr) << what;
    EXPECT_FALSE(label->GetText().empty()) << what;
    const BoundingBox box = label->PrepareText();
    const Vector2 at = label->GetAbsolutePosition();
    const Vector2 from = panel->GetAbsolutePosition();
    const Vector2 to = from + panel->GetSize();
    EXPECT_GE(at.x + box.GetMin().x, from.x - 0.5f) << what;
    EXPECT_GE(at.y + box.GetMin().y, from.y - 0.5f) << what;
    EXPECT_LE(at.x + box.GetMax().x, to.x + 0.5f) << what;
    EXPECT_LE(at.y + box.GetMax().y, to.y + 0.5f) << what;
}

// The names of the items in the inventory strip's slots, in order.
std::vector<std::string> SlotItems(TheGame::Game& game)
{
    std::vector<std::string> names;
    const TheGame::HUDManager* hud = *game.GetHUDSlot();
    if (hud == nullptr || hud->GetInventory() == nullptr) {
        return names;
    }
    for (const QuestEngine::InventorySlotBase* slot : hud->GetInventory()->GetSlots()) {
        const QuestEngine::InventoryItemManager* item = slot->GetItemManager();
        if (item != nullptr && item->IsInSlot()) {
            names.push_back(item->GetInfo()->name);
        }
    }
    return names;
}

// A step that names the layer (the end of its click target).
std::function<bool(const WalkStep&)> ClickOn(const std::string& layer)
{
    return [layer](const WalkStep& step) {
        const size_t at = step.target.size() - layer.size();
        return step.kind == WalkStep::Click && step.target.size() > layer.size() &&
               step.target.compare(at, std::string::npos, layer) == 0 &&
               (step.target[at - 1] == ':' || step.target[at - 1] == '/');
    };
}
std::function<bool(const WalkStep&)> WaitFor(const std::string& state)
{
    return [state](const WalkStep& step) { return step.kind == WalkStep::WaitState && step.name == state; };
}

// A click of the walkthrough's kind on a layer ("<scene file>:<layer path>") at a GUI point.
WalkStep ClickStep(float x, float y, const std::string& target)
{
    WalkStep step;
    step.kind = WalkStep::Click;
    step.x = x;
    step.y = y;
    step.target = target;
    return step;
}
std::function<bool(const WalkStep&)> UntargetedClick()
{
    return [](const WalkStep& step) { return step.kind == WalkStep::Click && step.target.empty(); };
}

// The box (frame pixels) of what is drawn on the give-item pop-up's parchment between its edges and
// its line of text: every pixel that is not parchment (light, far redder than blue).
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Box DrawnOnPopup(const D3D8Test::Image& frame)
{
    Box box;
    for (int y = 244; y < 470; ++y) {
        for (int x = 493; x < 873; ++x) {
            const std::uint32_t p = frame.At(x, y);
            const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF), b = static_cast<int>(p & 0xFF);
            if (r + g + b < 360 || r - b < 30) {
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
            }
        }
    }
    return box;
}

class DemoPlayThroughHost : public DemoRun {
protected:
    // Plays from step i up to the step the predicate picks (that step not played); false when the
    // run failed or ended first.
    bool PlayUpTo(TheGame::Game& game, size_t& i, const std::function<bool(const WalkStep&)>& at)
    {
        i = player.Play(game, i, at);
        const bool reached = i < player.Steps().size() && at(player.Steps()[i]);
        EXPECT_TRUE(reached) << "the walkthrough stopped at step " << i;
        return reached;
    }
    // Plays step i and moves on.
    bool PlayOne(TheGame::Game& game, size_t& i) { return player.PlayStep(game, player.Steps()[i++]); }

    // A frame of the gallery, numbered in the order the screens come.
    static void Keep(const D3D8Test::Image& frame, const char* name)
    {
        // A screen keeps its number when a later case passes it again.
        static std::map<std::string, int> numbers;
        if (const char* prefix = std::getenv("LM_DEMO_PNG")) {
            LumoraTest::SaveFrame(frame, (std::string(prefix) + name + ".png").c_str());
            return;
        }
        const fs::path gallery = fs::path(LM_BINARY_DIR) / "gallery";
        if (numbers.empty()) {
            fs::remove_all(gallery); // no frame of an earlier run under another number
        }
        fs::create_directories(gallery);
        const int n = numbers.emplace(name, static_cast<int>(numbers.size()) + 1).first->second;
        char number[8];
        std::snprintf(number, sizeof(number), "%02d_", n);
        LumoraTest::SaveFrame(frame, (gallery / (number + std::string(name) + ".png")).string().c_str());
    }

    // The log's lines in a colour (errors red, warnings grey), one a line.
    std::string LinesIn(const char* colour) const
    {
        const std::string log = Log();
        const std::string tag = std::string("<FONT color=\"") + colour + "\">";
        std::string lines;
        for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
            lines += log.substr(at + tag.size(), log.find("</FONT>", at) - at - tag.size()) + "\n";
        }
        return lines;
    }
    std::string ErrorLines() const { return LinesIn("#FF0000"); }
    std::string ErrorAndWarningLines() const { return LinesIn("#FF0000") + LinesIn("#7F7F7F"); }

    // The UI bar's scene.
    static SceneTools::ScenePlayer& UIScene(TheGame::Game& game)
    {
        return *(*game.GetHUDSlot())->GetUI()->GetScenePlayer();
    }
    // The comment box's text, and the text of an id.
    static std::wstring Comment(TheGame::Game& game)
    {
        return (*game.GetHUDSlot())->GetUI()->GetCommentBox()->GetLabel()->GetText();
    }
    static std::wstring Text(TheGame::Game& game, const std::string& id) { return game.GetTextTool()->GetText(id); }
    // Plays a click of the walkthrough's kind, then lets a few frames pass; false when the layer never
    // came under the pointer.
    bool ClickOnLayer(TheGame::Game& game, float x, float y, const std::string& target)
    {
        const bool played = player.PlayStep(game, ClickStep(x, y, target));
        Frames(game, 3);
        return played;
    }
    // Moves the pointer to a GUI point and lets three frames pass.
    static D3D8Test::Image PointAt(TheGame::Game& game, float x, float y)
    {
        win32compat::InjectMouseMotion(Window::Instance()->GetHandle(), static_cast<int>(x),
                                       static_cast<int>(LumoraTools::kScreenHeight - y));
        return Frames(game, 3);
    }

    // The part folder of Ann's profile for the part ("se" main, "ce" bonus).
    fs::path PartFolder(const char* part = "se") const
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(user / "profiles")) {
            if (entry.is_directory() && fs::exists(entry.path() / part)) {
                return entry.path() / part;
            }
        }
        return {};
    }
    // The file of Ann's profile.
    fs::path ProfileFile() const
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(user / "profiles")) {
            if (entry.path().extension() == ".upf") {
                return entry.path();
            }
        }
        return {};
    }
    // From the start of run 2 to the hall, through the notice the menu shows first: Ann came back
    // from her backup copy; OK closes it.
    void PlayRestoredIntoTheHall(TheGame::Game& game)
    {
        size_t i = player.FirstOf(2);
        ASSERT_TRUE(PlayUpTo(game, i, WaitFor("main_menu")));
        ASSERT_TRUE(PlayOne(game, i));
        GUIWindow* notice = game.GetGUI()->GetLayerSprite("window_notice")->GetWindow();
        D3D8Test::Image frame = FramesUntil(game, 40, [&] { return notice->GetAlpha() > 0.999f; });
        EXPECT_EQ(L"A damaged or missing profile was restored from its last backup copy: Ann.",
                  game.GetGUI()->GetLayerLabel("window_notice/text")->GetText());
        Click(game, frame, *game.GetGUI()->GetLayerSprite("window_notice/controls/button_ok")->GetWindow());
        FramesUntil(game, 40, [&] { return notice->GetAlpha() < 0.001f; });
        PlayIntoTheHall(game, i);
    }
    bool Solved(const char* quest, const char* part = "se") const
    {
        FileBinary file((PartFolder(part) / "_hint_system_state.kts").wstring(), 0, 0);
        QuestEngine::QuestGraphStateRecord record;
        QuestEngine::QuestGraph::ReadState(file, record);
        return std::find(record.solved.begin(), record.solved.end(), std::make_pair(std::string(quest), true)) !=
               record.solved.end();
    }
    std::vector<std::string> SavedItems() const
    {
        FileBinary file((PartFolder() / "_inventory.kts").wstring(), 0, 0);
        QuestEngine::InventoryState inventory;
        inventory.Read(file);
        std::vector<std::string> names;
        for (const auto& entry : inventory.entries) {
            names.push_back(entry.item);
        }
        return names;
    }

    // Run 1: Ann, the key by a hint, the diary, the study's items, the lamp by the pop-up, back to the
    // main menu and out.
    void PlayRunOne(TheGame::Game& game)
    {
        ASSERT_EQ(Frame(game).width, 1366u);
        size_t i = player.FirstOf(1);
        ASSERT_TRUE(PlayOne(game, i));
        Keep(Frames(game, 20), "logo");
        // A click covers the picture logo; the video logo's glow forms (a second of it).
        ASSERT_TRUE(PlayOne(game, i));
        const TheGame::GameHandlerLogos& logos = *game.GetLogos();
        Keep(FramesUntil(game, 200,
                         [&] {
                             return logos.GetLogoIndex() == 1 && logos.GetState() == TheGame::GameHandlerLogos::Showing &&
                                    logos.GetCurrentLogo()->GetElapsed() >= 1.2f;
                         }),
             "video_logo");
        ASSERT_TRUE(PlayUpTo(game, i, [](const WalkStep& step) { return step.kind == WalkStep::Type; }));
        Keep(Frames(game, 10), "welcome");
        ASSERT_TRUE(PlayUpTo(game, i, ClickOn("button_play")));
        Keep(Frames(game, 10), "main_menu");
        ASSERT_TRUE(PlayUpTo(game, i, ClickOn("key")));
        // The player's name stands inside the bar's left panel.
        ExpectTextInside(LayerWindow(UIScene(game), "left_part_parent/engene_profile_name_parent/engene_profile_name"),
                         LayerWindow(UIScene(game), "left_part_parent/left_panel"), "player's name");
        // The hint rings the key.
        const LumoraTools::DemoObject& key = *LumoraTools::FindDemoObject("hall", "key");
        D3D8Test::Image frame = Frames(game, 10);
        Keep(frame, "hall_hint");
        EXPECT_GE(KeyPixels(frame, key), 12);
        const TheGame::UI* ui = (*game.GetHUDSlot())->GetUI();
        ASSERT_FALSE(ui->GetHintRunes().empty());
        EXPECT_LT((ui->GetHintRunes()[0]->GetCentre() - Vector2(key.x + key.w / 2, key.y + key.h / 2)).Length(), 4.0f);
        // Over the key the pointer is the hand; over the bare wall the arrow again.
        const WalkStep& onKey = player.Steps()[i];
        frame = PointAt(game, onKey.x, onKey.y);
        Keep(frame, "hall_hand_over_key");
        EXPECT_GE(HandPixels(frame, onKey.x, onKey.y), 60);
        EXPECT_EQ(0, HandPixels(PointAt(game, 400.0f, 600.0f), 400.0f, 600.0f));
        // Over the way to the study the place's name shows on its panel.
        const LumoraTools::DemoObject& toStudy = *LumoraTools::FindDemoObject("hall", "go_study");
        PointAt(game, toStudy.x + toStudy.w / 2, toStudy.y + toStudy.h / 2);
        const std::string place = "scene_name_parrent/off_set_parrent/";
        const GUIWindow* placePanel = LayerWindow(UIScene(game), place + "scene_name_panel");
        ASSERT_NE(placePanel, nullptr);
        Keep(FramesUntil(game, 30, [&] { return placePanel->GetAlpha() > 0.99f; }), "hall_place_name");
        EXPECT_GT(LayerWindow(UIScene(game), place + "scene_name_text")->GetAlpha(), 0.99f);
        ExpectTextInside(LayerWindow(UIScene(game), place + "scene_name_text"), placePanel, "place name");
        PointAt(game, 400.0f, 600.0f);
        // The key taken: the pop-up shows its picture in the middle of the place above the line
        // (the place's centre at frame pixel 683, 396); its colour leaves the hall, then it settles
        // in the first slot.
        ASSERT_TRUE(PlayOne(game, i));
        ASSERT_TRUE(PlayUpTo(game, i, UntargetedClick()));
        frame = Frames(game, 10);
        Keep(frame, "hall_key_popup");
        const Box drawn = DrawnOnPopup(frame);
        EXPECT_NEAR((drawn.x0 + drawn.x1) / 2.0, 683.0, 6.0) << drawn.x0 << ".." << drawn.x1;
        EXPECT_NEAR((drawn.y0 + drawn.y1) / 2.0, 396.0, 6.0) << drawn.y0 << ".." << drawn.y1;
        ASSERT_TRUE(PlayUpTo(game, i, ClickOn("book_selection")));
        frame = FramesUntil(game, 60, [&] { return !SlotItems(game).empty(); });
        Keep(frame, "hall_key_taken");
        EXPECT_EQ(0, KeyPixels(frame, key));
        EXPECT_EQ(SlotItems(game), std::vector<std::string>{"key"});
        // The key tried on the tapestry: the misuse answer, and the key goes back to its slot.
        ASSERT_TRUE(ClickOnLayer(game, 325.0f, 713.0f,
                                 "ingame_ui/ui_inventory.xml:inventory/slots_parent/slots_slide_parent/slots_scroll_clipper"));
        ASSERT_TRUE(ClickOnLayer(game, 640.0f, 533.0f, "scenes/hall/hall.xml:tapestry"));
        Keep(Frame(game), "hall_key_on_tapestry");
        const std::wstring misuse = Comment(game);
        EXPECT_TRUE(misuse == Text(game, "gameplay/comments/item_misuse/default/a") ||
                    misuse == Text(game, "gameplay/comments/item_misuse/default/b"))
            << WideToString(misuse);
        FramesUntil(game, 90, [&] { return SlotItems(game).size() == 1; });
        EXPECT_EQ(SlotItems(game), std::vector<std::string>{"key"});
        // The diary dims the hall to about 30 % beside its page; its note stands on the page, whole
        // words a line.
        const D3D8Test::Image lit = frame;
        ASSERT_TRUE(PlayUpTo(game, i, ClickOn("page/close")));
        frame = Frames(game, 12);
        Keep(frame, "diary");
        EXPECT_NEAR(0.3, Dimming(lit, frame, 20, 200, 300, 500), 0.05);
        const SceneTools::ScenePlayer& diary = *(*game.GetHUDSlot())->GetDiary()->GetScenePlayer();
        ExpectTextInside(LayerWindow(diary, "page/note"), LayerWindow(diary, "page"), "diary note");
        auto* note = dynamic_cast<GUITextLabel*>(LayerWindow(diary, "page/note"));
        ASSERT_NE(note, nullptr);
        EXPECT_GT(note->GetLineCount(), 1u);
        for (const GUITextCharacter& c : note->GetCharacters()) {
            // A line that starts with a letter follows a blank of the text.
            const size_t at = static_cast<size_t>(&c - note->GetCharacters().data());
            if (at > 0 && c.x < note->GetCharacters()[at - 1].x && c.code != L' ') {
                EXPECT_EQ(note->GetCharacters()[at - 1].code, L' ') << "a word broken at character " << at;
            }
        }
        // The study: its item list on its panel; every item found after one hint, no misclick; the
        // list then says so.
        ASSERT_TRUE(PlayUpTo(game, i, ClickOn("coin_1")));
        Keep(Frames(game, 10), "study");
        const TheGame::GroupsDisplayList& list = *(*game.GetHUDSlot())->GetUI()->GetItemLists().at(0);
        const std::string listLabel = "parent/slide_parent/background/items_list_label";
        ExpectTextInside(LayerWindow(*list.GetScene(), listLabel),
                         LayerWindow(*list.GetScene(), "parent/slide_parent/background/panel"), "item list line");
        ASSERT_TRUE(PlayUpTo(game, i, ClickOn("go_hall")));
        Keep(Frames(game, 10), "study_done");
        EXPECT_EQ("1", DemoPlayer::Variable(game, "gameplay", "_hint_used_on-study"));
        EXPECT_EQ("", DemoPlayer::Variable(game, "gameplay", "_missclicked_on-study"));
        // The list's line gives way to its completion line.
        const std::string foundLabel = "parent/slide_parent/background/items_found_label";
        const GUIWindow* found = LayerWindow(*list.GetScene(), foundLabel);
        ASSERT_NE(found, nullptr);
        Keep(FramesUntil(game, 30, [&] { return found->GetAlpha() > 0.99f; }), "study_all_found");
        EXPECT_GT(found->GetAlpha(), 0.99f);
        EXPECT_LT(LayerWindow(*list.GetScene(), listLabel)->GetAlpha(), 0.01f);
        ExpectTextInside(LayerWindow(*list.GetScene(), foundLabel),
                         LayerWindow(*list.GetScene(), "parent/slide_parent/background/panel"), "completion line");
        // The jigsaw's button goes with nothing left to find, and the hint button says so.
        const LumoraTools::DemoObject& jigsaw = *LumoraTools::FindDemoObject("study", "jigsaw_place/jigsaw");
        frame = FramesUntil(game, 30, [&] { return KeyPixels(Frame(game), jigsaw) == 0; });
        EXPECT_EQ(0, KeyPixels(frame, jigsaw));
        EXPECT_EQ(0, HandPixels(PointAt(game, jigsaw.x + jigsaw.w / 2, jigsaw.y + jigsaw.h / 2), jigsaw.x + jigsaw.w / 2,
                                jigsaw.y + jigsaw.h / 2));
        ASSERT_TRUE(ClickOnLayer(game, 1290.0f, 50.0f,
                                 "ingame_ui/ui.xml:right_part_parent/hint_skip_button_parent/hint_button_parent/hint_button"));
        Keep(Frames(game, 5), "study_done_hint");
        EXPECT_EQ(WideToString(Comment(game)), WideToString(Text(game, "gameplay/comments/scenes/nothing_left")));
        // Back in the hall the lamp comes through the pop-up into the second slot.
        ASSERT_TRUE(PlayUpTo(game, i, WaitFor("popup_closed")));
        Keep(Frame(game), "hall_lamp_popup");
        ASSERT_TRUE(PlayOne(game, i));
        FramesUntil(game, 60, [&] { return SlotItems(game).size() == 2; });
        EXPECT_EQ(SlotItems(game), (std::vector<std::string>{"key", "lamp"}));
        // The pause window's Main menu: the menu shows a third of the main part played.
        ASSERT_TRUE(PlayUpTo(game, i, [](const WalkStep& step) { return step.target.find("button_quit") != std::string::npos; }));
        Keep(Frame(game), "menu_after_run_1");
        EXPECT_EQ("33", game.GetGlobalStore()->GetVariable("MAIN_GAMEPLAY_PROGRESS"));
        const size_t end = player.Play(game, i);
        EXPECT_TRUE(end >= player.Steps().size() || player.Steps()[end].kind == WalkStep::Run);
    }

    // What run 1 leaves: Ann's profile, the part's solved quests and held items; no error line.
    void CheckAfterRunOne()
    {
        TheGame::ProfileManager reread(user.wstring());
        ASSERT_NE(nullptr, reread.GetCurrentProfile());
        EXPECT_EQ(L"Ann", reread.GetCurrentProfile()->GetName());
        for (const char* quest : {"q_take_key", "q_find_lamp"}) {
            EXPECT_TRUE(Solved(quest)) << quest << " not solved";
        }
        EXPECT_EQ(SavedItems(), (std::vector<std::string>{"key", "lamp"}));
        EXPECT_EQ("", ErrorAndWarningLines());
    }

    // Run 2 up to the hall: Play continues there with both items.
    // From run 2's start, or from where step i is when it lies in run 2.
    void PlayIntoTheHall(TheGame::Game& game, size_t& i)
    {
        i = std::max(i, player.FirstOf(2));
        ASSERT_TRUE(PlayUpTo(game, i, WaitFor("level hall")));
        ASSERT_TRUE(PlayOne(game, i));
        FramesUntil(game, 60, [&] { return SlotItems(game).size() == 2; });
        Keep(Frame(game), "hall_run_2");
        EXPECT_EQ(SlotItems(game), (std::vector<std::string>{"key", "lamp"}));
        EXPECT_EQ(0, KeyPixels(Frame(game), *LumoraTools::FindDemoObject("hall", "key")));
    }

    // Run 2: the garden by the map, key and lamp used, the runes, the final talk, the credits, the
    // menu with the main part completed, the bonus part played.
    void PlayRunTwo(TheGame::Game& game)
    {
        size_t i = 0;
        PlayIntoTheHall(game, i);
        if (HasFatalFailure()) {
            return;
        }
        // The map, and the garden's name on its scroll while the pointer is on the garden.
        ASSERT_TRUE(PlayUpTo(game, i, ClickOn("slot_garden/slot/opened_picture")));
        const WalkStep& onGarden = player.Steps()[i];
        PointAt(game, onGarden.x, onGarden.y);
        Keep(Frames(game, 15), "map");
        // In the garden the locked gate, the empty niche and the plinth each answer a click.
        ASSERT_TRUE(PlayUpTo(game, i, ClickOn("slots_scroll_clipper")));
        for (const auto& [x, y, layer] : {std::tuple<float, float, const char*>{688.0f, 340.0f, "gate"},
                                          {260.0f, 420.0f, "niche"},
                                          {1100.0f, 330.0f, "plinth"}}) {
            ASSERT_TRUE(ClickOnLayer(game, x, y, std::string("scenes/garden/garden.xml:") + layer));
            EXPECT_EQ(WideToString(Comment(game)),
                      WideToString(Text(game, std::string("gameplay/comments/scenes/garden/") + layer)))
                << layer;
        }
        Keep(Frame(game), "garden_plinth_comment");
        // The rune lock woken: its line on the description's strip, the skip button in the hint
        // button's place.
        ASSERT_TRUE(PlayUpTo(game, i, ClickOn("rune_lock/rune_1")));
        Keep(Frames(game, 15), "garden_rune_lock");
        const SceneTools::ScenePlayer& description = *(*game.GetHUDSlot())->GetUI()->GetDescription()->GetScene();
        ExpectTextInside(LayerWindow(description, "parent/background/text"),
                         LayerWindow(description, "parent/background/panel"), "mini-game description");
        // The keeper's phrases on their panel, the bar away meanwhile.
        ASSERT_TRUE(PlayUpTo(game, i, [](const WalkStep& step) {
            return step.kind == WalkStep::Click && step.target.empty();
        }));
        Keep(Frames(game, 15), "garden_dialog");
        ExpectTextInside(LayerWindow(UIScene(game), "dialog_text_parent/dialog_text_area"),
                         LayerWindow(UIScene(game), "dialog_text_parent/dialog_panel"), "dialog phrase");
        // The final credits hold their end title, and a line below says that a click goes on.
        ASSERT_TRUE(PlayUpTo(game, i, WaitFor("credits")));
        ASSERT_TRUE(PlayOne(game, i));
        const GameTools::CreditsScroller* scroller = game.GetCredits()->GetScroller();
        ASSERT_NE(scroller, nullptr);
        TimerManager::Instance()->SetSpeed(5.0f);
        const auto held = [&] {
            return !scroller->GetLines().empty() && scroller->GetLines().back()->GetText() == Text(game, "credits/block_end/title") &&
                   scroller->GetLines().back()->GetPosition().y >= 30.0f + 0.65f * 480.0f - 0.5f;
        };
        const D3D8Test::Image frame = FramesUntil(game, 300, held);
        TimerManager::Instance()->SetSpeed(1.0f);
        Keep(frame, "credits_end");
        ASSERT_TRUE(held());
        EXPECT_EQ(WideToString(Text(game, "credits/block_end/title")), "The End");
        const GUIWindow* goOn = LayerWindow(*game.GetGUI()->GetScene(), "window_credits/back/go_on");
        ASSERT_NE(goOn, nullptr);
        EXPECT_EQ(WideToString(dynamic_cast<const GUITextLabel*>(goOn)->GetText()), WideToString(Text(game, "credits/go_on")));
        EXPECT_GT(CountIn(frame, *goOn, Color(0.75f, 0.68f, 0.52f, 1.0f)), 100);
        ASSERT_TRUE(PlayUpTo(game, i, WaitFor("main_menu")));
        Keep(Frame(game), "credits");
        ASSERT_TRUE(PlayOne(game, i));
        FramesUntil(game, 30, [&] { return game.GetGlobalStore()->GetVariable("MAIN_GAMEPLAY_PROGRESS") == "100"; });
        EXPECT_EQ("100", game.GetGlobalStore()->GetVariable("MAIN_GAMEPLAY_PROGRESS"));
        EXPECT_EQ("1", game.GetGlobalStore()->GetVariable("_is_game_completed_se"));
        // The bonus part: the attic, then the keeper's farewell before the menu comes back.
        ASSERT_TRUE(PlayUpTo(game, i, ClickOn("button_bonus")));
        Keep(Frames(game, 10), "main_menu_bonus");
        ASSERT_TRUE(PlayUpTo(game, i, ClickOn("chest")));
        Keep(Frames(game, 10), "attic");
        ASSERT_TRUE(PlayUpTo(game, i, [](const WalkStep& step) {
            return step.kind == WalkStep::Click && step.target.empty();
        }));
        Keep(Frames(game, 15), "attic_farewell");
        ExpectTextInside(LayerWindow(UIScene(game), "dialog_text_parent/dialog_text_area"),
                         LayerWindow(UIScene(game), "dialog_text_parent/dialog_panel"), "farewell phrase");
        const size_t end = player.Play(game, i);
        EXPECT_TRUE(end >= player.Steps().size() || player.Steps()[end].kind == WalkStep::Run);
    }

    // The user folder as run 1 left it, kept for the cases after the first (run 1 is played when
    // there is none yet).
    static const fs::path& AfterRunOne()
    {
        static const struct Kept {
            fs::path path = fs::temp_directory_path() / ("lm_demo_after_run_1_" + std::to_string(::getpid()));
            ~Kept()
            {
                std::error_code ignored;
                fs::remove_all(path, ignored);
            }
        } kept;
        return kept.path;
    }
    void KeepRunOne() const
    {
        fs::remove_all(AfterRunOne());
        fs::copy(user, AfterRunOne(), fs::copy_options::recursive);
    }
    void StartAfterRunOne()
    {
        if (!fs::exists(AfterRunOne())) {
            EXPECT_TRUE(Play([&](TheGame::Game& game) { PlayRunOne(game); }));
            KeepRunOne();
        }
        fs::remove_all(user);
        fs::create_directories(user.parent_path());
        fs::copy(AfterRunOne(), user, fs::copy_options::recursive);
    }

    DemoPlayer player;
};

} // namespace

// Run 1 from a fresh user folder; the folder it leaves is kept for the cases after it.
TEST_F(DemoPlayThroughHost, RunOneTakesTheKeyAndFindsTheLamp)
{
    EXPECT_TRUE(Play([&](TheGame::Game& game) { PlayRunOne(game); }));
    CheckAfterRunOne();
    if (!HasFailure()) {
        KeepRunOne();
    }
}

// Run 2 in the user folder run 1 left: the garden, the game's end, the bonus part; its log free of
// error lines too.
TEST_F(DemoPlayThroughHost, RunTwoPlaysTheGameToItsEnd)
{
    StartAfterRunOne();
    fs::remove(user / "Larkmoor 8 Survey.html");
    EXPECT_TRUE(Play([&](TheGame::Game& game) { PlayRunTwo(game); }));
    for (const char* quest : {"q_open_gate", "q_light_niche", "q_rune_lock", "q_final_talk"}) {
        EXPECT_TRUE(Solved(quest)) << quest << " not solved";
    }
    EXPECT_TRUE(Solved("q_open_chest", "ce"));
    EXPECT_EQ("", ErrorAndWarningLines());
}

// A profile file damaged between the runs: the profile comes back from its backup and run 2 goes on
// from the last save, in the hall with both items.
TEST_F(DemoPlayThroughHost, ADamagedProfileComesBackFromItsBackup)
{
    StartAfterRunOne();
    const fs::path profile = ProfileFile();
    ASSERT_FALSE(profile.empty());
    std::string bytes = ReadText(profile);
    ASSERT_GT(bytes.size(), 16u);
    for (size_t at = bytes.size() / 2; at < bytes.size(); ++at) {
        bytes[at] = static_cast<char>(~bytes[at]);
    }
    WriteText(profile, bytes);
    fs::remove(user / "Larkmoor 8 Survey.html");
    EXPECT_TRUE(Play([&](TheGame::Game& game) { PlayRestoredIntoTheHall(game); }));
    TheGame::ProfileManager reread(user.wstring());
    ASSERT_NE(nullptr, reread.GetCurrentProfile());
    EXPECT_EQ(L"Ann", reread.GetCurrentProfile()->GetName());
    // The damaged file is the only complaint.
    const std::string errors = ErrorLines();
    EXPECT_NE(errors, "");
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.find(profile.filename().string()), std::string::npos) << line;
    }
}

// A profile file deleted between the runs while the list names it and its backup copy is whole: the
// start does not ask for a new name; the profile comes back from its backup, current, and run 2 goes
// on from the last save, in the hall with both items.
TEST_F(DemoPlayThroughHost, ADeletedProfileFileComesBackFromItsBackup)
{
    StartAfterRunOne();
    const fs::path profile = ProfileFile();
    ASSERT_FALSE(profile.empty());
    fs::remove(profile);
    fs::remove(user / "Larkmoor 8 Survey.html");
    EXPECT_TRUE(Play([&](TheGame::Game& game) { PlayRestoredIntoTheHall(game); }));
    TheGame::ProfileManager reread(user.wstring());
    ASSERT_NE(nullptr, reread.GetCurrentProfile());
    EXPECT_EQ(L"Ann", reread.GetCurrentProfile()->GetName());
    EXPECT_TRUE(fs::is_regular_file(profile));
    EXPECT_EQ("", ErrorLines());
}
