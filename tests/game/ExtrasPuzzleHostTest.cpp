/*
 * Runs the extras jigsaw puzzle inside a whole engine that draws through the software Direct3D 8
 * device. A saved state with 43 of its 45 pieces placed is loaded, and the two panel pieces are
 * dragged home with injected mouse events. The test checks the drawn pixels, the logged sound
 * names, the completion script's counter, the picture's fade and the veil click that closes the
 * window. PuzzleHost steps frames in one fixed order and gathers each frame's log messages. It
 * also converts GUI points to client pixels for both input and readback. Fake ticks advance 100 ms
 * a frame, so fade times become frame counts.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "compat/d3d8/D3D8Test.h"
#include "compat/win32/win32_ext.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/platform/Sound.h"
#include "engine/platform/Window.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "game/play/extras/CollectedPiecesSet.h"
#include "game/play/extras/ExtrasPuzzle.h"
#include "game/play/extras/ExtrasPuzzlePiecesManager.h"
#include "game/play/puzzle/PuzzlePiece.h"
#include "game/session/ExtrasPuzzleState.h"
#include "gametools/DataKeeper.h"
#include "gametools/GameSoundManager.h"
#include "gametools/LuaScript.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"
#include "guitools/GUITextTool.h"
#include "host/support/EngineFrames.h"
#include "scene/ScenePlayer.h"
#include "tools/puzzle/ExtrasPuzzleData.h"

using namespace LumoraEngine;
using TheGame::ExtrasPuzzle::Puzzle;

namespace {

namespace fs = std::filesystem;

// Fake clock returned by FakeTicks; Frame adds kFrameMs to it. It starts at 1000 so the first
// frame runs at 1100.
u32 g_ticks = 1000;
u32 FakeTicks(bool) { return g_ticks; }

// Frames of 100 ms: the puzzle's fades run at ten frames a second.
constexpr u32 kFrameMs = 100;

// A shift of 0 gives blue, 8 green and 16 red.
int Channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

bool CloseColour(std::uint32_t a, std::uint32_t b)
{
    // Alpha is not compared. Each colour channel may differ by at most 6, so 0x808080 and 0x868080
    // are close, but 0x878080 is not.
    for (int shift : {0, 8, 16}) {
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > 6) {
            return false;
        }
    }
    return true;
}

// Drives one engine and one puzzle together. It turns GUI points into client pixels for injected
// input and readback, and keeps every frame's log text.
class PuzzleHost {
public:
    PuzzleHost(Engine& engine, Puzzle& puzzle) : m_engine(engine), m_puzzle(puzzle)
    {
        // The render system and the window must already exist, so the host is built only after the
        // Engine.
        m_device = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();
        m_window = Window::Instance()->GetHandle();
    }

    // One frame in the framework's order: engine and GUI, sprite hover, the puzzle, systems, sprites,
    // drawing.
    D3D8Test::Image Frame()
    {
        g_ticks += kFrameMs;
        m_engine.Update();
        GameTools::SpriteManager::Instance()->UpdateAnimations();
        // false is the paused argument, so the puzzle always runs here.
        m_puzzle.Update(false);
        // The engine's log keeps only the frame's messages.
        MessageManager* log = MessageManager::Instance();
        // The log holds only the current frame's messages, so they are copied after the puzzle's
        // update. Logged can then search the whole run.
        for (u32 i = 0; i < log->GetMessageCount(); ++i) {
            m_log += WideToString(log->GetMessage(i).text) + "\n";
        }
        m_engine.UpdateSystems();
        GameTools::SpriteManager::Instance()->UpdateSprites();
        m_engine.Render();
        m_engine.EndFrame();
        return D3D8Test::ReadPresentedFrame(m_device);
    }
    Vector2 Client(const Vector2& gui) const { return GUIManager::Instance()->GUIToClient(gui); }
    // A frame follows the motion so the GUI and the sprites see the hover before any click.
    void MoveMouse(const Vector2& gui)
    {
        const Vector2 p = Client(gui);
        win32compat::InjectMouseMotion(m_window, static_cast<int>(p.x), static_cast<int>(p.y));
        Frame();
    }
    // Press and release go in separate frames, so one click costs two frames.
    void Click(const Vector2& gui)
    {
        const Vector2 p = Client(gui);
        win32compat::InjectMouseButton(m_window, SDL_BUTTON_LEFT, true, static_cast<int>(p.x), static_cast<int>(p.y));
        Frame();
        win32compat::InjectMouseButton(m_window, SDL_BUTTON_LEFT, false, static_cast<int>(p.x), static_cast<int>(p.y));
        Frame();
    }
    // A substring search over everything logged since the host was made.
    bool Logged(const std::string& text) const { return m_log.find(text) != std::string::npos; }
    std::uint32_t PixelAt(const D3D8Test::Image& frame, const Vector2& gui) const
    {
        const Vector2 p = Client(gui);
        // The mask drops the alpha byte, and the client point is cut down to whole pixels.
        return frame.At(static_cast<UINT>(p.x), static_cast<UINT>(p.y)) & 0xFFFFFFu;
    }

private:
    Engine& m_engine;
    Puzzle& m_puzzle;
    IDirect3DDevice8* m_device = nullptr;
    HWND m_window = nullptr;
    // Log text of every frame so far, one line per message.
    std::string m_log;
};

TEST(ExtrasPuzzleHost, DraggedPiecesCompleteThePictureAndTheVeilCloses)
{
    // HostFolders provides the scratch root and the engine settings. The puzzle data goes into its
    // base folder below.
    const LumoraTest::HostFolders folders("lm_extras_puzzle_host", L"Extras Puzzle Host");
    const fs::path& root = folders.root;
    const EngineSettings& settings = folders.settings;
    SetTickSource(FakeTicks);
    {
        Engine engine(settings);
        GUIManager* gui = GUIManager::Instance();
        // 800 x 600 GUI space; the veil click near the bottom left at 20,580 relies on it.
        gui->SetResolution(800.0f, 600.0f);
        SingletonScope services; // the sprite registry above the engine, gone before it
        services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        LumoraTools::ExtrasPuzzleSpec spec;
        spec.smoothColor = "1 1 1 0"; // the overlay stays out of the colours probed below
        // The data is written before the DataKeeper loads its resources file, and after the engine
        // exists.
        LumoraTools::WriteExtrasPuzzleData(root / "base", spec);
        auto keeper = std::make_unique<GameTools::DataKeeper>();
        keeper->LoadResourcesFile("data\\extras_puzzle\\resources.xml", true);
        GUITools::GUITextTool texts;
        GameTools::GameSoundManager sounds(1.0f, 1.0f, 1.0f, 1.0f);

        auto puzzle = std::make_unique<Puzzle>(keeper.get(), &texts, &sounds, gui->GetMiddleLayerWindow());
        // Every piece collected; all but the last two already in the picture.
        TheGame::ExtrasPuzzle::State stored;
        // Dealing order 0 to 44. Slot entries 43 and 44 index that order, so the panel holds
        // pieces 43 and 44, while the first 43 numbers are already placed and all 45 are dealt.
        stored.saved = true;
        for (u32 i = 0; i < 45; ++i) {
            stored.dealingOrder.push_back(i);
        }
        stored.slotEntries = {43, 44};
        stored.placed.assign(stored.dealingOrder.begin(), stored.dealingOrder.begin() + 43);
        stored.dealt = 45;
        puzzle->LoadState(stored);
        TheGame::CollectedPiecesSet collected;
        for (i32 i = 0; i < 45; ++i) {
            collected.Add(i);
        }
        // Every piece is collected, so none of the stored numbers is dropped as uncollected.
        puzzle->AddPieces(collected);

        PuzzleHost host(engine, *puzzle);
        TheGame::ExtrasPuzzle::PiecesManager* pieces = puzzle->GetPiecesManager();
        // At most 20 frames (two seconds) are run while the window is still opening or any piece
        // is still moving.
        for (int i = 0; i < 20 && (puzzle->GetWindowState() != Puzzle::Playing || pieces->GetAnimatingCount() > 0);
             ++i) {
            host.Frame();
        }
        ASSERT_EQ(puzzle->GetWindowState(), Puzzle::Playing);
        ASSERT_EQ(pieces->GetPanelPieces().size(), 2u);

        const Vector2 pictureCorner = puzzle->GetPictureWindow()->GetAbsolutePosition();
        // Piece positions are relative to the picture window, so the picture's corner is added
        // before half the piece's size.
        auto centreOf = [&](const TheGame::PuzzlePiece* piece) {
            return pictureCorner + piece->GetPosition() + piece->GetSize() * 0.5f;
        };
        // Adds 32 on each axis to the home corner, the same point expectedAt asks the data for.
        auto homeCentreOf = [&](const TheGame::PuzzlePiece* piece) {
            return pictureCorner + piece->GetHome() + Vector2(32.0f, 32.0f);
        };
        auto expectedAt = [&](const TheGame::PuzzlePiece* piece) {
            // ExtrasPuzzlePixel gives the picture's colour from the spec at a point relative to
            // the picture.
            return LumoraTools::ExtrasPuzzlePixel(spec, static_cast<std::uint32_t>(piece->GetHome().x) + 32,
                                                  static_cast<std::uint32_t>(piece->GetHome().y) + 32);
        };
        // The piece is picked up at its centre, and input stays locked while it is held. Four
        // moves then each go a quarter, half and so on toward target from the piece's current
        // centre. The last fraction is 1, so the cursor always ends on target before the drop
        // click.
        auto drag = [&](TheGame::PuzzlePiece* piece, const Vector2& target) {
            host.MoveMouse(centreOf(piece));
            host.Click(centreOf(piece));
            ASSERT_EQ(pieces->GetHeldPiece(), piece);
            EXPECT_FALSE(puzzle->IsCursorVisible());
            EXPECT_FALSE(puzzle->GetCloseButton()->IsEnabled());
            EXPECT_FALSE(puzzle->GetInstructionButton()->IsEnabled());
            for (int step = 1; step <= 4; ++step) {
                host.MoveMouse(centreOf(piece) + (target - centreOf(piece)) * (static_cast<f32>(step) / 4.0f));
            }
            host.Click(target);
        };

        TheGame::PuzzlePiece* piece = pieces->GetPanelPieces()[0];
        // The panel lists its pieces in slot order, and 43 is the first slot entry of the stored
        // state.
        ASSERT_EQ(piece->GetNumber(), 43u);
        D3D8Test::Image frame = host.Frame();
        // Before the drop, the empty home spot must not already show the picture's colour, or the
        // later check would prove nothing.
        EXPECT_FALSE(CloseColour(host.PixelAt(frame, homeCentreOf(piece)), expectedAt(piece)));
        // A drop 6 right and 5 down from the home centre still counts as placing it.
        drag(piece, homeCentreOf(piece) + Vector2(6.0f, -5.0f));
        EXPECT_TRUE(piece->IsPlaced());
        EXPECT_EQ(pieces->GetHeldPiece(), nullptr);
        // Five frames, half a second, let the placing slide finish before the pixel is read.
        for (int i = 0; i < 5; ++i) {
            frame = host.Frame();
        }
        if (const char* dump = std::getenv("LM_PUZZLE_FRAME_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }
        // On failure the drawn and expected colours are printed in hex.
        EXPECT_TRUE(CloseColour(host.PixelAt(frame, homeCentreOf(piece)), expectedAt(piece)))
            << std::hex << host.PixelAt(frame, homeCentreOf(piece)) << " " << expectedAt(piece);
        EXPECT_TRUE(puzzle->IsCursorVisible());
        // The pick and apply sound names reach the engine's log, which Frame gathered.
        EXPECT_TRUE(host.Logged("sounds/mini_games/ho_puzzle/pick"));
        EXPECT_TRUE(host.Logged("sounds/mini_games/ho_puzzle/apply"));

        // The last piece completes the picture: the script runs once, the picture shows at 0.4 in
        // front of the pieces and reaches 1 three seconds later.
        GameTools::LuaScript* script = puzzle->GetScene()->GetScript("ho_puzzle.lua");
        // The script is fetched before the last drop, so the completion counter can be read right
        // after it.
        ASSERT_NE(script, nullptr);
        // The last panel piece goes exactly to its home centre, which completes all 45.
        drag(pieces->GetPanelPieces()[0], homeCentreOf(pieces->GetPanelPieces()[0]));
        ASSERT_TRUE(puzzle->IsCompleted());
        float completions = 0.0f;
        ASSERT_TRUE(script->GetNumber("completions", completions));
        EXPECT_EQ(completions, 1.0f);
        EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Completing);
        // Depth 4 puts the picture in front of the placed pieces while it fades in.
        EXPECT_EQ(puzzle->GetPictureSprite()->GetDepth(), 4);
        EXPECT_FALSE(puzzle->GetVeilWindow()->IsEnabled());
        const f32 alphaAfterClick = puzzle->GetPictureSprite()->GetAlpha();
        EXPECT_NEAR(alphaAfterClick, 0.4f + 0.2f * 0.1f, 0.001f); // one frame of fade after the drop
        int frames = 1;
        // frames starts at 1 for the frame of the drop. The loop stops at full alpha, or after 100
        // frames.
        while (puzzle->GetPictureSprite()->GetAlpha() < 0.9999f && frames < 100) {
            host.Frame();
            ++frames;
        }
        // 0.6 of alpha at 0.2 a second takes three seconds. So 29 to 31 frames of 0.1 s pass the
        // 0.15 tolerance.
        EXPECT_NEAR(static_cast<f32>(frames) * 0.1f, 3.0f, 0.15f);
        // One more frame takes the window from Completing back to Playing with the veil on.
        host.Frame();
        EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Playing);
        EXPECT_TRUE(puzzle->GetVeilWindow()->IsEnabled());
        ASSERT_TRUE(script->GetNumber("completions", completions));
        // The script's counter is still 1 after the fade, so completion ran once only.
        EXPECT_EQ(completions, 1.0f);

        // A click on the veil closes the window.
        host.MoveMouse(Vector2(20.0f, 580.0f));
        host.Click(Vector2(20.0f, 580.0f));
        EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Closing);
        // At most ten frames, one second, for the closing fade.
        for (int i = 0; i < 10 && puzzle->GetWindowState() != Puzzle::Closed; ++i) {
            host.Frame();
        }
        EXPECT_EQ(puzzle->GetWindowState(), Puzzle::Closed);
        TheGame::ExtrasPuzzle::State saved;
        // A state saved after closing records every piece as placed.
        puzzle->SaveState(saved);
        EXPECT_TRUE(saved.saved);
        EXPECT_EQ(saved.placed.size(), 45u);

        // The puzzle goes before the keeper it was built on. Both go before the sprite services
        // and the engine leave scope.
        puzzle.reset();
        keeper.reset();
    }
}

} // namespace
