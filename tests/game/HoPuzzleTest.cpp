/*
 * Tests the hidden-object jigsaw at three levels: its saved state file, the puzzle on its own over
 * generated data, and the puzzle as one step of a loaded hall. The state tests write exact bytes,
 * read them back, and check that any damaged or absent file is logged and leaves the target state
 * untouched. The jigsaw fixture drives whole frames by hand, always in the same order: timers,
 * mouse buttons, GUI, sprite animations, puzzle, sprites. Dealing is seeded through std::srand, so
 * orders repeat for the same seed. The level fixtures run only the jigsaw's step, and the host
 * fixture draws frames on the software device and checks pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "engine/platform/Sound.h"
#include "engine/render/ShaderDescriptor.h"
#include "framework/LevelManagerBase.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/UI.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/GameLogicData.h"
#include "game/play/puzzle/HoPuzzle.h"
#include "game/play/puzzle/HoPuzzlePiecesManager.h"
#include "game/play/puzzle/HoPuzzleState.h"
#include "game/play/puzzle/PuzzlePiece.h"
#include "game/session/GameData.h"
#include "game/session/MusicManager.h"
#include "game/session/Profile.h"
#include "game/support/HUDFixture.h"
#include "gametools/DataKeeper.h"
#include "gametools/GameSoundManager.h"
#include "gametools/LuaScript.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"
#include "gui/support/GUIFixture.h"
#include "gui/support/RecordingSounds.h"
#include "host/support/EngineFrames.h"
#include "quest/GamePartState.h"
#include "quest/GroupManager.h"
#include "quest/support/QuestFixture.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"
#include "tools/puzzle/HoPuzzleData.h"

using namespace LumoraEngine;
using QuestTest::FatalOf;
using QuestTest::LoggedLines;
using TheGame::HoPuzzleState;
using TheGame::PuzzlePiece;
using TheGame::HoPuzzle::PiecesManager;
using TheGame::HoPuzzle::Puzzle;

namespace {

namespace fs = std::filesystem;

// Controls that tests can set directly: pressed is the one-frame press state and down the held
// state, and a frame helper clears both after each update so a click lasts exactly one frame.
class PressingControls : public Controls {
public:
    // Sets or clears the one-frame press of the named control.
    void Press(const std::string& name, bool on) { m_pressed[name] = on; }
    // Sets or clears the held state of the named control, which the GUI and the pieces read
    // alongside the press.
    void Hold(const std::string& name, bool on) { m_down[name] = on; }
};

// Takes the order by value, so sorting never touches the caller's vector. After sorting, a
// permutation of 0..count-1 has each value equal to its index. For example, {2, 0, 1} sorts to {0,
// 1, 2} and passes for count 3, while {0, 0, 1} fails at index 1.
bool IsPermutation(std::vector<u32> order, u32 count)
{
    std::sort(order.begin(), order.end());
    for (u32 i = 0; i < order.size(); ++i) {
        if (order[i] != i) {
            return false;
        }
    }
    // The size check catches an order that is correct as far as it goes but too short or too long.
    // An empty order passes only for a count of 0.
    return order.size() == count;
}

// ---- the state file ---------------------------------------------------------------------------------

class HoPuzzleStateTest : public ::testing::Test {
protected:
    // Each test gets a scratch folder of its own. Messages are cleared so that LoggedLines counts
    // only what this test's loads and saves log.
    void SetUp() override
    {
        folder = std::make_unique<LumoraTest::ScratchFolder>("ho_puzzle_state");
        MessageManager::Instance()->ClearMessages();
    }
    // Both forms name the same file: the wide path goes to the state's Save and Load, and the
    // filesystem path goes to the raw byte helpers.
    std::wstring Path() const { return folder->Wide() + L"/ho_alternative_state_hall.hst"; }
    fs::path NativePath() const { return folder->Path() / "ho_alternative_state_hall.hst"; }
    std::unique_ptr<LumoraTest::ScratchFolder> folder;
};

// Pins the exact on-disk layout. The layout is a four-byte little-endian count followed by the
// entries of dealingOrder, the same for slotEntries, then dealt, placedCount and towardsItem as
// four bytes each, and earned as a single final byte.
TEST_F(HoPuzzleStateTest, KnownStateIsWrittenAndReadBackExactly)
{
    HoPuzzleState state;
    state.dealingOrder = {2, 0, 1};
    state.slotEntries = {1};
    state.dealt = 3;
    state.placedCount = 2;
    state.towardsItem = 1;
    state.earned = true;
    state.Save(Path());
    // Traced: count 3 and the entries 2, 0, 1; count 1 and the entry 1; then 3, 2, 1 for the three
    // counters; and 1 for earned, for 37 bytes in all.
    EXPECT_EQ(LumoraTest::ReadFileBytes(NativePath()),
              (std::vector<u8>{3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0,
                               2, 0, 0, 0, 1, 0, 0, 0, 1}));
    HoPuzzleState read;
    read.Load(Path());
    EXPECT_EQ(read.dealingOrder, state.dealingOrder);
    EXPECT_EQ(read.slotEntries, state.slotEntries);
    EXPECT_EQ(read.dealt, 3u);
    EXPECT_EQ(read.placedCount, 2u);
    EXPECT_EQ(read.towardsItem, 1u);
    EXPECT_TRUE(read.earned);

    // Empty lists have no elements; any earned byte but 0 reads as true.
    LumoraTest::WriteFileBytes(NativePath(), {0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 9});
    // Loading into the same object shows that the lists are replaced, not appended to.
    read.Load(Path());
    EXPECT_TRUE(read.dealingOrder.empty());
    EXPECT_TRUE(read.slotEntries.empty());
    EXPECT_EQ(read.dealt, 5u);
    EXPECT_EQ(read.placedCount, 6u);
    EXPECT_EQ(read.towardsItem, 7u);
    EXPECT_TRUE(read.earned);
    EXPECT_TRUE(LoggedLines(MessageManager::LevelMessage).empty());
}

// Load commits nothing unless the whole file reads. Every failure logs exactly one level message,
// and a failed Save leaves the old file's bytes unchanged.
TEST_F(HoPuzzleStateTest, DamagedFilesAreLoggedAndFailedSavesKeepThePreviousFile)
{
    HoPuzzleState good;
    good.dealingOrder = {1, 0};
    good.slotEntries = {0, 1};
    good.dealt = 2;
    good.Save(Path());
    const std::vector<u8> whole = LumoraTest::ReadFileBytes(NativePath());

    std::vector<std::vector<u8>> damaged;
    // Every proper prefix of a good file, from 0 bytes up to one byte short, must be rejected as
    // truncated.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        damaged.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    }
    std::vector<u8> huge = whole;
    // The dealing order's count becomes 0xFFFFFFFF, far more entries than the file holds.
    huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
    damaged.push_back(huge);
    std::vector<u8> hugeSlots = whole;
    // Bytes 12 to 15 hold the slot-entry count: after the 4-byte order count and two 4-byte
    // entries. Setting the top byte to 0x40 asks for about a billion entries.
    hugeSlots[12] = 0x00;
    hugeSlots[13] = 0x00;
    hugeSlots[14] = 0x00;
    hugeSlots[15] = 0x40;
    damaged.push_back(hugeSlots);
    // Each attempt starts from the good state with towardsItem set to 77. A rejected file must
    // leave both the order and the 77 in place.
    for (const std::vector<u8>& bytes : damaged) {
        LumoraTest::WriteFileBytes(NativePath(), bytes);
        MessageManager::Instance()->ClearMessages();
        HoPuzzleState read = good;
        read.towardsItem = 77;
        read.Load(Path());
        EXPECT_EQ(read.dealingOrder, good.dealingOrder) << bytes.size();
        EXPECT_EQ(read.towardsItem, 77u) << bytes.size();
        EXPECT_EQ(LoggedLines(MessageManager::LevelMessage).size(), 1u) << bytes.size();
    }
    MessageManager::Instance()->ClearMessages();
    HoPuzzleState none;
    // A missing file is also a failure and is logged once.
    none.Load(folder->Wide() + L"/absent.hst");
    EXPECT_EQ(LoggedLines(MessageManager::LevelMessage).size(), 1u);

    // The temporary file cannot be made: logged, the previous file stays whole.
    LumoraTest::WriteFileBytes(NativePath(), whole);
    // A directory at the temporary file's name makes it impossible to create, so Save must fail
    // before touching the real file.
    fs::create_directories(folder->Path() / ".ho_alternative_state_hall.hst.tmp");
    MessageManager::Instance()->ClearMessages();
    HoPuzzleState other;
    other.dealingOrder = {5, 6, 7};
    other.Save(Path());
    EXPECT_EQ(LoggedLines(MessageManager::LevelMessage).size(), 1u);
    EXPECT_EQ(LumoraTest::ReadFileBytes(NativePath()), whole);
}

// ---- the jigsaw -------------------------------------------------------------------------------------

// The jigsaw's data for an 800 x 600 screen: 16-pixel pieces in a 5 x 4 picture at (40, 140), a
// panel of 5 slots (40 x 400 at (700, 100): cells of 40 x 80), the lamp row 300 wide at (40, 420),
// three pieces per item.
LumoraTools::HoPuzzleSpec SmallSpec()
{
    LumoraTools::HoPuzzleSpec spec;
    spec.screenWidth = 800.0f;
    spec.screenHeight = 600.0f;
    spec.lightsX = 40.0f;
    spec.lightsY = 420.0f;
    spec.lightsWidth = 300.0f;
    spec.closeX = 740.0f;
    spec.closeY = 550.0f;
    spec.instructionX = 40.0f;
    spec.instructionY = 40.0f;
    spec.instructionWidth = 160.0f;
    spec.instructionHeight = 40.0f;
    LumoraTools::ExtrasPuzzleSpec& p = spec.picture;
    p.columns = 5;
    p.rows = 4;
    p.pieceWidth = p.pieceHeight = 16;
    p.layoutPieces = 20;
    p.slots = 5;
    p.radius = 10.0f;
    p.piecesForItem = 3;
    p.pictureX = 40.0f;
    p.pictureY = 140.0f;
    p.panelX = 700.0f;
    p.panelY = 100.0f;
    p.panelWidth = 40.0f;
    p.panelHeight = 400.0f;
    return spec;
}

// The jigsaw alone over its data, in a gameplay store of its own.
class HoPuzzleTest : public GUITest::GUIFixture {
protected:
    // The base GUI fixture is set up first, since the sprite manager, sounds and puzzle all sit on
    // its GUI and services.
    void SetUp() override
    {
        GUIFixture::SetUp();
        folder = std::make_unique<LumoraTest::ScratchFolder>("ho_puzzle");
        // The file manager is rooted at the scratch folder, so the data written by
        // WriteHoPuzzleData is found under its relative paths.
        FileManager::Instance(new FileManager(folder->Wide(), L"", false));
        controls = new PressingControls();
        Controls::Instance(controls);
        services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        spec = SmallSpec();
        GUITest::InstallRecordingSounds(services);
        // The four sounds are registered under the names the puzzle plays, with file names that
        // the recording sounds report back (for example "data\\sounds\\complete.wav").
        sounds = std::make_unique<GameTools::GameSoundManager>(1.0f, 1.0f, 1.0f, 1.0f);
        for (const char* name : {"pick", "apply", "collect", "complete"}) {
            sounds->AddSound(std::string("sounds/mini_games/ho_puzzle/") + name, "sounds",
                             std::string("data\\sounds\\") + name + ".wav", false,
                             1, true, false);
        }
        // Dealing draws from std::rand, so a fixed seed gives every test the same deal unless it
        // reseeds.
        std::srand(11);
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        // The puzzle goes first because it was built over the keeper and the sounds. Controls are
        // then replaced with plain ones so the next test does not see this fixture's pressing
        // controls.
        puzzle.reset();
        keeper.reset();
        sounds.reset();
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        Controls::Instance(new Controls());
        folder.reset();
        GUIFixture::TearDown();
    }

    // Writes the jigsaw's XML and resources for the current spec, then loads them into a fresh
    // keeper.
    void WriteData()
    {
        LumoraTools::WriteHoPuzzleData(folder->Path(), spec);
        keeper = std::make_unique<GameTools::DataKeeper>();
        keeper->LoadResourcesFile("data\\ho_puzzle\\resources.xml", true);
    }
    // The jigsaw over the written data, in the gameplay store, with the level element's attributes.
    void Make(const std::string& tutorial = "", const std::string& levelAttributes = "")
    {
        // Data is written only once per keeper. Resetting the keeper after changing spec, as the
        // lamp-row test does, forces new data.
        if (keeper == nullptr) {
            WriteData();
        }
        puzzle.reset();
        // The tutorial variable is set before construction, because the puzzle decides tutorial
        // mode when it is built: Make("piece") gives IsTutorial true.
        variables.SetVariable("tutor_puzzle_state", tutorial);
        // Extra attributes on the level element reach the puzzle, for example ho_puzzle_layout,
        // which selects a different layout file.
        level = QuestTest::ParseText("<hall " + levelAttributes + "/>");
        puzzle = std::make_unique<Puzzle>(keeper.get(), nullptr, &variables, sounds.get(), gui->GetMiddleLayerWindow(),
                                          level.get());
    }
    // Dereferences without a check, so it needs a puzzle made by Make.
    PiecesManager& Pieces() const { return *puzzle->GetPiecesManager(); }

    // One frame of the given length: timers, GUI (hover and clicks at the cursor), sprite hover, the
    // jigsaw, then the sprites.
    void Frame(u32 ms = 100, bool click = false, bool paused = false)
    {
        // The order matters. Buttons are set before gui->Update so the GUI sees the click,
        // animations run before the puzzle reads positions, and sprites are updated after the
        // puzzle has moved them.
        StepFrame(ms);
        controls->Hold("MOUSE1", click);
        controls->Press("MOUSE1", click);
        gui->Update();
        GameTools::SpriteManager::Instance()->UpdateAnimations();
        puzzle->Update(paused);
        GameTools::SpriteManager::Instance()->UpdateSprites();
        // Both states are cleared so that the next frame starts with the button up.
        controls->Press("MOUSE1", false);
        controls->Hold("MOUSE1", false);
    }
    // Frames until the window plays and no piece animates.
    void Open()
    {
        // Up to 40 frames of 50 ms, two seconds in all, until the window is Playing and no piece
        // is moving into the panel.
        for (int i = 0; i < 40 && (puzzle->GetWindowState() != Puzzle::Playing || Pieces().GetAnimatingCount() > 0);
             ++i) {
            Frame(50);
        }
        ASSERT_EQ(puzzle->GetWindowState(), Puzzle::Playing);
    }
    // Up to two seconds of frames until every piece has stopped animating. It returns quietly if
    // pieces are still moving.
    void Settle()
    {
        for (int i = 0; i < 40 && Pieces().GetAnimatingCount() > 0; ++i) {
            Frame(50);
        }
    }
    void MoveCursor(const Vector2& point) { gui->SetCursorPosition(point, 0); }
    // The first frame lets the GUI register the hover under the cursor, the second presses, and
    // the third releases.
    void Click(const Vector2& point)
    {
        MoveCursor(point);
        Frame(33);
        Frame(33, true);
        Frame(33);
    }
    // A piece's position is relative to the picture window, so the window's absolute position is
    // added before half the piece's size.
    Vector2 CentreOf(const PuzzlePiece* piece) const
    {
        return puzzle->GetPictureWindow()->GetAbsolutePosition() + piece->GetPosition() + piece->GetSize() * 0.5f;
    }
    // Adds a fixed (8, 8), which is half of the 16-pixel piece from SmallSpec, so it holds only
    // for that spec.
    Vector2 HomeCentreOf(const PuzzlePiece* piece) const
    {
        return puzzle->GetPictureWindow()->GetAbsolutePosition() + piece->GetHome() + Vector2(8.0f, 8.0f);
    }
    // Takes the piece up at its centre (true when it was taken) and drops it at the point.
    bool DragTo(const PuzzlePiece* piece, const Vector2& target)
    {
        // The click frame at the piece's centre takes it up. The frame without a click moves it
        // with the cursor, and the last click frame drops it. The return value reports only the
        // take, not whether the drop placed the piece.
        MoveCursor(CentreOf(piece));
        Frame(33, true);
        const bool taken = Pieces().GetHeldPiece() == piece;
        MoveCursor(target);
        Frame(33);
        Frame(33, true);
        return taken;
    }
    // Piece numbers in slot order, top slot first.
    std::vector<u32> PanelNumbers() const
    {
        std::vector<u32> numbers;
        for (const PuzzlePiece* piece : Pieces().GetPanelPieces()) {
            numbers.push_back(piece->GetNumber());
        }
        return numbers;
    }
    // Counts the lamps whose lit flag is set, whatever their current alpha.
    u32 LitLamps() const
    {
        u32 lit = 0;
        for (const auto& lamp : puzzle->GetLamps()) {
            lit += lamp.lit ? 1 : 0;
        }
        return lit;
    }

    // Fixture members, destroyed in the order TearDown sets out rather than in reverse declaration
    // order.
    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    PressingControls* controls = nullptr;
    LumoraTools::HoPuzzleSpec spec;
    std::unique_ptr<GameTools::DataKeeper> keeper;
    std::unique_ptr<GameTools::GameSoundManager> sounds;
    SceneTools::SceneVariableManager variables;
    std::unique_ptr<GameTools::XMLNode<char>> level;
    std::unique_ptr<Puzzle> puzzle;
};

// With 5 x 4 = 20 pieces, the dealing order must be a permutation of 0..19. The five panel slots
// show its first five entries, so dealt is 5.
TEST_F(HoPuzzleTest, DealingShufflesEveryPieceAndTheTutorialKeepsPieceZeroFirst)
{
    bool shuffled = false;
    for (unsigned seed : {1u, 2u, 3u}) {
        std::srand(seed);
        Make();
        const std::vector<u32> order = Pieces().GetDealingOrder();
        EXPECT_TRUE(IsPermutation(order, 20)) << seed;
        EXPECT_EQ(PanelNumbers(), std::vector<u32>(order.begin(), order.begin() + 5)) << seed;
        EXPECT_EQ(Pieces().GetDealt(), 5) << seed;
        // At least one of the three seeds must give an order that is not the identity; otherwise
        // dealing would not be shuffling.
        shuffled = shuffled || order != std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
        // The same seed deals the same order.
        std::srand(seed);
        Make();
        EXPECT_EQ(Pieces().GetDealingOrder(), order);

        std::srand(seed);
        // In tutorial mode piece 0 is moved to the front of an otherwise shuffled order, so it is
        // always in the first slot.
        Make("piece");
        EXPECT_TRUE(Pieces().IsTutorial());
        EXPECT_EQ(Pieces().GetDealingOrder()[0], 0u) << seed;
        EXPECT_TRUE(IsPermutation(Pieces().GetDealingOrder(), 20)) << seed;
    }
    EXPECT_TRUE(shuffled);
}

TEST_F(HoPuzzleTest, RemainingItemsPlacePiecesHomeAtOnce)
{
    // Remaining items cost 3 pieces each, and every other piece is placed home at once. For
    // example, 2 items keep 6 pieces, so 14 are placed; 7 items need 21 of 20 pieces, so none are
    // placed.
    const struct {
        const char* tutorial;
        u32 remaining;
        u32 placed;
        size_t panel;
    } cases[] = {
        {"", 2, 14, 5},   // 20 pieces, 3 per item: 6 stay unplaced
        {"", 7, 0, 5},    // more items than pieces: nothing to place
        {"", 1, 17, 3},   // the panel closes ranks
        {"", 0, 20, 0},   //
        {"piece", 0, 19, 1}, // slot 0 is never chosen: piece 0 stays when nothing else is left
    };
    // Each case starts from a fresh deal under the fixture's seed.
    for (const auto& c : cases) {
        Make(c.tutorial);
        puzzle->SetRemainingItems(c.remaining);
        EXPECT_EQ(Pieces().GetPlacedCount(), c.placed) << c.remaining << c.tutorial;
        // All the cases place either none or at least 3, so the expectation is always 0: pieces
        // placed at once never count towards an item.
        EXPECT_EQ(Pieces().GetTowardsItem(), c.placed >= 3 ? 0u : c.placed) << c.remaining << c.tutorial;
        ASSERT_EQ(Pieces().GetPanelPieces().size(), c.panel) << c.remaining << c.tutorial;
        u32 home = 0;
        for (u32 n = 0; n < 20; ++n) {
            home += Pieces().GetPiece(n)->IsPlaced() ? 1 : 0;
        }
        EXPECT_EQ(home, c.placed);
        if (*c.tutorial != 0) {
            EXPECT_EQ(PanelNumbers(), std::vector<u32>{0});
        }
        // Pieces slide into the panel, so positions are checked only once they stop. Slot i is
        // centred at (700 + 40 / 2, 100 + 80 i + 40); for example, slot 2 is at (720, 300).
        Settle();
        for (size_t i = 0; i < c.panel; ++i) {
            const Vector2 centre = CentreOf(Pieces().GetPanelPieces()[i]);
            EXPECT_NEAR(centre.x, 720.0f, 0.01f);
            EXPECT_NEAR(centre.y, 100.0f + 80.0f * static_cast<f32>(i) + 40.0f, 0.01f);
        }
    }
}

// The hint gives two rectangles: first the panel piece's own rectangle, then the piece's home in
// the picture.
TEST_F(HoPuzzleTest, HintRingsThePanelPieceAndItsHome)
{
    Make();
    Open();
    std::vector<QuestEngine::HintRectangle> rings;
    puzzle->GetHintRectangles(rings);
    ASSERT_EQ(rings.size(), 2u);
    const PuzzlePiece* hinted = nullptr;
    for (const PuzzlePiece* piece : Pieces().GetPanelPieces()) {
        const Vector2 corner = CentreOf(piece) - piece->GetSize() * 0.5f;
        if (std::fabs(corner.x - rings[0].x) < 0.01f && std::fabs(corner.y - rings[0].y) < 0.01f) {
            hinted = piece;
        }
    }
    ASSERT_NE(hinted, nullptr);
    EXPECT_FLOAT_EQ(rings[0].width, hinted->GetSize().x);
    // The home ring has the piece's full size and sits on its place in the picture.
    EXPECT_FLOAT_EQ(rings[1].width, 16.0f);
    EXPECT_FLOAT_EQ(rings[1].height, 16.0f);
    EXPECT_NEAR(rings[1].x + rings[1].width * 0.5f, HomeCentreOf(hinted).x, 0.01f);
    EXPECT_NEAR(rings[1].y + rings[1].height * 0.5f, HomeCentreOf(hinted).y, 0.01f);

    // With no items left, every piece is placed, so nothing remains to hint.
    puzzle->SetRemainingItems(0);
    rings.clear();
    puzzle->GetHintRectangles(rings);
    EXPECT_TRUE(rings.empty());
}

// Opening raises alpha by 3 per second and closing lowers it by 3 per second. Completing raises
// the picture by 0.2 per second.
TEST_F(HoPuzzleTest, WindowStatesFollowTheirRates)
{
    Make();
    EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Opening);
    EXPECT_FLOAT_EQ(puzzle->GetScene()->GetWindow()->GetAlpha(), 0.0f);
    // A paused frame leaves the window disabled and fully transparent, so the fade does not start
    // while the game is paused.
    Frame(100, false, true);
    EXPECT_FALSE(puzzle->GetScene()->GetWindow()->IsEnabled());
    EXPECT_FLOAT_EQ(puzzle->GetScene()->GetWindow()->GetAlpha(), 0.0f);
    int frames = 0;
    while (puzzle->GetWindowState() == Puzzle::Opening && frames < 20) {
        Frame(100);
        ++frames;
        if (frames == 1) {
            EXPECT_TRUE(puzzle->GetScene()->GetWindow()->IsEnabled());
            EXPECT_NEAR(puzzle->GetScene()->GetWindow()->GetAlpha(), 0.3f, 0.001f);
        }
    }
    // Five frames of 100 ms: alpha steps 0.3, 0.6, 0.9, then clamps at 1, and the frame after that
    // switches to Playing.
    EXPECT_EQ(frames, 5); // 0.3, 0.6, 0.9, 1, then playing
    EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Playing);

    // Closed by the close button: 3 per second down.
    Click(Vector2(760.0f, 570.0f));
    EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Closing);
    frames = 0;
    while (puzzle->GetWindowState() == Puzzle::Closing && frames < 20) {
        Frame(100);
        ++frames;
    }
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 5);
    // Closing finishes the puzzle without completing it, so IsCompleted is true and WasCompleted
    // is false.
    EXPECT_TRUE(puzzle->IsCompleted());
    EXPECT_FALSE(puzzle->WasCompleted());

    // Completion: the picture in front at 0.4, rising 0.2 a second, then the window closes.
    Make();
    Open();
    GUITest::TakePlayedSounds();
    puzzle->Complete();
    EXPECT_EQ(GUITest::TakePlayedSounds(), std::vector<std::string>{"data\\sounds\\complete.wav"});
    EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Completing);
    EXPECT_EQ(puzzle->GetPictureSprite()->GetDepth(), 4);
    EXPECT_FLOAT_EQ(puzzle->GetPictureSprite()->GetAlpha(), 0.4f);
    EXPECT_FALSE(puzzle->GetCloseButton()->IsOwnEnabled());
    EXPECT_FALSE(puzzle->GetInstructionButton()->IsOwnEnabled());
    EXPECT_FALSE(puzzle->GetVeilWindow()->IsOwnEnabled());
    // A second Complete while already completing plays nothing more.
    puzzle->Complete();
    EXPECT_TRUE(GUITest::TakePlayedSounds().empty()); // once only
    frames = 0;
    while (puzzle->GetWindowState() == Puzzle::Completing && frames < 100) {
        Frame(100);
        ++frames;
    }
    // Alpha goes from 0.4 to 1 at 0.2 per second, which takes 3 seconds or 30 frames of 100 ms,
    // plus one frame to see it done.
    EXPECT_NEAR(frames, 31, 1); // 3 seconds of fade, then one frame to notice
    EXPECT_LT(puzzle->GetSmoothSprite()->GetAlpha(), 0.0001f);
    EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Closing);
    for (int i = 0; i < 6; ++i) {
        Frame(100);
    }
    EXPECT_TRUE(puzzle->IsCompleted());
}

// Three pieces per item (SmallSpec's piecesForItem) gives three lamps. Each placement lights one
// more lamp, and the third sets earned.
TEST_F(HoPuzzleTest, ThirdPlacedPieceLightsTheThirdLampAndEarnsAnItem)
{
    Make();
    Open();
    ASSERT_EQ(puzzle->GetPiecesPerItem(), 3u);
    ASSERT_EQ(puzzle->GetLamps().size(), 3u);
    for (u32 n = 1; n <= 3; ++n) {
        const PuzzlePiece* piece = Pieces().GetPanelPieces()[0];
        // The drop is 2 pixels right and 3 up from the home centre, a distance of about 3.6,
        // inside the spec's 10-pixel radius, so it still snaps home.
        ASSERT_TRUE(DragTo(piece, HomeCentreOf(piece) + Vector2(2.0f, -3.0f))) << n;
        EXPECT_TRUE(piece->IsPlaced());
        Frame(33);
        EXPECT_EQ(LitLamps(), n);
        EXPECT_EQ(Pieces().GetPlacedCount(), n);
        // towardsItem wraps to 0 on the third piece: 1, 2, then 0.
        EXPECT_EQ(Pieces().GetTowardsItem(), n % 3);
        EXPECT_EQ(puzzle->IsEarned(), n == 3);
    }
    // The item is due once the last lamp shows fully: 1.5 a second.
    EXPECT_FALSE(puzzle->IsItemEarned());
    // At 1.5 per second a lamp fades in over about 0.67 seconds, so 0.8 seconds of frames is
    // enough for the item to be due.
    for (int i = 0; i < 8; ++i) {
        Frame(100);
    }
    EXPECT_TRUE(puzzle->IsItemEarned());

    // The fireflies carry it to the title; the lamps go out.
    GUITest::TakePlayedSounds();
    const Vector2 title(600.0f, 560.0f);
    // Sending the fireflies plays the collect sound and clears both earned flags. The lamps are
    // unlit at once, though their sprites still fade afterwards.
    puzzle->SendFireflies(title);
    EXPECT_EQ(GUITest::TakePlayedSounds(), std::vector<std::string>{"data\\sounds\\collect.wav"});
    EXPECT_FALSE(puzzle->IsEarned());
    EXPECT_FALSE(puzzle->IsItemEarned());
    EXPECT_EQ(LitLamps(), 0u);
    for (const auto& firefly : puzzle->GetFireflies()) {
        EXPECT_FLOAT_EQ(firefly.sprite->GetAlpha(), 1.0f);
        // Each firefly's path has six points whose distance runs up to 1 at the last, so the
        // flight ends exactly at the target.
        EXPECT_FLOAT_EQ(firefly.path[5].distance, 1.0f);
        for (int k = 1; k < 6; ++k) {
            EXPECT_LE(firefly.path[k - 1].distance, firefly.path[k].distance);
        }
    }
    // After 1.7 seconds every firefly is at the title and has faded by 0.4 per second, to 0.32.
    for (int i = 0; i < 17; ++i) {
        Frame(100);
    }
    for (const auto& firefly : puzzle->GetFireflies()) {
        const Vector2 at = firefly.sprite->GetWindow()->GetAbsolutePosition();
        EXPECT_NEAR(at.x, title.x, 0.01f);
        EXPECT_NEAR(at.y, title.y, 0.01f);
        EXPECT_NEAR(firefly.sprite->GetAlpha(), 1.0f - 0.4f * 1.7f, 0.01f);
    }
    EXPECT_LT(puzzle->GetLamps().back().sprite->GetAlpha(), 0.0001f);
}

// In the tutorial only piece 0 can be taken, and the tutorial variable goes from piece to
// piece_complete to over.
TEST_F(HoPuzzleTest, TutorialTakesOnlyPieceZeroAndEndsInOver)
{
    Make("piece");
    Open();
    const std::vector<PuzzlePiece*> panel = Pieces().GetPanelPieces();
    ASSERT_EQ(panel[0]->GetNumber(), 0u);
    // A piece other than 0 is not taken, so nothing is placed and the variable keeps its value.
    EXPECT_FALSE(DragTo(panel[1], HomeCentreOf(panel[1])));
    EXPECT_EQ(Pieces().GetPlacedCount(), 0u);
    EXPECT_EQ(variables.GetVariable("tutor_puzzle_state"), "piece");
    ASSERT_TRUE(DragTo(panel[0], HomeCentreOf(panel[0])));
    Frame(33);
    EXPECT_EQ(Pieces().GetPlacedCount(), 1u);
    EXPECT_EQ(variables.GetVariable("tutor_puzzle_state"), "piece_complete");

    // Only "close" lets the close button end the window, and then the tutorial is over.
    Click(Vector2(760.0f, 570.0f));
    EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Playing);
    variables.SetVariable("tutor_puzzle_state", "close");
    Click(Vector2(760.0f, 570.0f));
    EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Closing);
    EXPECT_EQ(variables.GetVariable("tutor_puzzle_state"), "over");
}

// Saves the state after two placements, reloads it into a fresh puzzle, then feeds it damaged
// copies that must all be refused.
TEST_F(HoPuzzleTest, StateRoundTripAndStatesThatDoNotFit)
{
    Make();
    Open();
    // Always takes the piece in slot 1. Settle lets the next dealt piece slide into that slot
    // before the next drag.
    for (int i = 0; i < 2; ++i) {
        const PuzzlePiece* piece = Pieces().GetPanelPieces()[1];
        ASSERT_TRUE(DragTo(piece, HomeCentreOf(piece)));
        Settle();
    }
    HoPuzzleState saved;
    puzzle->SaveState(saved);
    // Five dealt at the start plus one refill for each of the two placed pieces gives 7.
    EXPECT_EQ(saved.dealt, 7u);
    EXPECT_EQ(saved.placedCount, 2u);
    EXPECT_EQ(saved.towardsItem, 2u);
    EXPECT_EQ(saved.slotEntries.size(), 5u);

    const std::vector<u32> panel = PanelNumbers();
    Make();
    // Loading replaces the fresh deal with the saved order, panel and counts before the window
    // opens.
    puzzle->LoadState(saved);
    EXPECT_EQ(Pieces().GetDealingOrder(), saved.dealingOrder);
    EXPECT_EQ(PanelNumbers(), panel);
    EXPECT_EQ(Pieces().GetPlacedCount(), 2u);
    Open();
    EXPECT_EQ(LitLamps(), 2u);
    // Only the 7 dealt pieces are visible, whether placed or still in the panel; undealt pieces
    // stay hidden.
    for (u32 i = 0; i < 20; ++i) {
        const PuzzlePiece* piece = Pieces().GetPiece(i);
        const bool shown = piece->GetSprite()->GetAlpha() > 0.5f;
        const bool dealt = std::find(saved.dealingOrder.begin(), saved.dealingOrder.begin() + 7, i) !=
                           saved.dealingOrder.begin() + 7;
        EXPECT_EQ(shown, dealt) << i;
    }

    // The saved state holds 7 dealt pieces, 5 slot entries and 2 placed. Each case breaks one
    // range or relation between these, or clears the whole state.
    const struct {
        const char* what;
        std::function<void(HoPuzzleState&)> damage;
    } cases[] = {
        {"piece number past the layout", [](HoPuzzleState& s) { s.dealingOrder[3] = 20; }},
        {"piece twice", [](HoPuzzleState& s) { s.dealingOrder[3] = s.dealingOrder[4]; }},
        {"short order", [](HoPuzzleState& s) { s.dealingOrder.pop_back(); }},
        {"slot entry past dealt", [](HoPuzzleState& s) { s.slotEntries[0] = 7; }},
        {"slot entry past the order", [](HoPuzzleState& s) { s.slotEntries[0] = 99; }},
        {"slot entry twice", [](HoPuzzleState& s) { s.slotEntries[1] = s.slotEntries[0]; }},
        {"more entries than slots", [](HoPuzzleState& s) { s.slotEntries.push_back(0); }},
        {"dealt past the order", [](HoPuzzleState& s) { s.dealt = 21; }},
        {"dealt past a signed count", [](HoPuzzleState& s) { s.dealt = 0x80000000u; }},
        {"placed count off", [](HoPuzzleState& s) { s.placedCount = 3; }},
        {"towards past placed", [](HoPuzzleState& s) { s.towardsItem = 3; }},
        {"nothing read", [](HoPuzzleState& s) { s = HoPuzzleState(); }},
    };
    // Reseeding with 5 before each Make gives the same fresh deal, so any change by a rejected
    // load would show as a different order.
    for (const auto& c : cases) {
        std::srand(5);
        Make();
        const std::vector<u32> dealing = Pieces().GetDealingOrder();
        // earned is forced true so the check below shows that a rejected state sets nothing, not
        // even the earned flag.
        HoPuzzleState bad = saved;
        bad.earned = true;
        c.damage(bad);
        MessageManager::Instance()->ClearMessages();
        // A rejected state logs exactly one level warning and leaves the fresh deal, no placed
        // pieces, and nothing earned.
        puzzle->LoadState(bad);
        EXPECT_EQ(LoggedLines(MessageManager::LevelWarning).size(), 1u) << c.what;
        EXPECT_EQ(Pieces().GetDealingOrder(), dealing) << c.what;
        EXPECT_EQ(Pieces().GetPlacedCount(), 0u) << c.what;
        EXPECT_FALSE(puzzle->IsEarned()) << c.what;
    }

    // A finished jigsaw completes as soon as it is loaded; an earned item lights every lamp.
    HoPuzzleState done = saved;
    // All 20 dealt and placed with an empty panel: a finished jigsaw.
    done.slotEntries.clear();
    done.dealt = 20;
    done.placedCount = 20;
    done.towardsItem = 0;
    done.earned = true;
    Make();
    puzzle->LoadState(done);
    EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Completing);
    EXPECT_EQ(LitLamps(), 3u);
}

// Lamps are spread across the 300-pixel row: a single lamp sits in the middle at 150, and four sit
// at 0, 100, 200 and 300. Firefly homes match the lamp positions.
TEST_F(HoPuzzleTest, LampRowsAndBrokenData)
{
    const struct {
        u32 piecesForItem;
        std::vector<f32> x;
    } rows[] = {
        {0, {150.0f}}, // read as one
        {1, {150.0f}}, // a single lamp in the middle
        {4, {0.0f, 100.0f, 200.0f, 300.0f}},
    };
    // Each row needs new data because piecesForItem is written into it, so the keeper is dropped
    // and Make rewrites it.
    for (const auto& row : rows) {
        spec.picture.piecesForItem = row.piecesForItem;
        keeper.reset();
        Make();
        ASSERT_EQ(puzzle->GetLamps().size(), row.x.size()) << row.piecesForItem;
        ASSERT_EQ(puzzle->GetFireflies().size(), row.x.size());
        for (size_t i = 0; i < row.x.size(); ++i) {
            EXPECT_FLOAT_EQ(puzzle->GetLamps()[i].sprite->GetPosition().x, row.x[i]);
            EXPECT_FLOAT_EQ(puzzle->GetLamps()[i].sprite->GetSize().y, 256.0f);
            EXPECT_FLOAT_EQ(puzzle->GetFireflies()[i].home.x, row.x[i]);
            EXPECT_EQ(puzzle->GetLamps()[i].sprite->GetAlpha(), 0.0f);
        }
        // Nothing is earned without a piece placed.
        Open();
        EXPECT_FALSE(puzzle->IsEarned()) << row.piecesForItem;
    }

    // The puzzle is dropped so each broken build below starts with no other puzzle alive.
    puzzle.reset();
    // Each case breaks freshly written data in one way, and construction must fail fatally with a
    // message naming what is missing.
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* message;
    } cases[] = {
        {"no lamp row", [&] { folder->Write("data/ho_puzzle/ho_puzzle.xml", "<s><layers><parent_panel position='0 0' size='9 9'/>"
                                                                          "<parent_image position='0 0' size='9 9'/>"
                                                                          "<nightveil position='0 0' size='9 9'/>"
                                                                          "<button_instruction type='button' position='0 0' size='9 9'/>"
                                                                          "<close_button type='button' position='0 0' size='9 9'/>"
                                                                          "</layers><maps/></s>"); },
         "has no layer 'parent_lights'"},
        {"no config", [&] { fs::remove(folder->Path() / "data/ho_puzzle/config.xml"); }, "config.xml"},
        {"another layout", [&] { level = QuestTest::ParseText("<hall ho_puzzle_layout='other'/>"); }, "other.xml"},
    };
    for (const auto& c : cases) {
        WriteData();
        level = QuestTest::ParseText("<hall/>");
        c.damage();
        // FatalOf runs the construction and returns the fatal message it raised, which must
        // contain the expected text.
        const std::string fatal = FatalOf([&] {
            Puzzle p(keeper.get(), nullptr, &variables, sounds.get(), gui->GetMiddleLayerWindow(), level.get());
        });
        EXPECT_NE(fatal.find(c.message), std::string::npos) << c.what << ": " << fatal;
    }
}

// ---- the level's jigsaw step ------------------------------------------------------------------------

class HoldingControls : public QuestTest::PressingControls {
public:
    // Adds setting the held state to the quest tests' pressing controls.
    void Hold(const std::string& name, bool on) { m_down[name] = on; }
};

// A hidden-object hall over the HUD: groups of items in one text list (one title cell per group
// unless a test asks for fewer), the jigsaw's data in the game's keeper, and the level loaded.
class HoPuzzleLevelTest : public GameTest::HUDFixture {
protected:
    // Sets up the HUD fixture, then adds the files the hall needs, the jigsaw's data in the game's
    // keeper, and a profile.
    void SetUp() override
    {
        HUDFixture::SetUp();
        holding = new HoldingControls();
        controls = holding;
        Controls::Instance(holding);
        services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        folder->Write("data/inventory_scenes/inventory_subscreens.xml", "<inventory_subscreens/>");
        folder->Write("data/scenes/hall/hints.xml", "<hints/>");
        LumoraTools::WriteHoPuzzleData(folder->Path(), SmallSpec());
        data->LoadResourcesFile("data\\ho_puzzle\\resources.xml", true);
        MakeProfile(L"Tester");
        // Dealing uses std::rand seeded here, separate from the engine generator seeded below.
        std::srand(3);
        // The earned item's group is drawn from the engine's generator: its first sequence in every test.
        SetRandomSeed(0);
    }
    // The logic goes before the HUD because it was built with a pointer to it.
    void TearDown() override
    {
        logic.reset();
        hud.reset();
        HUDFixture::TearDown();
    }

    // The hall with groups g0 ... of itemsPerGroup items each and its level over a new HUD.
    void MakeLevel(unsigned groups, unsigned itemsPerGroup, const std::string& listAttributes = "",
                   const std::string& titleCell = "<item_title size='165,20'/>")
    {
        // One 10 x 10 layer per item, named l<group>_<item>, with group g at x = 10 + 20 g.
        std::string layers;
        for (unsigned g = 0; g < groups; ++g) {
            for (unsigned k = 0; k < itemsPerGroup; ++k) {
                layers += "<l" + std::to_string(g) + "_" + std::to_string(k) + " position='" +
                          std::to_string(10 + 20 * g) + " 10' size='10 10'/>";
            }
        }
        // The items the jigsaw earns play the hidden-object collect animation.
        folder->Write("data/scenes/hall/hall.xml", "<hall><layers>" + layers +
                                                       "</layers><animations><collect_item_ho_1><fade time='0.1' "
                                                       "alpha='1 1'/></collect_item_ho_1></animations><maps/></hall>");
        // The list attributes, for example single_group_mode, go on the groups element of the
        // items file.
        folder->Write("data/scenes/hall/items.xml",
                      "<groups " + listAttributes + ">" + Items(groups, itemsPerGroup) + "</groups>");
        WriteListScene(ListScene(titleCell));
        logic.reset();
        hud = MakeHUD();
        element = QuestTest::ParseText("<hall place='hall' scene_folder='hall' scene_file='hall.xml' "
                                       "items_file='items.xml' hints_file='hints.xml'/>");
        level.element = element.get();
        // The item-list window and HUD window are both the fixture's parent.
        logic = std::make_unique<TheGame::GameLogic>(nullptr, &stage, &level, nullptr, sounds.get(), &music,
                                                     profile.get(), nullptr, data.get(), nullptr, texts.get(), parent,
                                                     parent, hud.get());
        // Load is called until it reports done, up to ten times, since loading may take several
        // calls.
        for (int call = 0; call < 10 && !logic->Load(); ++call) {
        }
        ASSERT_TRUE(logic->IsLoaded());
    }
    SceneTools::SceneVariableManager& Variables() { return *profile->GetSceneVariableManager(); }
    // The jigsaw, while it is shown, is the logic's click blocker. When nothing or something else
    // blocks clicks, the cast gives null.
    Puzzle* Jigsaw() const { return dynamic_cast<Puzzle*>(logic->GetClickBlocker()); }
    QuestEngine::GroupManager& List() const { return *logic->GetItemLists()[0]; }
    TheGame::GroupsDisplayList& Display() const { return *hud->GetUI()->GetItemLists()[0]; }
    // Asks for the jigsaw through the scene variable, then waits for it to reach Opening with its
    // pieces settled, and then for Opening to end.
    void Open()
    {
        Variables().SetVariable("_ho_alternative_minigame_active", "1");
        Step();
        ASSERT_NE(Jigsaw(), nullptr);
        for (int i = 0; i < 40 && (Jigsaw()->GetWindowState() != Puzzle::Opening ||
                                   Jigsaw()->GetPiecesManager()->GetAnimatingCount() > 0); ++i) {
            Step(50);
        }
        for (int i = 0; i < 40 && Jigsaw()->GetWindowState() == Puzzle::Opening; ++i) {
            Step(50);
        }
    }
    // One frame: GUI, sprites and the level's jigsaw step.
    void Step(u32 ms = 100, bool click = false)
    {
        // The same frame order as the jigsaw fixture, but only the level's jigsaw step runs in
        // place of the puzzle's own update.
        StepFrame(ms);
        holding->Hold("MOUSE1", click);
        holding->Press("MOUSE1", click);
        gui->Update();
        GameTools::SpriteManager::Instance()->UpdateAnimations();
        logic->RunStep(TheGame::GameLogic::Step::HoPuzzle);
        GameTools::SpriteManager::Instance()->UpdateSprites();
        holding->Press("MOUSE1", false);
        holding->Hold("MOUSE1", false);
    }
    void Settle()
    {
        // Stops early if the jigsaw has gone.
        for (int i = 0; i < 40 && Jigsaw() != nullptr && Jigsaw()->GetPiecesManager()->GetAnimatingCount() > 0; ++i) {
            Step(50);
        }
    }
    // Drags the first panel piece home.
    void PlaceOne()
    {
        // The same drag as DragTo, but it asserts both the take and the placement and then waits
        // for the panel to settle.
        Puzzle& jigsaw = *Jigsaw();
        const PuzzlePiece* piece = jigsaw.GetPiecesManager()->GetPanelPieces().at(0);
        const Vector2 corner = jigsaw.GetPictureWindow()->GetAbsolutePosition();
        gui->SetCursorPosition(corner + piece->GetPosition() + piece->GetSize() * 0.5f, 0);
        Step(33, true);
        ASSERT_EQ(jigsaw.GetPiecesManager()->GetHeldPiece(), piece);
        gui->SetCursorPosition(corner + piece->GetHome() + Vector2(8.0f, 8.0f), 0);
        Step(33);
        Step(33, true);
        ASSERT_TRUE(piece->IsPlaced());
        Settle();
    }
    void Click(const Vector2& point)
    {
        gui->SetCursorPosition(point, 0);
        Step(33);
        Step(33, true);
        Step(33);
    }
    // Frames until the jigsaw has gone (closed and stored).
    void UntilGone()
    {
        // Up to 8 seconds for the jigsaw to close and be removed.
        for (int i = 0; i < 80 && Jigsaw() != nullptr; ++i) {
            Step(100);
        }
        ASSERT_EQ(Jigsaw(), nullptr);
    }
    unsigned FoundItems() const
    {
        // Counts found items over every group of the first item list.
        unsigned found = 0;
        for (u32 g = 0; g < List().GetGroupCount(); ++g) {
            for (u32 k = 0; k < List().GetGroup(g)->GetItemCount(); ++k) {
                found += List().GetGroup(g)->GetItem(k)->IsFound() ? 1 : 0;
            }
        }
        return found;
    }

    HoldingControls* holding = nullptr;
    std::unique_ptr<TheGame::HUDManager> hud;
    TheGame::MusicManager music;
    std::unique_ptr<GameTools::XMLNode<char>> element;
    GameFramework::StageRecord stage;
    GameFramework::LevelRecord level;
    std::unique_ptr<TheGame::GameLogic> logic;
};

// Two groups of one item each: the jigsaw opens only on request, gives one item for each three
// pieces, and goes away once the list is done.
TEST_F(HoPuzzleLevelTest, EarnedItemsAreCollectedUntilTheListIsDone)
{
    MakeLevel(2, 1);
    Step();
    EXPECT_EQ(Jigsaw(), nullptr);
    Open();
    ASSERT_NE(Jigsaw(), nullptr);
    // Two groups left, 20 pieces, 3 per item: 14 placed at once.
    EXPECT_EQ(Jigsaw()->GetPiecesManager()->GetPlacedCount(), 14u);
    // Pieces placed at once do not count towards an item.
    EXPECT_EQ(Jigsaw()->GetPiecesManager()->GetTowardsItem(), 0u);

    // Three placements earn an item, but it is marked found only after the lamps and fireflies
    // have run, within a second.
    for (int item = 1; item <= 2; ++item) {
        for (int n = 0; n < 3; ++n) {
            PlaceOne();
        }
        EXPECT_EQ(FoundItems(), static_cast<unsigned>(item - 1)) << item;
        // The item counts as found only a few steps after the third placement.
        for (int i = 0; i < 10 && FoundItems() < static_cast<unsigned>(item); ++i) {
            Step(100);
        }
        ASSERT_EQ(FoundItems(), static_cast<unsigned>(item));
        // The group's title is told, and the fireflies head for it.
        const TheGame::GroupTitleBase* title = nullptr;
        // The group just finished is the visible title with no items left that is growing.
        for (const TheGame::GroupTitleBase* candidate : Display().GetVisibleTitles()) {
            if (candidate->GetGroup()->GetRemainingItemCount() == 0 && candidate->GetState() == TheGame::GroupTitleBase::StateGrow) {
                title = candidate;
            }
        }
        ASSERT_NE(title, nullptr) << item;
        const auto& firefly = Jigsaw()->GetFireflies().front();
        // The firefly path's last point, added to the fireflies window's position, is the title's
        // screen position.
        const Vector2 target = Jigsaw()->GetFirefliesWindow()->GetAbsolutePosition() + firefly.path[5].point;
        EXPECT_NEAR(target.x, title->GetScreenPosition().x, 0.01f);
        EXPECT_NEAR(target.y, title->GetScreenPosition().y, 0.01f);
        EXPECT_FALSE(Jigsaw()->IsEarned());
        EXPECT_EQ(Jigsaw()->GetPiecesManager()->GetTowardsItem(), 0u);
    }
    // The last group done: the jigsaw completes, and with nothing left to find it goes at once.
    EXPECT_TRUE(Jigsaw()->WasCompleted());
    // With nothing left to find, the completed jigsaw is removed on the next step and its request
    // variable is cleared.
    Step();
    EXPECT_EQ(Jigsaw(), nullptr);
    EXPECT_EQ(Variables().GetVariable("_ho_alternative_minigame_active"), "");

    // With nothing left to find the variable does not open it again.
    Variables().SetVariable("_ho_alternative_minigame_active", "1");
    // A new request is ignored and cleared while there is nothing to find.
    Step();
    EXPECT_EQ(Jigsaw(), nullptr);
    EXPECT_EQ(Variables().GetVariable("_ho_alternative_minigame_active"), "");
}

// Three groups need 9 pieces, so 11 are placed at once. The closed jigsaw's state is stored and
// restored on the next opening.
TEST_F(HoPuzzleLevelTest, ClosedJigsawReopensWhereItWasUnlessItMayBeReset)
{
    MakeLevel(3, 1);
    Open();
    // 20 pieces minus 3 per item for 3 groups gives 11.
    EXPECT_EQ(Jigsaw()->GetPiecesManager()->GetPlacedCount(), 11u);
    PlaceOne();
    PlaceOne();
    // The order is kept to compare against the reopened jigsaw.
    const std::vector<u32> order = Jigsaw()->GetPiecesManager()->GetDealingOrder();
    Click(Vector2(760.0f, 570.0f)); // the close button
    EXPECT_EQ(Jigsaw()->GetWindowState(), Puzzle::Closing);
    UntilGone();
    EXPECT_EQ(FoundItems(), 0u);

    // Reopening restores the order, the 13 placed pieces and the 2 towards the next item.
    Open();
    EXPECT_EQ(Jigsaw()->GetPiecesManager()->GetDealingOrder(), order);
    EXPECT_EQ(Jigsaw()->GetPiecesManager()->GetPlacedCount(), 13u);
    EXPECT_EQ(Jigsaw()->GetPiecesManager()->GetTowardsItem(), 2u);
    Click(Vector2(760.0f, 570.0f));
    UntilGone();

    // A closed item list lets the next opening start afresh.
    Variables().SetVariable("_is_puzzle_can_be_reset", "1");
    // A new seed, so a fresh deal really is drawn rather than repeated.
    std::srand(99);
    Open();
    // The reset variable is consumed, and the jigsaw starts over with 11 placed and nothing
    // towards an item.
    EXPECT_EQ(Variables().GetVariable("_is_puzzle_can_be_reset"), "");
    EXPECT_EQ(Jigsaw()->GetPiecesManager()->GetPlacedCount(), 11u);
    EXPECT_EQ(Jigsaw()->GetPiecesManager()->GetTowardsItem(), 0u);
}

TEST_F(HoPuzzleLevelTest, SingleGroupListGivesOneItemAtATime)
{
    // Single-group mode: the first group's three items are what is left, one given per earned item.
    MakeLevel(2, 3, "single_group_mode='1'");
    // Only the first group's three items count as remaining: 20 - 9 = 11 placed at once.
    Open();
    // The earned item goes to the first group's first item.
    EXPECT_EQ(Jigsaw()->GetPiecesManager()->GetPlacedCount(), 11u);
    for (int n = 0; n < 3; ++n) {
        PlaceOne();
    }
    for (int i = 0; i < 10 && FoundItems() == 0; ++i) {
        Step(100);
    }
    EXPECT_EQ(FoundItems(), 1u);
    EXPECT_TRUE(List().GetGroup(0)->GetItem(0)->IsFound());
}

TEST_F(HoPuzzleLevelTest, EarnedItemWaitsWhileNoVisibleGroupHasItemsLeft)
{
    // One title cell: the visible group is done behind the list's back and the waiting one is not
    // shown, so nothing can be given yet.
    MakeLevel(2, 1, "", "<item_title size='165,20' rows_count='1' columns_count='1'/>");
    // A single visible title cell shows one group at a time.
    Open();
    for (int n = 0; n < 3; ++n) {
        PlaceOne();
    }
    // The visible group's only item is marked found behind the list's back, so no visible group
    // has anything left.
    ASSERT_EQ(Display().GetVisibleTitles().size(), 1u);
    Display().GetVisibleTitles()[0]->GetGroup()->GetItem(0)->MarkFound();
    for (int i = 0; i < 10; ++i) {
        Step(100);
    }
    // Only the item marked by hand is found; the earned one is still waiting, and the jigsaw keeps
    // both earned flags.
    EXPECT_EQ(FoundItems(), 1u);
    EXPECT_TRUE(Jigsaw()->IsEarned());
    EXPECT_TRUE(Jigsaw()->IsItemEarned());
}

// ---- on screen --------------------------------------------------------------------------------------

// The hall drawn on the software device with a pale backdrop and a button whose script asks for the
// jigsaw; the list's titles are text with the game's strike picture. LM_HO_PUZZLE_LAMPS_PNG=<file.png>
// keeps the frame with the three lamps lit, LM_HO_PUZZLE_FRAME_PNG=<file.png> the one after the strike.
class HoPuzzleHost : public HoPuzzleLevelTest {
protected:
    // Adds fonts and solid-colour pictures so the drawn frames hold real pixels to compare.
    void SetUp() override
    {
        HoPuzzleLevelTest::SetUp();
        LoadFonts();
        // The quest tests' map answers clicks on its slots even while it is closed; here it stays out.
        folder->Write("data/map/map.lua", "function update(s) end\n");
        // Each picture is a solid colour of the given size, declared as a texture and as a shader
        // in both the game's data and the level's data.
        const struct {
            const char* shader;
            const char* file;
            int width, height;
            Color colour;
        } pictures[] = {
            {"test/back", "back", 8, 8, Color(0.9f, 0.85f, 0.7f, 1.0f)},
            {"test/button", "button", 8, 8, Color(0.2f, 0.8f, 0.2f, 1.0f)},
            {TheGame::GroupTitle::CrossOutShader, "strike", 128, 32, Color(0.0f, 0.0f, 0.0f, 1.0f)},
        };
        for (const auto& picture : pictures) {
            DeclarePicture(picture.shader, picture.file, picture.width, picture.height, picture.colour);
            ShaderDescriptor material;
            material.AddTexture(std::string("data\\ho\\") + picture.file, false, true);
            // The level data gets the same shaders so that scenes loaded through it find them too.
            data->DeclareShader(picture.shader, material, false, false, -1, false, true);
            levelData.DeclareShader(picture.shader, material, false, false, -1, false, true);
        }
    }
    // The hall with its backdrop, the button and the items; its script opens the jigsaw.
    void MakeHall()
    {
        // Builds a two-group level first, then overwrites the hall's script and layout and
        // rebuilds the HUD and logic over them.
        MakeLevel(2, 1);
        // The script counts pushes of the button named jigsaw and sets the request variable on
        // each push.
        folder->Write("data/scenes/hall/hall.lua", R"(
pushes = 0
function update(s)
  if scene:is_button_pushed("jigsaw") then
    pushes = pushes + 1
    scene:set_var("_ho_alternative_minigame_active", "1")
  end
end
)");
        // The jigsaw button covers (380, 280) to (420, 320), so clicks at (400, 300) hit its
        // centre.
        folder->Write("data/scenes/hall/hall.xml",
                      "<hall><layers><back shader='test/back' position='0 0' size='800 600'/>"
                      "<jigsaw type='button' shader='test/button' position='380 280' size='40 40'/>"
                      "<l0_0 position='100 100' size='10 10'/><l1_0 position='200 100' size='10 10'/>"
                      "</layers><animations><collect_item_ho_1><fade time='0.1' alpha='1 1'/></collect_item_ho_1>"
                      "</animations><maps/><scripts><s file_name='hall.lua'/></scripts></hall>");
        logic.reset();
        hud.reset();
        hud = MakeHUD();
        // The scenes in a window of their own under the HUD's, as the game's lower game window.
        GUIWindow* scenes = gui->CreateChildWindow(gui->CreateChildWindow(nullptr));
        // Layer -100 keeps the scenes' window below the HUD and the jigsaw.
        scenes->SetLayer(-100);
        // The level data and the scenes window are passed here, unlike in MakeLevel.
        logic = std::make_unique<TheGame::GameLogic>(nullptr, &stage, &level, nullptr, sounds.get(), &music,
                                                     profile.get(), nullptr, data.get(), &levelData, texts.get(),
                                                     scenes, parent, hud.get());
        for (int call = 0; call < 10 && !logic->Load(); ++call) {
        }
        ASSERT_TRUE(logic->IsLoaded());
        // The item list is shown so its titles and strikes are drawn.
        hud->GetUI()->ShowItemList(true);
    }
    void TearDown() override
    {
        logic.reset();
        HoPuzzleLevelTest::TearDown();
    }
    // One frame of the level, drawn.
    D3D8Test::Image Shown(u32 ms = 100, bool click = false)
    {
        // Runs the logic's full update rather than the jigsaw step alone, then draws the frame.
        StepFrame(ms);
        holding->Hold("MOUSE1", click);
        holding->Press("MOUSE1", click);
        gui->Update();
        GameTools::SpriteManager::Instance()->UpdateAnimations();
        logic->Update();
        GameTools::SpriteManager::Instance()->UpdateSprites();
        holding->Press("MOUSE1", false);
        holding->Hold("MOUSE1", false);
        return DrawFrame();
    }
    static std::uint32_t Pixel(const D3D8Test::Image& frame, const Vector2& gui)
    {
        // GUI coordinates have y growing the other way from the image rows, so the row is 600
        // minus y. The mask keeps the colour and drops the top byte.
        return frame.At(static_cast<UINT>(gui.x), static_cast<UINT>(600.0f - gui.y)) & 0xFFFFFFu;
    }
    // Sums red, green and blue, from 0 to 765.
    static unsigned Brightness(std::uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); }

    // The level's own data, handed to the logic in MakeHall.
    TheGame::GameLogicData levelData;
};

TEST_F(HoPuzzleHost, JigsawFadesInOverTheSceneLightsLampsAndStrikesAnItem)
{
    MakeHall();
    // The backdrop colour sums to about 229 + 217 + 178 = 625, which is why the next check asks
    // for more than 600.
    const Vector2 backdrop(400.0f, 220.0f); // under the picture's window, clear of the hall's button
    Shown();
    // The first frame is drawn before measuring, so the measured frame has everything laid out.
    const std::uint32_t before = Pixel(Shown(), backdrop);
    EXPECT_GT(Brightness(before), 600u) << std::hex << before;

    // The hall's button: its script asks for the jigsaw, which fades in over the scene.
    gui->SetCursorPosition(Vector2(400.0f, 300.0f), 0);
    Shown(33);
    Shown(33, true);
    Shown(33);
    ASSERT_NE(Jigsaw(), nullptr);
    // Taken 50 ms into the fade, when the veil only partly covers the backdrop.
    const std::uint32_t fading = Pixel(Shown(50), backdrop);
    for (int i = 0; i < 20 && Jigsaw()->GetWindowState() != Puzzle::Playing; ++i) {
        Shown(100);
    }
    ASSERT_EQ(Jigsaw()->GetWindowState(), Puzzle::Playing);
    const D3D8Test::Image open = Shown();
    const std::uint32_t covered = Pixel(open, backdrop);
    // Brightness must fall steadily: open darker than fading, and fading darker than before.
    EXPECT_LT(Brightness(covered), Brightness(fading)) << std::hex << covered << " " << fading;
    EXPECT_LT(Brightness(fading), Brightness(before)) << std::hex << fading << " " << before;
    // Under the open jigsaw the backdrop drops below a third of its brightness, about 208.
    EXPECT_LT(Brightness(covered), Brightness(before) / 3) << std::hex << covered;

    // The scene's clicks are held back: its button under the veil is not pushed again.
    GameTools::LuaScript* script = logic->GetMainScene()->GetScript("hall.lua");
    // The script's pushes counter shows whether the scene saw a click.
    ASSERT_NE(script, nullptr);
    f32 pushes = 0.0f;
    ASSERT_TRUE(script->GetNumber("pushes", pushes));
    EXPECT_EQ(pushes, 1.0f);
    // A second click on the same spot must not reach the scene while the jigsaw is open.
    gui->SetCursorPosition(Vector2(400.0f, 300.0f), 0);
    Shown(33);
    Shown(33, true);
    Shown(33);
    EXPECT_FALSE(logic->GetMainScene()->IsInputEnabled());
    ASSERT_TRUE(script->GetNumber("pushes", pushes));
    EXPECT_EQ(pushes, 1.0f);

    // Three pieces dragged home light the three lamps; the earned item is struck from the list.
    const Vector2 lamps = Jigsaw()->GetLampsWindow()->GetAbsolutePosition();
    const Vector2 lampGlow = lamps + Vector2(64.0f, 128.0f); // the first lamp's centre
    // The first lamp's pixel is read from the frame taken before any piece was placed.
    const std::uint32_t dark = Pixel(open, lampGlow);
    // The same drag as PlaceOne, drawn, with ten short frames after each placement to let the
    // panel settle.
    for (int n = 0; n < 3; ++n) {
        Puzzle& jigsaw = *Jigsaw();
        const PuzzlePiece* piece = jigsaw.GetPiecesManager()->GetPanelPieces().at(0);
        const Vector2 corner = jigsaw.GetPictureWindow()->GetAbsolutePosition();
        gui->SetCursorPosition(corner + piece->GetPosition() + piece->GetSize() * 0.5f, 0);
        Shown(33, true);
        ASSERT_EQ(jigsaw.GetPiecesManager()->GetHeldPiece(), piece) << n;
        gui->SetCursorPosition(corner + piece->GetHome() + Vector2(8.0f, 8.0f), 0);
        Shown(33);
        Shown(33, true);
        ASSERT_TRUE(piece->IsPlaced()) << n;
        for (int i = 0; i < 10; ++i) {
            Shown(33);
        }
    }
    // The item is not yet given right after the third placement; it follows the lamps and
    // fireflies.
    EXPECT_EQ(FoundItems(), 0u);
    D3D8Test::Image lit = Shown(100);
    // When the variable names a file, the lit frame is saved for viewing.
    if (const char* path = std::getenv("LM_HO_PUZZLE_LAMPS_PNG")) {
        LumoraTest::SaveFrame(lit, path);
    }
    // The lit lamp must be more than 150 brighter than the dark one.
    EXPECT_GT(Brightness(Pixel(lit, lampGlow)), Brightness(dark) + 150) << std::hex << Pixel(lit, lampGlow);
    for (int i = 0; i < 10 && FoundItems() == 0; ++i) {
        lit = Shown(100);
    }
    ASSERT_EQ(FoundItems(), 1u);
    // The struck title is the last visible title whose group has nothing left.
    const TheGame::GroupTitleBase* struck = nullptr;
    for (const TheGame::GroupTitleBase* title : Display().GetVisibleTitles()) {
        struck = title->GetGroup()->GetRemainingItemCount() == 0 ? title : struck;
    }
    ASSERT_NE(struck, nullptr);
    // Eleven more frames let the strike finish drawing before pixels are compared.
    D3D8Test::Image frame = Shown(100);
    for (int i = 0; i < 10; ++i) {
        frame = Shown(100);
    }
    if (const char* path = std::getenv("LM_HO_PUZZLE_FRAME_PNG")) {
        LumoraTest::SaveFrame(frame, path);
    }
    // The strike darkens the title's cell (165 x 20), which showed no strike before.
    const Vector2 cell = struck->GetScreenPosition();
    // Compares each pixel of the 165 x 20 cell against the frame taken when the jigsaw opened.
    unsigned darker = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 165; ++x) {
            const Vector2 at = cell + Vector2(static_cast<f32>(x), static_cast<f32>(y));
            // A pixel counts as darker when its brightness drops by more than 60.
            darker += Brightness(Pixel(frame, at)) + 60 < Brightness(Pixel(open, at)) ? 1 : 0;
        }
    }
    // More than 1000 of the cell's 3300 pixels must darken, so a few stray pixels cannot pass.
    EXPECT_GT(darker, 1000u);
}

} // namespace
