// The demo game's data through the game's own readers: levels, quests and navigation of both parts,
// every level's resource lists, scenes, item list, hints, glints and mini-games, loaded as the running
// level loads them, with no error line in the log; the clickable objects stand where the pictures'
// table says and their pictures carry their key colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "demo/DemoData.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Image.h"
#include "engine/render/TextureImage.h"
#include "framework/LevelManagerBase.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/GameLogicData.h"
#include "game/play/level/LevelManager.h"
#include "game/session/GameData.h"
#include "game/session/Profile.h"
#include "game/support/DemoRun.h"
#include "game/support/Walkthrough.h"
#include "gametools/GameSoundManager.h"
#include "gametools/VideoFile.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "guitools/GUIFontTool.h"
#include "guitools/GUITextTool.h"
#include "quest/GamePartState.h"
#include "quest/GroupManager.h"
#include "quest/HintSystem.h"
#include "quest/QuestGraph.h"
#include "quest/support/QuestFixture.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"
#include "tools/demo_art/DemoArt.h"
#include "tools/fontbaker/DemoFonts.h"
#include "tools/menu/MenuDemoData.h"

using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace {

// Error and fatal lines of the log since it was last cleared.
std::vector<std::string> ErrorLines()
{
    // Error lines come first and fatal lines are appended after them, so the result is grouped by
    // level, not by time.
    std::vector<std::string> lines = QuestTest::LoggedLines(3);
    for (const std::string& fatal : QuestTest::LoggedLines(4)) {
        lines.push_back(fatal);
    }
    return lines;
}

// A pixel's colour as 0xRRGGBB.
u32 Rgb(const u8* p)
{
    // Reads bytes 0, 1 and 2 as red, green and blue. For example, 0x12 0x34 0x56 gives 0x123456.
    return (static_cast<u32>(p[0]) << 16) | (static_cast<u32>(p[1]) << 8) | p[2];
}

// Two colours 0xRRGGBB within that many levels a channel.
bool Within(u32 a, u32 b, int levels)
{
    for (int shift : {16, 8, 0}) {
        // Each channel is checked on its own. 0x102030 against 0x132030 differs by 3 in red only,
        // so it passes with 3 levels.
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > levels) {
            return false;
        }
    }
    return true;
}

// Joining the lines lets one EXPECT_EQ against "" print every error line when it fails.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The demo tree is written once for all cases: the writers of the build's data step.
class DemoData : public GUITest::GUIFixture {
protected:
    static void SetUpTestSuite()
    {
        // The tree is static and written once per suite, since every test only reads it. Each test
        // gets its own user folder for profiles.
        tree = new LumoraTest::ScratchFolder("demo_data");
        Demo::WriteDemoData(tree->Path());
        FontBaker::WriteDemoFonts(tree->Path());
        Demo::WriteStartUpData(tree->Path());
        LumoraTools::WriteMenuDemoData(tree->Path());
        LumoraTools::WriteDemoArt(tree->Path());
        LumoraTools::WriteDemoModels(tree->Path());
    }
    static void TearDownTestSuite()
    {
        delete tree;
        tree = nullptr;
    }
    void SetUp() override
    {
        GUIFixture::SetUp();
        user = std::make_unique<LumoraTest::ScratchFolder>("demo_data_user");
        // Every test bases the file manager on the demo tree, so the relative "data\\..." paths
        // resolve there.
        FileManager::Instance(new FileManager(tree->Wide(), L"", false));
        // The registry is process-wide, so it is cleared on both sides of each test to keep layers
        // from carrying over.
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        texts = std::make_unique<GUITools::GUITextTool>();
        texts->LoadTextFile("data\\texts\\game_texts.xml");
        // The game's own keeper with the lists that the levels' pictures need beside their own.
        game = std::make_unique<TheGame::GameData>();
        // The lists the game object makes at once, then those it declares.
        for (const char* list : {"data\\ui\\game_ui_resources_loaded.xml", "data\\cursors\\resources.xml",
                                 "data\\ingame_ui\\resources.xml", "data\\inventory\\resources.xml",
                                 "data\\diary\\resources.xml", "data\\map\\resources.xml",
                                 "data\\scenes\\common\\resources.xml",
                                 "data\\scenes\\common\\resources_subscreens.xml",
                                 "data\\ho_puzzle\\resources.xml"}) {
            game->LoadResourcesFile(list, true);
        }
        game->LoadExtraStep(-1);
        // The parent window for the windows that the HUD and game logic create. TearDown destroys
        // it.
        parent = GUIManager::Instance()->CreateChildWindow(nullptr);
        // Lines logged during setup must not count against the test.
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        // Teardown runs roughly in reverse order of creation. The profile goes before the user
        // folder it lives in, and the parent window goes before the GUI fixture's own teardown.
        profile.reset();
        game.reset();
        texts.reset();
        GUIManager::Instance()->DestroyWindow(parent);
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        user.reset();
        GUIFixture::TearDown();
    }

    void MakeProfile(int part)
    {
        profile = std::make_unique<TheGame::Profile>(TheGame::Profile::ModeNew, L"Ann", user->Wide(), false);
        // The profile is activated before the part is set.
        profile->Activate(true);
        profile->SetGamePart(part);
    }

    static LumoraTest::ScratchFolder* tree;
    std::unique_ptr<LumoraTest::ScratchFolder> user;
    std::unique_ptr<GUITools::GUITextTool> texts;
    std::unique_ptr<TheGame::GameData> game;
    std::unique_ptr<TheGame::Profile> profile;
    GUIWindow* parent = nullptr;
};

LumoraTest::ScratchFolder* DemoData::tree = nullptr;

// Absolute GUI place of a layer: its window's position (lower-left corner) and size.
void ExpectAt(SceneTools::ScenePlayer* scene, const LumoraTools::DemoObject& object)
{
    SceneTools::SceneLayer* layer = scene->FindLayer(object.layer);
    ASSERT_NE(layer, nullptr) << object.scene << "/" << object.layer;
    const GUIWindow* window = layer->GetWindow();
    ASSERT_NE(window, nullptr) << object.layer;
    // Position relative to the scene's window. A scene window at (0, 0) and a layer window at
    // (100, 200) give (100, 200), which is compared with the object's table entry.
    const Vector2 at = window->GetAbsolutePosition() - scene->GetWindow()->GetAbsolutePosition();
    EXPECT_FLOAT_EQ(at.x, object.x) << object.scene << "/" << object.layer;
    EXPECT_FLOAT_EQ(at.y, object.y) << object.scene << "/" << object.layer;
    EXPECT_FLOAT_EQ(window->GetSize().x, object.w) << object.layer;
    EXPECT_FLOAT_EQ(window->GetSize().y, object.h) << object.layer;
}

} // namespace

TEST_F(DemoData, EveryLevelOfBothPartsLoadsWithoutErrorLines)
{
    const struct {
        int part;
        std::vector<std::string> places;
        int quests;
    } parts[] = {{0, {"hall", "study", "garden"}, 6}, {1, {"attic"}, 1}};
    for (const auto& part : parts) {
        MakeProfile(part.part);
        TheGame::LevelManager levels;
        QuestEngine::HintSystem* hints = profile->GetHintSystem();
        ASSERT_NE(hints, nullptr);
        EXPECT_EQ(hints->GetQuestGraphA()->GetQuests().size(), static_cast<size_t>(part.quests));
        // The flag asks for the second part's start, which must be the part's own stage at level
        // 0.
        const TheGame::LevelLocation start = levels.GetStartPlace(part.part == 1);
        EXPECT_EQ(start.stage, part.part);
        EXPECT_EQ(start.level, 0);
        ASSERT_EQ(levels.GetLevels(part.part).size(), part.places.size());
        for (size_t i = 0; i < part.places.size(); ++i) {
            GameFramework::LevelRecord* level = levels.GetLevel(part.part, static_cast<i32>(i));
            TheGame::GameLogicData keeper;
            // A count of zero would mean the level's resource lists loaded nothing.
            EXPECT_NE(0u, GameTest::LoadLevelResources(levels, level, keeper)) << part.places[i];
            auto logic = std::make_unique<TheGame::GameLogic>(nullptr, levels.GetStage(part.part), level, &levels,
                                                              nullptr, nullptr, profile.get(), nullptr, game.get(),
                                                              &keeper, texts.get(), parent, parent, nullptr);
            EXPECT_EQ(logic->GetPlace(), part.places[i]);
            bool loaded = false;
            // Load returns false while it is still loading. Up to ten calls are allowed, and the
            // loop stops at the first true.
            for (int call = 0; call < 10 && !loaded; ++call) {
                loaded = logic->Load();
            }
            ASSERT_TRUE(loaded) << part.places[i];
            for (const LumoraTools::DemoObject& object : LumoraTools::kDemoObjects) {
                if (part.places[i] == object.scene) {
                    ExpectAt(logic->GetMainScene(), object);
                }
            }
            // The logic is destroyed before the error lines are read, so lines logged during its
            // teardown are caught too.
            logic.reset();
            EXPECT_EQ(Joined(ErrorLines()), "") << part.places[i];
            // Cleared so each level is checked only on its own lines.
            MessageManager::Instance()->ClearMessages();
        }
        profile.reset();
    }
}

TEST_F(DemoData, TheStudyIsTheHiddenObjectRoomWithTheLampAsReward)
{
    MakeProfile(0);
    TheGame::LevelManager levels;
    const TheGame::LevelLocation at = levels.FindLevelByPlace("study");
    GameFramework::LevelRecord* level = levels.GetLevel(at.stage, at.level);
    TheGame::GameLogicData keeper;
    GameTest::LoadLevelResources(levels, level, keeper);
    TheGame::GameLogic logic(nullptr, levels.GetStage(at.stage), level, &levels, nullptr, nullptr, profile.get(), nullptr,
                             game.get(), &keeper, texts.get(), parent, parent, nullptr);
    // Calls Load until it reports done; unlike the first test, there is no limit on the number of
    // calls.
    while (!logic.Load()) {
    }
    EXPECT_TRUE(logic.HasItemLists());
    EXPECT_EQ(logic.GetRewardItemLayer(), "lamp");
    ASSERT_EQ(logic.GetItemLists().size(), 1u);
    const QuestEngine::GroupManager& list = *logic.GetItemLists()[0];
    EXPECT_EQ(list.GetGroupCount(), 3u);
    // Three groups holding five items in all, three of which share coin_2's group and its "Coin
    // x3" title.
    EXPECT_EQ(list.GetRemainingItemCount(), 5u);
    EXPECT_EQ(list.FindGroupOfItem("coin_2")->GetItemCount(), 3u);
    EXPECT_EQ(list.FindGroupOfItem("coin_2")->GetTitleText(), L"Coin x3");
    EXPECT_NE(logic.GetHintManager(), nullptr);
    EXPECT_EQ(Joined(ErrorLines()), "");
}

TEST_F(DemoData, ObjectPicturesCarryTheirKeyColours)
{
    for (const LumoraTools::DemoObject& object : LumoraTools::kDemoObjects) {
        const std::string scene = object.scene;
        const std::string layer = object.layer;
        const std::string file =
            scene == "icons" ? "data\\inventory\\icons\\" + std::string(object.picture) + ".png"
            : scene == "ui"  ? "data\\ingame_ui\\" + std::string(object.picture) + ".png"
                             : "data\\scenes\\" + scene + "\\" + layer.substr(layer.rfind('/') + 1) + ".png";
        SCOPED_TRACE(file);
        Image image;
        ASSERT_TRUE(image.Load(file));
        // 32 bits is required because every texel below is read as 4 bytes.
        ASSERT_EQ(image.GetBits(), 32u);
        // Power-of-two sides, stretched over the object's place.
        const u32 w = image.GetWidth();
        const u32 h = image.GetHeight();
        // Each side is the power of two that the object's size rounds up to, e.g. 100 gives 128.
        EXPECT_EQ(w, NextPowerOfTwo(static_cast<u32>(object.w)));
        EXPECT_EQ(h, NextPowerOfTwo(static_cast<u32>(object.h)));
        const u8* data = image.GetData();
        // Row-major address of a texel, 4 bytes each.
        const auto at = [&](u32 x, u32 y) { return data + (static_cast<std::size_t>(y) * w + x) * 4; };

        // A patch of exactly the key colour, a picture around it.
        int keyed = 0;
        int opaque = 0;
        float cx = 0.0f, cy = 0.0f;
        for (u32 y = 0; y < h; ++y) {
            for (u32 x = 0; x < w; ++x) {
                const u8* p = at(x, y);
                opaque += p[3] > 128;
                if (p[3] == 255 && Rgb(p) == object.key) {
                    ++keyed;
                    cx += static_cast<float>(x);
                    cy += static_cast<float>(y);
                }
            }
        }
        // At least 12 texels of exactly the key colour, and more than five times as many opaque
        // ones, so the key is a small patch inside a larger picture.
        ASSERT_GE(keyed, 12);
        EXPECT_GT(opaque, keyed * 5);
        // The centroid of the key patch. radius below is the distance from it to the farthest key
        // texel.
        cx /= static_cast<float>(keyed);
        cy /= static_cast<float>(keyed);
        float radius = 0.0f;
        for (u32 y = 0; y < h; ++y) {
            for (u32 x = 0; x < w; ++x) {
                if (at(x, y)[3] == 255 && Rgb(at(x, y)) == object.key) {
                    radius = std::max(radius, std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy));
                }
            }
        }

        // A player does not see it: each channel within 8 levels of the art just around it (the middle
        // value of a ring). Nothing else of the picture comes within 3 levels of it.
        std::vector<int> ring[3];
        int alike = 0;
        for (u32 y = 0; y < h; ++y) {
            for (u32 x = 0; x < w; ++x) {
                const u8* p = at(x, y);
                const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
                // The ring runs from 2 to 4 texels beyond the patch and takes only near-opaque
                // texels.
                if (p[3] > 200 && d >= radius + 2.0f && d <= radius + 4.0f) {
                    for (int c = 0; c < 3; ++c) {
                        ring[c].push_back(p[c]);
                    }
                }
                // Any texel more than 1.5 beyond the patch that comes within 3 levels of the key
                // counts against the picture.
                alike += p[3] > 100 && d > radius + 1.5f && Within(Rgb(p), object.key, 3);
            }
        }
        ASSERT_GE(ring[0].size(), 12u);
        for (int c = 0; c < 3; ++c) {
            // nth_element puts the median at the middle index; for 13 values that is index 6.
            std::nth_element(ring[c].begin(), ring[c].begin() + ring[c].size() / 2, ring[c].end());
            // Shifts 16, 8 and 0 select the key's red, green and blue for c = 0, 1 and 2.
            EXPECT_LE(std::abs(ring[c][ring[c].size() / 2] - static_cast<int>((object.key >> (16 - 8 * c)) & 0xFF)), 8)
                << "channel " << c;
        }
        EXPECT_EQ(alike, 0);

        // Nor does the room's picture behind the object's place (rows bottom-up, as the place's y), nor
        // what the room draws in front of its objects (the study's clutter: its opaque texels).
        if (scene == "hall" || scene == "study" || scene == "garden" || scene == "attic") {
            for (const char* picture : {"back", "front"}) {
                const std::string roomFile = "data\\scenes\\" + scene + "\\" + picture + ".png";
                // The back picture is required; the front picture is checked only when the room
                // has one.
                if (std::string(picture) == "front" && !FileManager::Instance()->Exists(roomFile)) {
                    continue;
                }
                SCOPED_TRACE(roomFile);
                Image room;
                ASSERT_TRUE(room.Load(roomFile));
                // Scales from screen coordinates to the room picture. A room picture half the
                // screen's width gives sx = 0.5, so an object at x = 200 starts at texel 100.
                const float sx = static_cast<float>(room.GetWidth()) / LumoraTools::kScreenWidth;
                const float sy = static_cast<float>(room.GetHeight()) / LumoraTools::kScreenHeight;
                int behind = 0;
                for (u32 y = static_cast<u32>(object.y * sy); y < static_cast<u32>((object.y + object.h) * sy); ++y) {
                    for (u32 x = static_cast<u32>(object.x * sx); x < static_cast<u32>((object.x + object.w) * sx); ++x) {
                        const u8* p = room.GetData() + (static_cast<std::size_t>(y) * room.GetWidth() + x) * 4;
                        // Only near-opaque room texels can hide or match the key.
                        behind += p[3] >= 250 && Within(Rgb(p), object.key, 3);
                    }
                }
                EXPECT_EQ(behind, 0);
            }
        }
    }
}

TEST_F(DemoData, TheHUDAndTheHallLoadTogetherWithoutErrorLines)
{
    GUITools::GUIFontTool fonts;
    GameTools::GameSoundManager sounds(1.0f, 1.0f, 1.0f, 1.0f);
    sounds.LoadSounds("data\\audio\\audio.xml");
    texts->LoadTextFile("data\\texts\\texts.xml");
    MakeProfile(0);
    // The current place is set to the hall before the HUD loads.
    profile->GetSceneVariableManager()->SetVariable("_current_place", "hall");
    auto hud = std::make_unique<TheGame::HUDManager>(nullptr, &sounds, profile.get(), nullptr, game.get(), texts.get(),
                                                     parent);
    hud->Load();
    TheGame::LevelManager levels;
    GameFramework::LevelRecord* level = levels.GetLevel(0, 0);
    TheGame::GameLogicData keeper;
    GameTest::LoadLevelResources(levels, level, keeper);
    {
        TheGame::GameLogic logic(nullptr, levels.GetStage(0), level, &levels, &sounds, nullptr, profile.get(), nullptr,
                                 game.get(), &keeper, texts.get(), parent, parent, hud.get());
        while (!logic.Load()) {
        }
    }
    hud.reset();
    EXPECT_EQ(Joined(ErrorLines()), "");
}

// Every click of the walkthrough that names a layer lands inside that layer's place in its scene file
// (positions add up along the layer path; y up).
TEST_F(DemoData, WalkthroughClicksLandOnTheirLayers)
{
    std::ifstream file(GameTest::WalkthroughFile());
    std::stringstream text;
    text << file.rdbuf();
    // Reads the whole walkthrough file as one string before parsing it.
    const std::vector<GameTest::WalkStep> steps = GameTest::ParseWalkthrough(text.str());
    ASSERT_FALSE(steps.empty());
    int named = 0;
    for (const GameTest::WalkStep& step : steps) {
        if (step.kind != GameTest::WalkStep::Click || step.target.empty()) {
            continue;
        }
        ++named;
        // A target is a scene file, a colon, then a '/'-separated layer path.
        const size_t colon = step.target.find(':');
        ASSERT_NE(colon, std::string::npos) << "line " << step.line;
        std::string scenePath = "data\\" + step.target.substr(0, colon);
        // The scene path is resolved under data with backslash separators.
        std::replace(scenePath.begin(), scenePath.end(), '/', '\\');
        GameTools::XMLNode<char>* parsed = nullptr;
        GameTools::XMLParser().LoadFile(scenePath, parsed);
        // LoadFile fills parsed, and the unique_ptr takes ownership of it.
        const std::unique_ptr<GameTools::XMLNode<char>> root(parsed);
        ASSERT_NE(root, nullptr) << scenePath;
        const GameTools::XMLNode<char>* node = root->GetChildByName("layers");
        Vector2 at(0.0f, 0.0f);
        Vector2 size(0.0f, 0.0f);
        std::stringstream path(step.target.substr(colon + 1));
        std::string name;
        // Adds up each layer's position along the path and keeps the size of the last layer found.
        while (node != nullptr && std::getline(path, name, '/')) {
            node = node->GetChildByName(name);
            if (node != nullptr) {
                Vector2 position(0.0f, 0.0f);
                node->GetAttribute("position", position);
                at = at + position;
                node->GetAttribute("size", size);
            }
        }
        // A null node means a name on the path was not found under its parent.
        ASSERT_NE(node, nullptr) << "line " << step.line << ": " << step.target;
        EXPECT_TRUE(step.x >= at.x && step.x <= at.x + size.x && step.y >= at.y && step.y <= at.y + size.y)
            << "line " << step.line << ": " << step.target << " lies at " << at.x << " " << at.y << ", size " << size.x
            << " " << size.y;
    }
    // At least 20 named clicks, so the check covers a real share of the walkthrough.
    EXPECT_GE(named, 20);
}

// The video logo does not flash: the mean brightness of its frames (relative luminance, 0..1) turns
// by a tenth or more at most six times, three flashes, within any second.
TEST_F(DemoData, TheVideoLogoDoesNotFlash)
{
    // Drawn at a quarter of the screen's size (the same picture, scaled), as the encoder is slow.
    LumoraTools::WriteDemoLogoVideo(tree->Path(), 342, 192);
    GameTools::VideoFile video("logos\\1_logo_big.ogv");
    u32 w = 0, h = 0, ox = 0, oy = 0;
    video.GetPictureSize(w, h);
    // Where the picture sits inside the decoded frame; only that area is measured.
    video.GetPictureOffset(ox, oy);
    EXPECT_EQ(w, 342u);
    EXPECT_EQ(h, 192u);
    double linear[256];
    for (int y = 0; y < 256; ++y) {
        // Maps a luma byte to linear light over the 16..235 range with gamma 2.2: 16 gives 0, 235
        // gives 1, and 125 gives about 0.22.
        linear[y] = std::pow(std::clamp((y - 16) / 219.0, 0.0, 1.0), 2.2);
    }
    std::vector<double> times;
    std::vector<double> brightness;
    video.Play();
    video.Seek(0.0); // with its seek file the video decodes after a first seek, which stops it
    video.Play();
    // The clock steps by 10 ms and stops once playback ends or after 60 s.
    for (double clock = 0.0; video.GetState() == GameTools::VideoFile::Playing && clock < 60.0; clock += 0.01) {
        // false means there is no new frame at this clock.
        if (!video.Advance(clock, false)) {
            continue;
        }
        const yuv_buffer& yuv = video.GetYUVBuffer();
        double sum = 0.0;
        int n = 0;
        for (u32 y = oy; y < oy + h; ++y) {
            for (u32 x = ox; x < ox + w; ++x) {
                // Reads only the luma plane, indexed through its stride.
                sum += linear[yuv.y[y * yuv.y_stride + x]];
                ++n;
            }
        }
        // The video's own time is recorded, not the loop clock, so turns are placed where the
        // frames are.
        times.push_back(video.GetTime());
        brightness.push_back(sum / n);
    }
    ASSERT_GE(brightness.size(), 10u);
    // The turns: a rise or a fall of at least 0.1 from the extreme since the last turn, each the
    // opposite of the one before.
    std::vector<double> turns;
    int direction = 0;
    double low = brightness[0], high = brightness[0];
    for (size_t i = 1; i < brightness.size(); ++i) {
        low = std::min(low, brightness[i]);
        high = std::max(high, brightness[i]);
        // For example, 0.20 then 0.35 is a rise of 0.15 from the low, so it is a turn up and high
        // becomes 0.35. A later 0.24 falls 0.11 from that high, which is a turn down.
        if (direction <= 0 && brightness[i] - low >= 0.1) {
            turns.push_back(times[i]);
            direction = 1;
            high = brightness[i];
        } else if (direction >= 0 && high - brightness[i] >= 0.1) {
            turns.push_back(times[i]);
            direction = -1;
            low = brightness[i];
        }
    }
    for (size_t i = 0; i < turns.size(); ++i) {
        // Counts the turns from turn i, itself included, that start less than a second after it. A
        // window starts at every turn, so no second is missed.
        const auto within = std::count_if(turns.begin() + static_cast<std::ptrdiff_t>(i), turns.end(),
                                          [&](double t) { return t < turns[i] + 1.0; });
        EXPECT_LE(within, 6) << "from " << turns[i] << " s";
    }
}
