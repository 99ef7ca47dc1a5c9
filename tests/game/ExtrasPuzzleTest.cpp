/*
 * Unit tests for the extras puzzle without a drawing device. Binary records of the collected flags
 * and the puzzle state must round-trip and must reject cut files. Collected pieces come from a
 * scene variable or from holding the P key. PuzzleBoardTest writes the puzzle data with 16-pixel
 * pieces into a scratch folder, loads it through a DataKeeper, and builds either a PiecesManager
 * over two GUI quads or a whole Puzzle. Frame and PuzzleFrame step the timers, GUI, sprite hover,
 * the object under test and the sprites in that order. They press the mouse button through
 * controls the tests replace.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "engine/platform/Sound.h"
#include "game/play/extras/CollectedPiecesSet.h"
#include "game/play/extras/ExtrasPuzzle.h"
#include "game/play/extras/ExtrasPuzzlePiecesManager.h"
#include "game/play/puzzle/PiecesManagerBase.h"
#include "game/play/puzzle/PuzzlePiece.h"
#include "game/session/ExtrasPuzzleState.h"
#include "gametools/DataKeeper.h"
#include "gametools/GameSoundManager.h"
#include "gametools/LuaScript.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "quest/support/QuestFixture.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"
#include "tools/puzzle/ExtrasPuzzleData.h"

using namespace LumoraEngine;
using TheGame::CollectedPiecesSet;
using TheGame::PuzzlePiece;
using TheGame::ExtrasPuzzle::CollectorState;
using TheGame::ExtrasPuzzle::PiecesManager;
using TheGame::ExtrasPuzzle::State;
using QuestTest::FatalOf;
using QuestTest::LoggedLines;

namespace {

class PressingControls : public Controls {
public:
    // Press sets a name's pressed-this-frame flag and Hold its held-down flag, both in the base
    // class's maps.
    void Press(const std::string& name, bool on) { m_pressed[name] = on; }
    void Hold(const std::string& name, bool on) { m_down[name] = on; }
};

::testing::AssertionResult Same(const Vector2& a, const Vector2& b)
{
    // Vectors match when each axis is within 0.01. On failure both vectors are printed.
    if (std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

// A half-open range: Range(0, 5) is 0 to 4, and it is empty when from is not below to.
std::vector<u32> Range(u32 from, u32 to)
{
    std::vector<u32> values;
    for (u32 i = from; i < to; ++i) {
        values.push_back(i);
    }
    return values;
}

// ---- records ----------------------------------------------------------------------------------------

class PuzzleRecordTest : public ::testing::Test {
protected:
    // Each test gets a fresh scratch folder, so record.bin never carries over.
    void SetUp() override { folder = std::make_unique<LumoraTest::ScratchFolder>("puzzle_records"); }
    std::wstring Path() const { return folder->Wide() + L"/record.bin"; }
    template <class Record>
    u64 Save(const Record& record)
    {
        // Returns the file's size once it is closed, so tests can check each record's exact byte
        // count.
        FileBinary file(Path(), 1, 0);
        record.Save(file);
        file.Close();
        return std::filesystem::file_size(folder->Path() / "record.bin");
    }
    template <class Record>
    void Load(Record& record)
    {
        FileBinary file(Path(), 0, 0);
        record.Load(file);
    }
    std::unique_ptr<LumoraTest::ScratchFolder> folder;
};

TEST_F(PuzzleRecordTest, CollectorLayoutsAndSetRoundTrip)
{
    CollectorState fresh;
    // An empty collector record is only its 4-byte count.
    EXPECT_EQ(Save(fresh), 4u);
    CollectedPiecesSet set;
    set.Add(6);
    set.Add(44);
    // Adding 6 twice still sets a single flag.
    set.Add(6);
    CollectorState state;
    set.SaveState(state);
    // 184 bytes is 4 for the count plus 45 four-byte flags.
    EXPECT_EQ(Save(state), 184u);
    const std::vector<u8> bytes = LumoraTest::ReadFileBytes(folder->Path() / "record.bin");
    // The count 45 is stored in 4 bytes, low byte first.
    EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + 4), (std::vector<u8>{45, 0, 0, 0}));
    // Piece 6's flag starts at 4 + 6 * 4 = 28 and is 1; the flag of piece 5 before it is 0.
    EXPECT_EQ(bytes[4 + 6 * 4], 1u);
    EXPECT_EQ(bytes[4 + 5 * 4], 0u);

    CollectorState read;
    Load(read);
    CollectedPiecesSet loaded;
    loaded.LoadState(read);
    EXPECT_EQ(loaded.GetPieces(), (std::set<i32>{6, 44}));
    EXPECT_EQ(loaded.GetTotalCount(), 45u);

    // Only a record of exactly 45 flags counts.
    read.flags.assign(44, 1);
    // Only a record of exactly 45 flags counts, so 44 flags load as an empty set.
    loaded.LoadState(read);
    EXPECT_EQ(loaded.GetCount(), 0u);
}

TEST_F(PuzzleRecordTest, StateRoundTripAndCutRecords)
{
    State state;
    state.saved = true;
    state.dealingOrder = {3, 1, 7};
    state.slotEntries = {2};
    state.placed = {3, 1};
    state.dealt = 3;
    // One byte for the saved flag, each vector as a 4-byte count plus 4 bytes per entry, and a
    // 4-byte dealt: 1 + (4 + 12) + (4 + 4) + (4 + 8) + 4 = 41.
    EXPECT_EQ(Save(state), 1u + 4 + 12 + 4 + 4 + 4 + 8 + 4);
    State read;
    Load(read);
    EXPECT_TRUE(read.saved);
    EXPECT_EQ(read.dealingOrder, state.dealingOrder);
    EXPECT_EQ(read.slotEntries, state.slotEntries);
    EXPECT_EQ(read.placed, state.placed);
    EXPECT_EQ(read.dealt, 3);

    // Every cut of the record, and counts past the bytes left, are damage; nothing is taken.
    const std::vector<u8> whole = LumoraTest::ReadFileBytes(folder->Path() / "record.bin");
    // Every prefix, from 0 bytes up to one short, must throw. The target must keep its old dealing
    // order, so a failed load changes nothing.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        LumoraTest::WriteFileBytes(folder->Path() / "record.bin", std::vector<u8>(whole.begin(), whole.begin() + cut));
        State damaged = state;
        EXPECT_THROW(Load(damaged), FileError) << cut;
        EXPECT_EQ(damaged.dealingOrder, state.dealingOrder);
    }
    std::vector<u8> huge = whole;
    // Bytes 1 to 4 hold the first count, right after the saved flag. 0xFFFFFFFF entries far
    // exceeds the bytes left.
    huge[1] = huge[2] = huge[3] = huge[4] = 0xFF;
    LumoraTest::WriteFileBytes(folder->Path() / "record.bin", huge);
    EXPECT_THROW(Load(read), FileError);
    CollectorState collector;
    // A collector record whose count says 2 but holds bytes for only one flag.
    LumoraTest::WriteFileBytes(folder->Path() / "record.bin", {2, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_THROW(Load(collector), FileError);
}

// ---- collected pieces -------------------------------------------------------------------------------

class CollectedPiecesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test installs controls it can press; TearDown puts plain controls back for later
        // tests.
        controls = new PressingControls();
        Controls::Instance(controls);
        // Clears the log so LoggedLines sees only what this test writes.
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override { Controls::Instance(new Controls()); }
    PressingControls* controls = nullptr;
};

TEST_F(CollectedPiecesTest, RequestsAddOnePieceAndAreEmptied)
{
    SceneTools::SceneVariableManager variables;
    CollectedPiecesSet set;
    // Binding makes the set read _extras_puzzle_piece_collected when TakeCollectedPiece is called.
    set.BindVariable(variables);
    EXPECT_EQ(variables.GetVariable("_extras_puzzle_piece_collected"), "");
    const struct {
        const char* value;
        std::set<i32> pieces;
        bool logged;
    } cases[] = {
        {"7", {6}, false}, {"1", {0}, false}, {"45", {44}, false}, {"0", {}, true},   {"46", {}, true},
        {"word", {}, true}, {"-3", {}, true}, {"7x", {}, true},   {"", {}, false},
    };
    // Values are 1-based: "7" adds piece 6 and "45" adds 44. Zero, 46, words, negatives and
    // trailing letters each log one warning and add nothing, and an empty value does neither.
    // Every case leaves the variable empty.
    for (const auto& c : cases) {
        CollectedPiecesSet fresh;
        fresh.BindVariable(variables);
        MessageManager::Instance()->ClearMessages();
        variables.SetVariable("_extras_puzzle_piece_collected", c.value);
        fresh.TakeCollectedPiece();
        EXPECT_EQ(fresh.GetPieces(), c.pieces) << c.value;
        EXPECT_EQ(variables.GetVariable("_extras_puzzle_piece_collected"), "") << c.value;
        EXPECT_EQ(LoggedLines(MessageManager::LevelWarning).size(), c.logged ? 1u : 0u) << c.value;
    }
    // The same value in two frames adds the piece once.
    for (int frame = 0; frame < 2; ++frame) {
        // The set keeps each number once, so repeating "7" leaves one piece.
        variables.SetVariable("_extras_puzzle_piece_collected", "7");
        set.TakeCollectedPiece();
    }
    EXPECT_EQ(set.GetCount(), 1u);
}

TEST_F(CollectedPiecesTest, HoldingPFillsTheSetFromAnyProfile)
{
    CollectorState none;
    CollectedPiecesSet set;
    // Holding P while a state loads fills all 45 pieces whatever the stored flags say. Saving then
    // writes 45 flags of 1.
    controls->Hold("P", true);
    set.LoadState(none);
    EXPECT_EQ(set.GetCount(), 45u);
    CollectorState written;
    set.SaveState(written);
    EXPECT_EQ(written.flags, std::vector<u32>(45, 1));
    controls->Hold("P", false);
    // With P released, the same empty record loads as an empty set.
    set.LoadState(none);
    EXPECT_EQ(set.GetCount(), 0u);
}

// ---- pieces and the pieces manager ------------------------------------------------------------------

// The extras puzzle's data with 16-pixel pieces (a 144 x 80 picture), the keeper holding its pack,
// a sprite manager and controls the tests press.
class PuzzleBoardTest : public GUITest::GUIFixture {
protected:
    // Pieces are 16 pixels, with 5 slots and a snap radius of 10 unless a test changes the spec
    // before WriteData.
    void SetUp() override
    {
        GUIFixture::SetUp();
        folder = std::make_unique<LumoraTest::ScratchFolder>("puzzle_board");
        // The file manager is rooted in the scratch folder, so the data paths below resolve to
        // what WriteData wrote.
        FileManager::Instance(new FileManager(folder->Wide(), L"", false));
        controls = new PressingControls();
        Controls::Instance(controls);
        services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        spec.pieceWidth = 16;
        spec.pieceHeight = 16;
        spec.slots = 5;
        spec.radius = 10.0f;
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        // Objects built from the keeper go first, then the keeper, the controls and the folder,
        // and the GUI fixture last.
        puzzle.reset();
        manager.reset();
        layout.reset();
        keeper.reset();
        Controls::Instance(new Controls());
        folder.reset();
        GUIFixture::TearDown();
    }

    void WriteData()
    {
        // The data is written from the spec as it stands now, so spec changes must come before
        // this call.
        LumoraTools::WriteExtrasPuzzleData(folder->Path(), spec);
        keeper = std::make_unique<GameTools::DataKeeper>();
        keeper->LoadResourcesFile("data\\extras_puzzle\\resources.xml", true);
    }

    // A manager over a panel of 5 slots (40 x 400 at (700, 100): cells of 40 x 80) beside a picture
    // at (40, 140).
    void MakeManager(u32 layoutPieces = 45)
    {
        // layoutPieces sets how many pieces the written layout holds. It is 45 by default, one per
        // 16-pixel cell of the 9 x 5 picture.
        spec.layoutPieces = layoutPieces;
        WriteData();
        // 400 high over 5 slots gives cells 40 wide and 80 high. Slot i's centre is therefore 720,
        // 140 + 80 * i in GUI space.
        panel = Quad(Vector2(700.0f, 100.0f), Vector2(40.0f, 400.0f));
        picture = Quad(Vector2(40.0f, 140.0f), Vector2(144.0f, 80.0f));
        GameTools::XMLNode<char>* root = nullptr;
        GameTools::XMLParser().LoadFile("data\\extras_puzzle\\layouts\\ce_01.xml", root);
        // The layout holds the parsed root node for the fixture's lifetime.
        layout.reset(root);
        manager = std::make_unique<PiecesManager>(panel, picture, keeper->GetTexturePack("extras_puzzle/ce_01"), 5, 2,
                                                  spec.radius, *layout, nullptr, true);
    }

    // One frame of the given length: timers, GUI (hover and clicks at the cursor), sprite hover, the
    // manager, then the sprites.
    void Frame(u32 ms = 33, bool click = false, bool firstPiece = false)
    {
        // The click is pressed for this frame only and released after the sprites, so it never
        // reaches the next frame. firstPiece is passed to the manager's update.
        StepFrame(ms);
        controls->Press("MOUSE1", click);
        gui->Update();
        GameTools::SpriteManager::Instance()->UpdateAnimations();
        if (manager != nullptr) {
            manager->Update(firstPiece);
        }
        GameTools::SpriteManager::Instance()->UpdateSprites();
        controls->Press("MOUSE1", false);
    }
    // One frame of the puzzle window with the mouse button held (down) or just pressed.
    void PuzzleFrame(bool paused = false, bool down = false, bool pressed = false)
    {
        // Every puzzle frame is 100 ms. Held and just-pressed states are set apart, since the
        // puzzle window reads both.
        StepFrame(100);
        controls->Hold("MOUSE1", down);
        controls->Press("MOUSE1", pressed);
        gui->Update();
        GameTools::SpriteManager::Instance()->UpdateAnimations();
        puzzle->Update(paused);
        GameTools::SpriteManager::Instance()->UpdateSprites();
        controls->Press("MOUSE1", false);
    }
    // One frame with the button pressed and down, then one with it up.
    void ClickPuzzle(const Vector2& point)
    {
        MoveCursor(point);
        PuzzleFrame(false, true, true);
        PuzzleFrame();
    }
    f32 Completions() const
    {
        // -1 differs from every count the tests expect.
        f32 count = -1.0f;
        puzzle->GetScene()->GetScript("ho_puzzle.lua")->GetNumber("completions", count);
        return count;
    }
    void Settle()
    {
        // At most 40 frames of 50 ms, two seconds, while any piece still moves.
        for (int i = 0; i < 40 && manager->GetAnimatingCount() > 0; ++i) {
            Frame(50);
        }
    }
    void MoveCursor(const Vector2& point) { gui->SetCursorPosition(point, 0); }
    // The GUI point at the centre of a piece as it is now.
    Vector2 CentreOf(const PuzzlePiece* piece) const
    {
        // The picture's corner plus the piece's position relative to it, plus half its current
        // size, which shrinks on the panel.
        return picture->GetAbsolutePosition() + piece->GetPosition() + piece->GetSize() * 0.5f;
    }
    Vector2 HomeCentreOf(const PuzzlePiece* piece) const
    {
        // 8 is half of a 16-pixel piece.
        return picture->GetAbsolutePosition() + piece->GetHome() + Vector2(8.0f, 8.0f);
    }
    std::vector<u32> PanelNumbers() const
    {
        std::vector<u32> numbers;
        for (const PuzzlePiece* piece : manager->GetPanelPieces()) {
            numbers.push_back(piece->GetNumber());
        }
        return numbers;
    }
    // Picks the piece up at its centre, carries it to a GUI point and drops it there.
    void DragTo(const PuzzlePiece* piece, const Vector2& target)
    {
        // A press at the piece's centre picks it up. One frame without a click lets it follow the
        // cursor to target, and the next click drops it there.
        MoveCursor(CentreOf(piece));
        Frame(33, true);
        ASSERT_EQ(manager->GetHeldPiece(), piece);
        MoveCursor(target);
        Frame();
        Frame(33, true);
    }
    // Builds a collected set from numbers; repeats collapse.
    static CollectedPiecesSet SetOf(const std::vector<u32>& numbers)
    {
        CollectedPiecesSet set;
        for (u32 n : numbers) {
            set.Add(static_cast<i32>(n));
        }
        return set;
    }

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    PressingControls* controls = nullptr;
    LumoraTools::ExtrasPuzzleSpec spec;
    std::unique_ptr<GameTools::DataKeeper> keeper;
    GUIWindow* panel = nullptr;
    GUIWindow* picture = nullptr;
    std::unique_ptr<GameTools::XMLNode<char>> layout;
    std::unique_ptr<PiecesManager> manager;
    std::unique_ptr<TheGame::ExtrasPuzzle::Puzzle> puzzle;
};

TEST_F(PuzzleBoardTest, PieceSlidesFadesAndKeepsItsHome)
{
    MakeManager();
    // With 9 columns of 16 pixels, piece 10 sits in column 1 and row 1, so its home is 16,16.
    PuzzlePiece& piece = *manager->GetPiece(10); // column 1, row 1
    EXPECT_TRUE(Same(piece.GetHome(), Vector2(16.0f, 16.0f)));
    EXPECT_TRUE(Same(piece.GetPosition(), piece.GetHome()));
    // A new piece is invisible, with a black shadow 1.02 times its width.
    EXPECT_EQ(piece.GetSprite()->GetAlpha(), 0.0f);
    EXPECT_EQ(piece.GetShadow()->GetColor().r, 0.0f);
    EXPECT_FLOAT_EQ(piece.GetShadow()->GetSize().x, 16.0f * 1.02f);
    // Update returns true while the piece is at rest, and false while it still moves or fades.
    EXPECT_TRUE(piece.Update());

    // MoveTo takes a centre, so the position goes to 92,42. Speed 2 covers 0.2 of the way per 100
    // ms: 16 + 76 * 0.2 = 31.2. Alpha at rate 4 reaches 0.4.
    piece.MoveTo(Vector2(100.0f, 50.0f), 2.0f);
    piece.SetAlphaTarget(1.0f, 4.0f);
    EXPECT_TRUE(piece.IsInPanelMode());
    StepFrame(100);
    EXPECT_FALSE(piece.Update());
    EXPECT_NEAR(piece.GetPosition().x, 16.0f + (92.0f - 16.0f) * 0.2f, 0.01f);
    EXPECT_NEAR(piece.GetSprite()->GetAlpha(), 0.4f, 0.001f);
    int calls = 1;
    do {
        StepFrame(100);
        ++calls;
    } while (!piece.Update() && calls < 100);
    EXPECT_EQ(calls, 6); // the slide reaches its end in the fifth step, which still counts as moving
    EXPECT_TRUE(Same(piece.GetPosition(), Vector2(92.0f, 42.0f)));
    EXPECT_FLOAT_EQ(piece.GetSprite()->GetAlpha(), 1.0f);

    // From home 16,16 to 92,42 is the square root of 76 squared plus 26 squared, 80.32.
    EXPECT_TRUE(piece.IsNearHome(81.0f)); // 80.3 from home
    EXPECT_FALSE(piece.IsNearHome(80.0f));
    // The cursor at GUI 70,170 is 30,30 inside the picture. Less half of 16, the piece's corner
    // lands at 22,22.
    piece.FollowCursor(Vector2(40.0f + 30.0f, 140.0f + 30.0f));
    EXPECT_TRUE(Same(piece.GetPosition(), Vector2(22.0f, 22.0f)));
    piece.PlaceHome();
    EXPECT_TRUE(piece.IsPlaced());
    // Placing sends it home at speed 3.8 and hides its shadow.
    EXPECT_FLOAT_EQ(piece.GetSpeed(), 3.8f);
    EXPECT_EQ(piece.GetShadow()->GetAlpha(), 0.0f);
}

TEST_F(PuzzleBoardTest, PanelScaleShrinksOnlyBigPieces)
{
    spec.pieceWidth = 32;
    spec.pieceHeight = 64;
    WriteData();
    GUIWindow* parent = Quad(Vector2(0.0f, 0.0f), Vector2(288.0f, 320.0f));
    GameTools::TexturePack* pack = keeper->GetTexturePack("extras_puzzle/ce_01");
    const struct {
        Vector2 cell;
        f32 scale;
    } cases[] = {{Vector2(16.0f, 100.0f), 0.5f}, {Vector2(100.0f, 32.0f), 0.5f}, {Vector2(100.0f, 100.0f), 1.0f}};
    for (const auto& c : cases) {
        PuzzlePiece piece(parent, pack, 0, c.cell);
        EXPECT_FLOAT_EQ(piece.GetPanelScale(), c.scale);
        piece.SetPanelMode(true);
        EXPECT_FLOAT_EQ(piece.GetSize().x, 32.0f * c.scale);
        // The shadow's alpha is 0.7 on the panel and 0.4 off it, where its scale is 1.04.
        EXPECT_FLOAT_EQ(piece.GetShadow()->GetAlpha(), 0.7f);
        piece.SetPanelMode(false);
        EXPECT_FLOAT_EQ(piece.GetSize().x, 32.0f);
        EXPECT_FLOAT_EQ(piece.GetShadow()->GetAlpha(), 0.4f);
        EXPECT_FLOAT_EQ(piece.GetShadow()->GetScale().x, 1.04f);
    }
}

TEST_F(PuzzleBoardTest, TwelveCollectedPiecesOverFiveSlots)
{
    MakeManager();
    const std::vector<u32> collected = {30, 2, 11, 5, 0, 8, 21, 3, 17, 9, 40, 14};
    manager->AddPieces(SetOf(collected));
    // The dealing order sorts the collected numbers. The first five are dealt, slot entries 0 to 4
    // index them, and dealt is 5.
    EXPECT_EQ(manager->GetDealingOrder(), (std::vector<u32>{0, 2, 3, 5, 8, 9, 11, 14, 17, 21, 30, 40}));
    EXPECT_EQ(PanelNumbers(), (std::vector<u32>{0, 2, 3, 5, 8}));
    EXPECT_EQ(manager->GetSlotEntries(), Range(0, 5));
    EXPECT_EQ(manager->GetDealt(), 5);
    Settle();
    for (u32 i = 0; i < 5; ++i) {
        const PuzzlePiece* piece = manager->GetPanelPieces()[i];
        // Each slot's piece ends centred at 720, 140 + 80 * i and fully visible.
        EXPECT_TRUE(Same(CentreOf(piece), Vector2(720.0f, 100.0f + 80.0f * static_cast<f32>(i) + 40.0f))) << i;
        EXPECT_FLOAT_EQ(piece->GetSprite()->GetAlpha(), 1.0f);
    }
    // Piece 1 was never collected, so it stays invisible.
    EXPECT_FALSE(manager->GetPiece(1)->GetSprite()->GetAlpha() > 0.0f);

    // Placing the piece of slot 2 deals the sixth into that slot.
    const PuzzlePiece* third = manager->GetPanelPieces()[2];
    // Slot 2 holds number 3. Once it is placed, order entry 5, number 9, is dealt into that slot,
    // so the slot entries become 0, 1, 5, 3, 4.
    DragTo(third, HomeCentreOf(third) + Vector2(3.0f, -2.0f));
    EXPECT_EQ(manager->GetHeldPiece(), nullptr);
    EXPECT_TRUE(third->IsPlaced());
    EXPECT_EQ(manager->GetPlaced(), (std::vector<u32>{3}));
    EXPECT_EQ(PanelNumbers(), (std::vector<u32>{0, 2, 9, 5, 8}));
    EXPECT_EQ(manager->GetSlotEntries(), (std::vector<u32>{0, 1, 5, 3, 4}));
    Settle();
    EXPECT_TRUE(Same(third->GetPosition(), third->GetHome()));
    // A placed piece draws at depth 2.
    EXPECT_EQ(third->GetSprite()->GetDepth(), 2);

    // Place everything: the slots close from the bottom of the order up once nothing is left to deal.
    while (!manager->GetPanelPieces().empty()) {
        const PuzzlePiece* piece = manager->GetPanelPieces().back();
        // The last panel piece is placed each time until the order is used up. Then slots empty
        // instead of being refilled.
        DragTo(piece, HomeCentreOf(piece));
        Settle();
    }
    EXPECT_EQ(manager->GetPlaced().size(), 12u);
    EXPECT_EQ(manager->GetDealt(), 12);
    // Twelve placed pieces do not complete a 45-piece layout.
    EXPECT_FALSE(manager->IsComplete());

    // Collecting the rest later appends the new numbers and fills the empty slots.
    std::vector<u32> all = Range(0, 45);
    // The 33 new numbers go after the existing 12 in ascending order. The next five, 1, 4, 6, 7
    // and 10, fill the five empty slots, so dealt becomes 17.
    manager->AddPieces(SetOf(all));
    EXPECT_EQ(manager->GetDealingOrder().size(), 45u);
    EXPECT_EQ(std::vector<u32>(manager->GetDealingOrder().begin() + 12, manager->GetDealingOrder().begin() + 17),
              (std::vector<u32>{1, 4, 6, 7, 10}));
    EXPECT_EQ(PanelNumbers(), (std::vector<u32>{1, 4, 6, 7, 10}));
    EXPECT_EQ(manager->GetDealt(), 17);
    EXPECT_FALSE(manager->IsComplete());
}

TEST_F(PuzzleBoardTest, DropFarReturnsAndOverlappingPiecesGiveTheLast)
{
    MakeManager();
    manager->AddPieces(SetOf({0, 1, 2}));
    Settle();
    EXPECT_EQ(manager->GetCursorName(), "default");
    PuzzlePiece* first = manager->GetPanelPieces()[0];
    MoveCursor(CentreOf(first));
    Frame();
    // The cursor shows "finger" while over a panel piece and "default" otherwise.
    EXPECT_EQ(manager->GetCursorName(), "finger");

    // Beyond the radius: back to its slot at speed 4, still on the panel.
    DragTo(first, HomeCentreOf(first) + Vector2(11.0f, 0.0f));
    EXPECT_FALSE(first->IsPlaced());
    EXPECT_TRUE(first->IsInPanelMode());
    EXPECT_FLOAT_EQ(first->GetSpeed(), 4.0f);
    EXPECT_EQ(first->GetSprite()->GetDepth(), 20);
    Settle();
    EXPECT_TRUE(Same(CentreOf(first), Vector2(720.0f, 140.0f)));

    // Within it: home at 3.8.
    DragTo(first, HomeCentreOf(first) + Vector2(6.0f, 6.0f));
    EXPECT_TRUE(first->IsPlaced());
    EXPECT_FLOAT_EQ(first->GetSpeed(), 3.8f);
    EXPECT_EQ(PanelNumbers(), (std::vector<u32>{1, 2}));
    Settle();
    // The panel closes up: piece 1 now sits in slot 0 at 720,140.
    EXPECT_TRUE(Same(CentreOf(manager->GetPanelPieces()[0]), Vector2(720.0f, 140.0f)));

    // Two hovered panel pieces: the later slot's is taken, the other stays.
    PuzzlePiece* second = manager->GetPanelPieces()[0];
    PuzzlePiece* third = manager->GetPanelPieces()[1];
    // The third piece is moved 4 pixels past the second, so the cursor at the second's centre plus
    // 6,6 is over both. The later slot's piece is taken, at depth 21 and out of panel mode.
    third->GetSprite()->SetPosition(second->GetPosition() + Vector2(4.0f, 4.0f));
    MoveCursor(CentreOf(second) + Vector2(6.0f, 6.0f));
    Frame(33, true);
    EXPECT_EQ(manager->GetHeldPiece(), third);
    EXPECT_EQ(third->GetSprite()->GetDepth(), 21);
    EXPECT_FALSE(third->IsInPanelMode());
}

TEST_F(PuzzleBoardTest, FirstPieceModeTakesOnlyPieceZeroAwayFromHome)
{
    MakeManager();
    manager->AddPieces(SetOf({0, 1}));
    Settle();
    PuzzlePiece* zero = manager->GetPiece(0);
    PuzzlePiece* one = manager->GetPiece(1);
    MoveCursor(CentreOf(one));
    // With the first-piece flag set, a click on piece 1 takes nothing.
    Frame(33, true, true);
    EXPECT_EQ(manager->GetHeldPiece(), nullptr);
    MoveCursor(CentreOf(zero));
    Frame(33, true, true);
    EXPECT_EQ(manager->GetHeldPiece(), zero);
    // Piece 0 held in first-piece mode draws at depth 6.
    EXPECT_EQ(zero->GetSprite()->GetDepth(), 6);
    MoveCursor(HomeCentreOf(zero));
    // One frame without a click follows the cursor home, and the next click drops it.
    Frame(33, false, true);
    Frame(33, true, true);
    EXPECT_TRUE(zero->IsPlaced());
    Settle();
    // At home it cannot be taken again.
    MoveCursor(CentreOf(zero));
    // Once placed, piece 0 cannot be picked up again.
    Frame(33, true, true);
    EXPECT_EQ(manager->GetHeldPiece(), nullptr);
}

TEST_F(PuzzleBoardTest, StoredStatesAreCheckedAgainstTheLayout)
{
    // A layout of 20 pieces. good is valid: order 4, 2, 9, with slot entry 2 showing piece 9,
    // pieces 4 and 2 placed, and all 3 dealt.
    MakeManager(20);
    State good;
    good.dealingOrder = {4, 2, 9};
    good.slotEntries = {2};
    good.placed = {4, 2};
    good.dealt = 3;
    const struct {
        const char* what;
        std::function<void(State&)> damage;
    } cases[] = {
        {"order number past the pieces", [](State& s) { s.dealingOrder[1] = 20; }},
        {"slot entry past the order", [](State& s) { s.slotEntries[0] = 3; }},
        {"dealt past the order", [](State& s) { s.dealt = 4; }},
        {"negative dealt", [](State& s) { s.dealt = -1; }},
        {"placed out of range", [](State& s) { s.placed[0] = 99; }},
        {"placed twice", [](State& s) { s.placed = {4, 4}; }},
        {"more entries than slots", [](State& s) { s.slotEntries = {0, 1, 2, 0, 1, 2}; }},
    };
    // Each damaged state logs one warning and is dropped whole. The order is then rebuilt in
    // ascending order from the collected set, and nothing is placed. Six entries are more than the
    // 5 slots.
    for (const auto& c : cases) {
        MakeManager(20);
        State bad = good;
        c.damage(bad);
        MessageManager::Instance()->ClearMessages();
        manager->LoadState(bad);
        EXPECT_EQ(LoggedLines(MessageManager::LevelWarning).size(), 1u) << c.what;
        manager->AddPieces(SetOf({9, 2, 4}));
        EXPECT_EQ(manager->GetDealingOrder(), (std::vector<u32>{2, 4, 9})) << c.what;
        EXPECT_TRUE(manager->GetPlaced().empty()) << c.what;
    }
    MakeManager(20);
    manager->LoadState(good);
    // A valid state keeps its order, and newly collected 5 goes after it. The panel holds 9 and 5,
    // dealt becomes 4, and the slot entries 2, 3.
    manager->AddPieces(SetOf({9, 2, 4, 5}));
    EXPECT_EQ(manager->GetDealingOrder(), (std::vector<u32>{4, 2, 9, 5}));
    EXPECT_EQ(PanelNumbers(), (std::vector<u32>{9, 5}));
    EXPECT_TRUE(manager->GetPiece(4)->IsPlaced());
    State saved;
    manager->SaveState(saved);
    EXPECT_EQ(saved.placed, good.placed);
    EXPECT_EQ(saved.dealt, 4);
    EXPECT_EQ(saved.slotEntries, (std::vector<u32>{2, 3}));

    // Collected numbers the layout has no piece for are not dealt, logged once.
    MessageManager::Instance()->ClearMessages();
    // 25, 30 and 44 have no piece in a 20-piece layout and are not dealt. One warning covers both
    // calls, so 25 is not reported twice.
    manager->AddPieces(SetOf({25, 30, 44}));
    manager->AddPieces(SetOf({25}));
    EXPECT_EQ(manager->GetDealingOrder().size(), 4u);
    EXPECT_EQ(LoggedLines(MessageManager::LevelWarning).size(), 1u);
}

TEST_F(PuzzleBoardTest, SlotBeyondTheNextFreeIsRefused)
{
    MakeManager();
    manager->AddPieces(SetOf({0, 1, 2, 3, 4, 5, 6}));
    MessageManager::Instance()->ClearMessages();
    const std::vector<u32> before = PanelNumbers();
    // With seven collected and five dealt, indexes 5 and 7 are both refused. Each logs the same
    // line, and the panel and dealt stay as they were.
    manager->SetPieceOnPanel(5);
    manager->SetPieceOnPanel(7);
    EXPECT_EQ(PanelNumbers(), before);
    EXPECT_EQ(manager->GetDealt(), 5);
    const std::vector<std::string> lines = LoggedLines(MessageManager::LevelMessage);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "PiecesManager::SetPieceOnPanel( uint32 _index ) :("), 2);
}

// ---- the puzzle window ------------------------------------------------------------------------------

TEST_F(PuzzleBoardTest, PuzzleWindowPausesClosesAndCompletesAgainWhenReopened)
{
    using TheGame::ExtrasPuzzle::Puzzle;
    // Only the data is written. The puzzle builds its own pieces manager from it, with no texts or
    // sounds.
    WriteData();
    puzzle = std::make_unique<Puzzle>(keeper.get(), nullptr, nullptr, gui->GetMiddleLayerWindow());
    EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Opening);
    EXPECT_EQ(puzzle->GetCursorName(), "");
    EXPECT_TRUE(puzzle->IsCursorVisible());
    // The picture starts at depth 1 with alpha 0.3, and the smoothing overlay at depth 3 with
    // alpha 0.25.
    EXPECT_EQ(puzzle->GetPictureSprite()->GetDepth(), 1);
    EXPECT_EQ(puzzle->GetSmoothSprite()->GetDepth(), 3);
    EXPECT_FLOAT_EQ(puzzle->GetPictureSprite()->GetColor().a, 0.3f);
    EXPECT_FLOAT_EQ(puzzle->GetSmoothSprite()->GetColor().a, 0.25f);

    // A state without its saved flag is not taken.
    State unsaved;
    // Without saved set, this state is ignored, so the order comes from the collected set, 1 and
    // 2, not 5.
    unsaved.dealingOrder = {5};
    unsaved.dealt = 1;
    puzzle->LoadState(unsaved);
    puzzle->AddPieces(SetOf({2, 1}));
    EXPECT_EQ(puzzle->GetPiecesManager()->GetDealingOrder(), (std::vector<u32>{1, 2}));

    // A paused frame leaves the window disabled and opening. The first unpaused frame enables it
    // and moves it to Playing.
    PuzzleFrame(true);
    EXPECT_FALSE(puzzle->GetScene()->GetWindow()->IsEnabled());
    EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Opening);
    PuzzleFrame();
    EXPECT_TRUE(puzzle->GetScene()->GetWindow()->IsEnabled());
    EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Playing);
    PuzzleFrame();
    EXPECT_EQ(puzzle->GetCursorName(), "default");
    EXPECT_FALSE(puzzle->IsCompleted());

    ClickPuzzle(Vector2(760.0f, 570.0f)); // the close button
    EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Closing);
    for (int i = 0; i < 5; ++i) {
        // Five frames of 100 ms finish the closing fade, leaving the scene window's alpha at about
        // 0.
        PuzzleFrame();
    }
    EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Closed);
    EXPECT_LT(puzzle->GetScene()->GetWindow()->GetAlpha(), 0.0001f);
    State saved;
    puzzle->SaveState(saved);
    // Saving marks the state as saved, so it will be taken on the next load.
    EXPECT_TRUE(saved.saved);
    EXPECT_EQ(saved.dealingOrder, (std::vector<u32>{1, 2}));

    // A finished puzzle completes again as soon as its pieces are added.
    State done;
    // Every piece placed and dealt, so adding the collected set completes the puzzle at once,
    // without any frame.
    done.saved = true;
    done.dealingOrder = Range(0, 45);
    done.placed = Range(0, 45);
    done.dealt = 45;
    puzzle = std::make_unique<Puzzle>(keeper.get(), nullptr, nullptr, gui->GetMiddleLayerWindow());
    puzzle->LoadState(done);
    puzzle->AddPieces(SetOf(Range(0, 45)));
    EXPECT_TRUE(puzzle->IsCompleted());
    EXPECT_EQ(Completions(), 1.0f);
    EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Completing);
    EXPECT_EQ(puzzle->GetPictureSprite()->GetDepth(), 4);
    // Completion starts with the picture at depth 4 and alpha 0.4, and the veil off.
    EXPECT_FLOAT_EQ(puzzle->GetPictureSprite()->GetAlpha(), 0.4f);
    EXPECT_FALSE(puzzle->GetVeilWindow()->IsEnabled());
    PuzzleFrame();
    EXPECT_FALSE(puzzle->IsSaveWallpaperClicked());
    ClickPuzzle(Vector2(120.0f, 60.0f)); // the instruction button
    // The instruction button's click is reported for one frame only; the next frame clears it.
    EXPECT_TRUE(puzzle->IsSaveWallpaperClicked());
    PuzzleFrame();
    EXPECT_FALSE(puzzle->IsSaveWallpaperClicked());
    // Frames after completing do not run the completion script again.
    EXPECT_EQ(Completions(), 1.0f);
}

TEST_F(PuzzleBoardTest, BadConfigurationAndMissingLayersAreFatal)
{
    const struct {
        const char* what;
        std::function<void()> change;
        const char* message;
    } cases[] = {
        {"panel size 0", [&] { spec.slots = 0; }, "\"panel\" \"size\" 0"},
        {"no panel", [&] { spec.slots = -1; }, "has no \"panel\" element"},
        {"no layer", [&] { folder->Write("data/extras_puzzle/ho_puzzle.xml", "<s><layers><x/></layers><maps/></s>"); },
         "has no layer 'parent_panel'"},
        {"no layout", [&] { std::filesystem::remove(folder->Path() / "data/extras_puzzle/layouts/ce_01.xml"); },
         "ce_01.xml"},
        {"no frame", [&] { spec.columns = 4; spec.layoutPieces = 21; }, "has no frame 'piece_20'"},
    };
    // Spec changes go in before WriteData. The file edits for "no layer" and "no layout" go in
    // after it, since writing would otherwise replace them. Slots of 0 or -1, or 21 pieces over 4
    // columns, each make the constructor fail.
    for (const auto& c : cases) {
        // The spec is reset each case, so one case's change never leaks into the next.
        spec = LumoraTools::ExtrasPuzzleSpec();
        spec.pieceWidth = spec.pieceHeight = 16;
        const bool afterWrite = std::string(c.what) == "no layer" || std::string(c.what) == "no layout";
        if (!afterWrite) {
            c.change();
        }
        WriteData();
        if (afterWrite) {
            c.change();
        }
        // FatalOf runs the constructor and returns the fatal message, which must contain the
        // case's text.
        const std::string fatal = FatalOf([&] {
            TheGame::ExtrasPuzzle::Puzzle p(keeper.get(), nullptr, nullptr, gui->GetMiddleLayerWindow());
        });
        EXPECT_NE(fatal.find(c.message), std::string::npos) << c.what << ": " << fatal;
    }
}

} // namespace
