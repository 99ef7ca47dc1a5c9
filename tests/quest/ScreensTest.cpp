/*
 * Drives the Diary and Map screens over the GUI fixture. Scene, text and hint data are written
 * into a scratch folder that becomes the FileManager root, and the screens share a HintSystem,
 * difficulty settings and one variable manager with the tests. The tests steer the screens through
 * Open, Close, Update, pressed controls and scripted variables. They check the script trace,
 * variable values, window state and the scene files saved through a profile that is created on
 * first use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileSystem.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/ParticleSystemManager.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"
#include "gui/support/GUIFixture.h"
#include "guitools/GUIFontTool.h"
#include "guitools/GUITextTool.h"
#include "quest/Diary.h"
#include "quest/DifficultySettings.h"
#include "quest/HintSystem.h"
#include "quest/Map.h"
#include "quest/ProfileHOG.h"
#include "quest/QuestGraph.h"
#include "quest/support/QuestFixture.h"
#include "quest/support/ScreenData.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using namespace QuestEngine;
using QuestTest::FatalOf;
using QuestTest::PressingControls;
using QuestTest::ScriptTrace;

namespace {

// Exact comparison, for positions and sizes the tests expect to land on whole values.
bool Same(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

class ScreensTest : public GUITest::GUIFixture {
protected:
    // Singletons are installed before any data is read, and the FileManager is rooted at the
    // scratch folder before texts and hint files are loaded by their relative paths.
    void SetUp() override
    {
        GUIFixture::SetUp();
        ParticleSystemManager::Instance(new ParticleSystemManager());
        services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        controls = new PressingControls();
        Controls::Instance(controls);
        folder = std::make_unique<LumoraTest::ScratchFolder>("screens");
        FileManager::Instance(new FileManager(folder->Wide(), L"", false));
        keeper = std::make_unique<GameTools::DataKeeper>();
        QuestTest::WriteScreenData(folder->Path(), *keeper);
        fonts = std::make_unique<GUITools::GUIFontTool>();
        texts = std::make_unique<GUITools::GUITextTool>();
        texts->LoadTextFile("data\\texts\\texts.xml");
        HintSystemSources sources;
        sources.variables = &variables;
        sources.navigationPath = "data\\hint_system\\navigation_se.xml";
        sources.questPath = "data\\hint_system\\quest_se.xml";
        sources.alternativePath = "data\\hint_system\\quest_specialty_se.xml";
        hints = std::make_unique<HintSystem>(sources);
        // The hints and the map both read this; tests move it between places to change what is
        // current and reachable.
        variables.SetVariable("_current_place", "hall");
        // Every screen is created under this window; the diary test checks that its root is
        // parented here.
        parent = gui->CreateChildWindow(nullptr);
        // Setup output is cleared so the first checks see only what the test itself causes.
        MessageManager::Instance()->ClearMessages();
    }
    // Screens go first, then the hints, texts and keeper they were built with. The singletons are
    // replaced with fresh instances so no state reaches the next test.
    void TearDown() override
    {
        map.reset();
        diary.reset();
        profile.reset();
        hints.reset();
        texts.reset();
        fonts.reset();
        keeper.reset();
        services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        Controls::Instance(new Controls());
        FileManager::Instance(new FileManager(L"", L"", false));
        folder.reset();
        GUIFixture::TearDown();
    }

    // Calling it again replaces, and so destroys, the previous map.
    void MakeMap() { map = std::make_unique<Map>(nullptr, texts.get(), keeper.get(), nullptr, hints.get(), &difficulty, &variables, parent); }
    // The description's name "diary" is the suffix in the variables below, such as
    // "_diary_state-diary".
    void MakeDiary()
    {
        diary = std::make_unique<Diary>(DiaryDescription{"diary", "data\\diary\\scene.xml", "book_open", "book_close"},
                                        texts.get(), keeper.get(), nullptr, &variables, parent);
    }
    // Built and activated only on first use, so save and load calls in one test share the same
    // profile folder.
    ProfileHOG& Profile()
    {
        if (profile == nullptr) {
            profile = std::make_unique<ProfileHOG>(ProfileHOG::ModeNew, L"Ann", folder->Wide() + L"/user", false, "KTWPF",
                                                   100);
            profile->Activate(true);
        }
        return *profile;
    }
    std::string Var(const std::string& name) const { return variables.GetVariable(name); }
    // Clears logged messages so that the following trace and log checks see only new output.
    void Clear() { MessageManager::Instance()->ClearMessages(); }

    // Kept so tests can press and release controls by name.
    PressingControls* controls = nullptr;
    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    std::unique_ptr<GameTools::DataKeeper> keeper;
    std::unique_ptr<GUITools::GUIFontTool> fonts;
    std::unique_ptr<GUITools::GUITextTool> texts;
    SceneTools::SceneVariableManager variables;
    std::unique_ptr<HintSystem> hints;
    TheGame::DifficultySettings difficulty;
    GUIWindow* parent = nullptr;
    std::unique_ptr<ProfileHOG> profile;
    std::unique_ptr<Map> map;
    std::unique_ptr<Diary> diary;
};

} // namespace

TEST_F(ScreensTest, DiaryOpensOnceClosesAndForwardsClicks)
{
    MakeDiary();
    EXPECT_EQ(Var("_diary_state-diary"), "closed");
    EXPECT_EQ(diary->GetRootWindow()->GetParent(), parent);
    // The second Open changes nothing; the trace holds a single "diary-open".
    diary->Open();
    diary->Open();
    EXPECT_EQ(ScriptTrace(), "diary-open");
    EXPECT_TRUE(diary->IsOpen());
    diary->Update(false);
    // The state variable reads "opened" only after an Update, not right after Open.
    EXPECT_EQ(Var("_diary_state-diary"), "opened");

    // A click reaches "ON_CLICK_" + the path with "___" for "/", only where the scripts define it.
    SceneTools::ScenePlayer* scene = diary->GetScenePlayer();
    // Only page/tab has a handler in the scripts; page/note and page produce no trace.
    for (const auto& [layer, trace] : {std::pair{"page/tab", "diary-tab"}, {"page/note", ""}, {"page", ""}}) {
        SCOPED_TRACE(layer);
        scene->FindLayer(layer)->GetWindow()->SetHovered(true);
        diary->Update(false); // registers the hovered layer
        EXPECT_EQ(scene->GetLayerUnderCursor(), scene->FindLayer(layer));
        EXPECT_TRUE(diary->IsLayerUnderCursor());
        Clear();
        // The press and the release each surround an Update, so the click is seen as one press.
        controls->Press("MOUSE1", true);
        diary->Update(false);
        controls->Press("MOUSE1", false);
        EXPECT_EQ(ScriptTrace(), trace);
        scene->FindLayer(layer)->GetWindow()->SetHovered(false);
    }
    // Update(true) disables the root window and pauses the scene; the next Update(false) enables
    // it again.
    diary->Update(true);
    EXPECT_FALSE(diary->GetRootWindow()->IsEnabled());
    EXPECT_EQ(diary->GetScenePlayer()->GetRunState(), SceneTools::ScenePlayer::Paused);
    diary->Update(false);
    EXPECT_TRUE(diary->GetRootWindow()->IsEnabled());

    // Closed: no click is taken.
    Clear();
    diary->Close();
    // The second Close adds no second "diary-close".
    diary->Close();
    scene->FindLayer("page/tab")->GetWindow()->SetHovered(true);
    diary->Update(false);
    controls->Press("MOUSE1", true);
    diary->Update(false);
    controls->Press("MOUSE1", false);
    // The click while closed adds nothing after "diary-close".
    EXPECT_EQ(ScriptTrace(), "diary-close");
    EXPECT_EQ(Var("_diary_state-diary"), "closed");

    // The close request is taken for one update.
    variables.SetVariable("_diary_close-diary", "1");
    diary->Update(false);
    EXPECT_TRUE(diary->IsCloseRequested());
    // The request variable is cleared once it is taken.
    EXPECT_EQ(Var("_diary_close-diary"), "");
    diary->Update(false);
    // With the variable already cleared, the second Update drops the request.
    EXPECT_FALSE(diary->IsCloseRequested());
}

TEST_F(ScreensTest, DiarySavesItsSceneAndWhetherItWasOpen)
{
    MakeDiary();
    diary->Open();
    // While open, SaveState sets the profile flag and "_diary_saved_" and writes the scene file
    // under the profile.
    diary->SaveState(Profile());
    EXPECT_EQ(Var("_profile_diary_state_diary"), "1");
    EXPECT_EQ(Var("_diary_saved_"), "1");
    EXPECT_TRUE(std::filesystem::exists(ResolveNativePath(Profile().SceneStatePath(L"diary"))));
    diary->Close();
    diary->SaveState(Profile());
    // While closed, the flag is saved as empty.
    EXPECT_EQ(Var("_profile_diary_state_diary"), "");

    variables.SetVariable("_profile_diary_state_diary", "1");
    MakeDiary();
    // LoadState opens or closes the diary according to the flag variable alone.
    diary->LoadState(Profile());
    EXPECT_TRUE(diary->IsOpen());
    variables.SetVariable("_profile_diary_state_diary", "");
    diary->LoadState(Profile());
    EXPECT_FALSE(diary->IsOpen());
}

TEST_F(ScreensTest, MapMarksReachableActiveAndCurrentSlots)
{
    MakeMap();
    // Slot order is the order of the location names; each later mark string has one character per
    // slot.
    EXPECT_EQ(map->GetLocationNames(), (std::vector<std::string>{"house", "garden", "cellar", "tower"}));
    EXPECT_EQ(map->GetSlots()[1].title, L"Garden of many roses");
    EXPECT_EQ(Var("_map_state"), "closed");
    EXPECT_FALSE(map->GetScroll()->IsVisible());

    // First refresh: reachable "1", others "0". From the tower nothing else is reachable: "2" for
    // what was reachable once.
    map->RefreshLocations();
    // From hall, house and garden are reachable (1), while cellar and tower are not (0).
    EXPECT_EQ(Var("_engine_map_per_scene_enter_availabled_scenes"), "1100");
    variables.SetVariable("_current_place", "tower");
    map->RefreshLocations();
    // From tower only tower is reachable now; house and garden, reachable before, become 2.
    EXPECT_EQ(Var("_engine_map_per_scene_enter_availabled_scenes"), "2201");
    // A saved value shorter than the slot list: positions past its end were never marked.
    variables.SetVariable("_engine_map_per_scene_enter_availabled_scenes", "2");
    map->RefreshLocations();
    EXPECT_EQ(Var("_engine_map_per_scene_enter_availabled_scenes"), "2001");

    // Open: active quests (hints on and off), the current slot, the copy of the marks, the hooks.
    variables.SetVariable("_current_place", "hall");
    variables.SetVariable("_engine_map_per_scene_enter_availabled_scenes", "");
    const struct {
        int hints;
        const char* active;
    } rows[] = {{1, "1100"}, {0, "0000"}};
    for (const auto& row : rows) {
        // With hints off, no slot is marked active.
        difficulty.hintEnabled = row.hints;
        Clear();
        map->Open();
        map->Open();
        EXPECT_EQ(ScriptTrace(), "map-open");
        EXPECT_TRUE(map->IsOpen());
        EXPECT_EQ(Var("_map_state"), "opened");
        EXPECT_EQ(Var("_engine_map_active_quests"), row.active);
        // The current place is given as a 1-based slot number: hall lies in house, slot 1.
        EXPECT_EQ(Var("_engine_map_current_place"), "1");
        // Holds the same marks as the per-scene variable after the refresh that Open performs.
        EXPECT_EQ(Var("_engine_map_availabled_scenes"), "1100");
        map->Close();
        map->Close();
        EXPECT_EQ(ScriptTrace(), "map-open map-close");
        EXPECT_EQ(Var("_map_state"), "closed");
    }
    // Solved quests are no longer active; the key opens the cellar.
    difficulty.hintEnabled = 1;
    // This solves the hall click quest and the key quest; the key then makes the cellar reachable.
    hints->OnLayerClicked("hq_layer", "hall");
    hints->OnItemCollected("key");
    variables.SetVariable("_current_place", "yard");
    map->Open();
    // Only cellar keeps an active quest; yard lies in garden, slot 2.
    EXPECT_EQ(Var("_engine_map_active_quests"), "0010");
    EXPECT_EQ(Var("_engine_map_current_place"), "2");
    // The marks were reset to empty before, so all values are fresh: house, garden and cellar are
    // reachable.
    EXPECT_EQ(Var("_engine_map_per_scene_enter_availabled_scenes"), "1110");
    map->Close();

    Clear();
    // ManualStartup runs the startup hook.
    map->ManualStartup();
    EXPECT_EQ(ScriptTrace(), "map-startup");
}

TEST_F(ScreensTest, MapAlternativeQuestsOfASharedLocation)
{
    MakeMap();
    // hall and hall_2 share "house"; the coin of hall_2 is an unsolved alternative quest.
    map->RefreshLocations();
    // Nothing is marked for house until the coin quest of hall_2 is solved.
    EXPECT_EQ(Var("_is_solved_alternative_objects_house"), "");
    hints->OnItemCollected("coin");
    map->RefreshLocations();
    EXPECT_EQ(Var("_is_solved_alternative_objects_house"), "1");
    variables.SetVariable("_current_place", "yard");
    map->RefreshLocations();
    // From yard, the mark for garden is set as well.
    EXPECT_EQ(Var("_is_solved_alternative_objects_garden"), "1");
}

TEST_F(ScreensTest, MapGoToPlaceAndFatalData)
{
    MakeMap();
    const struct {
        const char* value;
        const char* place;
        bool warned;
    } rows[] = {{"", "", false},   {"2", "garden", false}, {"4", "tower", false}, {"0", "", true},
                {"5", "", true},   {"x", "", true},        {"2x", "", true},      {"-1", "", true},
                {"99999999999999999999", "", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        Clear();
        variables.SetVariable("_map_go_to_place", row.value);
        EXPECT_EQ(map->GetGoToPlace(), row.place);
        EXPECT_EQ(QuestTest::LoggedLines(MessageManager::LevelWarning).size(), row.warned ? 1u : 0u);
    }

    variables.SetVariable("_current_place", "moon");
    // A current place that is missing from the navigation data is fatal for both a refresh and
    // Open.
    EXPECT_EQ(FatalOf([&] { map->RefreshLocations(); }), "Map: Cannot find location 'moon' in navigation graph!");
    EXPECT_EQ(FatalOf([&] { map->Open(); }), "Map: Cannot find location 'moon' in navigation graph!");
    // The map is dropped before its scene file is rewritten, so each MakeMap below reads the new
    // file.
    map.reset();

    for (const auto& [missing, message] :
         {std::pair{"opened_picture", "Map: Cannot find layer for icon 'root_container/slot_garden/slot/opened_picture'"},
          {"scene_name_label", "Map: Cannot find scroll parent layer 'root_container/slot_garden/slot/scene_name_label'"}}) {
        // The scene file is rewritten without the named layer, so building the map stops with the
        // message that names its path.
        folder->Write("data/map/scene.xml", QuestTest::MapScene(missing));
        EXPECT_EQ(FatalOf([&] { MakeMap(); }), message);
    }
    folder->Write("data/map/scene.xml", QuestTest::MapScene());
    // Without the scene names file, building is fatal; the text is not checked.
    std::filesystem::remove(folder->Path() / "data/map/scenes_names.xml");
    EXPECT_NE(FatalOf([&] { MakeMap(); }), "<no fatal>");
}

TEST_F(ScreensTest, HoveredSlotShowsItsTitleOnce)
{
    MakeMap();
    // Marks only the given slot's picture as hovered (none for -1), then lets the map pick it up
    // on Update.
    const auto hover = [&](int slot) {
        for (size_t i = 0; i < map->GetSlots().size(); ++i) {
            map->GetSlots()[i].openedPicture->GetWindow()->SetHovered(static_cast<int>(i) == slot);
        }
        map->Update(false);
    };
    hover(1);
    EXPECT_EQ(map->GetHoveredSlot(), 1);
    EXPECT_TRUE(map->GetScroll()->IsVisible());
    EXPECT_EQ(map->GetScroll()->GetParentWindow(), map->GetSlots()[1].labelWindow);
    // The scroll is placed under the hovered slot's label window, at a fixed offset and depth.
    EXPECT_TRUE(Same(map->GetScroll()->GetPosition(), Vector2(50.0f, 90.0f)));
    EXPECT_EQ(map->GetScroll()->GetDepth(), 500);
    GUITextLabel* title = map->GetTitleLabel();
    EXPECT_EQ(title->GetText(), L"Garden of many roses");
    EXPECT_TRUE(Same(title->GetPosition(), Vector2(-245.0f, 7.0f)));
    EXPECT_TRUE(Same(title->GetSize(), Vector2(490.0f, 29.0f)));
    EXPECT_EQ(title->GetAlignment(), 3u);
    // The scroll opens as far as the title needs.
    const AnimationControl* control = map->GetScroll()->GetModelAnimationControl();
    ASSERT_NE(control, nullptr);
    const float frames = static_cast<float>(QuestTest::kScrollFrames);
    const float w = title->PrepareText().GetHalfSize().x;
    EXPECT_GT(w, 0.0f);
    EXPECT_FALSE(control->IsPlaying());
    // w is half the title's width, so the frame is the full width over 512, times the frame count,
    // plus 5, capped at the last frame.
    EXPECT_FLOAT_EQ(control->GetFrame(), std::min(frames, w * 2.0f / 512.0f * frames + 5.0f));

    // Hovered on: not shown again (the label keeps what was put in it).
    title->SetText(L"changed");
    hover(1);
    EXPECT_EQ(title->GetText(), L"changed");
    hover(-1);
    // With no slot hovered, the scroll is hidden.
    EXPECT_FALSE(map->GetScroll()->IsVisible());
    hover(2);
    EXPECT_EQ(title->GetText(), L"Cellar");
    const float shortFrame = control->GetFrame();
    // The shorter "Cellar" title opens the scroll less far.
    EXPECT_LT(shortFrame, std::min(frames, w * 2.0f / 512.0f * frames + 5.0f));
    hover(1);
    // Hovering a different slot and then returning shows the title again.
    EXPECT_EQ(title->GetText(), L"Garden of many roses");

    // A title wider than the scroll opens it fully.
    hover(3);
    // Slot 3's title is wider than the scroll, so the frame reaches the cap.
    EXPECT_FLOAT_EQ(control->GetFrame(), frames);

    // The map's close button request is taken for one update.
    variables.SetVariable("_map_close_button_pressed", "x");
    map->Update(false);
    EXPECT_TRUE(map->IsCloseRequested());
    // The request variable is cleared once taken, as with the diary.
    EXPECT_EQ(Var("_map_close_button_pressed"), "");
    map->Update(true);
    EXPECT_FALSE(map->IsCloseRequested());
    // Update(true) drops the request and disables the root window.
    EXPECT_FALSE(map->GetRootWindow()->IsEnabled());
}

TEST_F(ScreensTest, MapSceneStateGoesThroughTheProfile)
{
    MakeMap();
    map->SaveState(Profile());
    EXPECT_TRUE(std::filesystem::exists(ResolveNativePath(Profile().SceneStatePath(L"_map"))));
    MakeMap();
    map->LoadState(Profile());
    // A freshly built map that loads the saved snapshot runs its scene.
    EXPECT_EQ(map->GetScenePlayer()->GetRunState(), SceneTools::ScenePlayer::Running);

    // Damaged snapshots are logged; the scenes stay as they are.
    MakeDiary();
    for (const wchar_t* name : {L"_map", L"diary"}) {
        // Three bytes stand in for each snapshot, too short to be a scene state.
        LumoraTest::WriteFileBytes(ResolveNativePath(Profile().SceneStatePath(name)), {1, 2, 3});
    }
    Clear();
    map->GetScenePlayer()->SetPaused(true);
    map->LoadState(Profile());
    // The failed load leaves the map scene paused, as it was before.
    EXPECT_EQ(map->GetScenePlayer()->GetRunState(), SceneTools::ScenePlayer::Paused);
    variables.SetVariable("_profile_diary_state_diary", "1");
    diary->LoadState(Profile());
    // The diary still opens from its flag, even though its scene snapshot failed to load.
    EXPECT_TRUE(diary->IsOpen());
    const std::vector<std::string> errors = QuestTest::LoggedLines(MessageManager::LevelError);
    const auto logged = [&](const std::string& start) {
        return std::any_of(errors.begin(), errors.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    // Each screen logs its failure with its own prefix; only the line starts are compared.
    EXPECT_TRUE(logged("Map: Scene state '"));
    EXPECT_TRUE(logged("Diary 'diary': Scene state '"));
}
