// The in-game UI bar drawn on the software device: its parts slide out of the view and back, a
// comment's text shows in the read-back frame and a rune ring's runes stand around their point.
// LM_UI_FRAME_PNG=<file.png> keeps the frame with the comment and the runes as a picture.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "game/play/hud/CommentBox.h"
#include "game/play/hud/HintRuneRing.h"
#include "game/play/hud/UI.h"
#include "game/support/UIFixture.h"
#include "host/support/EngineFrames.h"

namespace {

using namespace LumoraEngine;
using namespace TheGame;

struct Box {
    int x, y, width, height; // frame pixels, rows downwards
};

template <typename Test>
unsigned Count(const D3D8Test::Image& frame, const Box& box, Test test)
{
    unsigned count = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            const std::uint32_t p = frame.At(static_cast<UINT>(x), static_cast<UINT>(y));
            count += test((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) ? 1 : 0;
        }
    }
    return count;
}

bool Yellow(unsigned r, unsigned g, unsigned b) { return r > 240 && g > 240 && b < 16; }
bool Magenta(unsigned r, unsigned g, unsigned b) { return r > 240 && g < 16 && b > 240; }
// Neither the blue ground nor the comment box's green strip: the comment's glyphs.
bool Glyph(unsigned r, unsigned g, unsigned b) { return !(r < 16 && g < 16 && b > 240) && !(r < 16 && b < 16); }

class UIHost : public GameTest::UIFixture {
protected:
    void TearDown() override
    {
        ui.reset();
        UIFixture::TearDown();
    }
    // Frames of 33 ms until the slide reaches its end.
    void SlideTo(bool shown)
    {
        ui->SetShown(shown);
        for (int i = 0; i < 40 && ui->GetSlidePosition() != (shown ? 1.0f : 0.0f); ++i) {
            Frame(*ui, 33);
        }
    }
    std::unique_ptr<UI> ui;
};

TEST_F(UIHost, BarSlidesCommentShowsAndRunesCircle)
{
    LoadUIFonts();
    ui = MakeUI();
    Frame(*ui, 10);
    DrawFrame(); // labels make their glyph models on their first draw
    const Box parts[] = {{60, 500, 100, 100}, {640, 500, 100, 100}, {0, 0, 40, 600}, {760, 0, 40, 600}};
    const auto yellowIn = [&](const D3D8Test::Image& frame, const Box& box) { return Count(frame, box, Yellow); };

    const D3D8Test::Image shown = DrawFrame();
    ASSERT_EQ(shown.width, 800u);
    for (const Box& part : parts) {
        EXPECT_GT(yellowIn(shown, part), static_cast<unsigned>(part.width * part.height * 9 / 10));
    }
    SlideTo(false);
    const D3D8Test::Image out = DrawFrame();
    for (const Box& part : parts) {
        EXPECT_EQ(yellowIn(out, part), 0u);
    }
    SlideTo(true);
    const D3D8Test::Image back = DrawFrame();
    for (const Box& part : parts) {
        EXPECT_GT(yellowIn(back, part), static_cast<unsigned>(part.width * part.height * 9 / 10));
    }

    // The comment's label lies 24 units above the strip's foot, the strip 200 below its place.
    const Box label{60, 17, 680, 55};
    EXPECT_EQ(Count(back, label, Glyph), 0u);
    ui->ShowComment(L"Hello there", 5.0f, false);
    ui->AddHintRunes(Vector2(400.0f, 300.0f), 100.0f, hud);
    for (int i = 0; i < 25; ++i) { // 2.5 s: the runes hold on their circle at full alpha
        Frame(*ui, 100);
    }
    DrawFrame();
    const D3D8Test::Image frame = DrawFrame();
    if (const char* path = std::getenv("LM_UI_FRAME_PNG")) {
        LumoraTest::SaveFrame(frame, path);
    }
    EXPECT_EQ(ui->GetCommentBox()->GetAlpha(), 1.0f);
    EXPECT_GT(Count(frame, label, Glyph), 40u);

    const HintRuneRing* ring = ui->GetHintRunes().at(0).get();
    unsigned onCircle = 0;
    for (int i = 0; i < 20; ++i) {
        const f32 angle = ring->GetAngle() + static_cast<f32>(i) * 6.2831853f / 20.0f;
        const int x = static_cast<int>(std::lround(400.0f + 100.0f * std::cos(angle)));
        const int y = static_cast<int>(std::lround(600.0f - (300.0f + 100.0f * std::sin(angle))));
        onCircle += Magenta(frame.At(static_cast<UINT>(x), static_cast<UINT>(y)) >> 16 & 0xFF,
                            frame.At(static_cast<UINT>(x), static_cast<UINT>(y)) >> 8 & 0xFF,
                            frame.At(static_cast<UINT>(x), static_cast<UINT>(y)) & 0xFF)
                        ? 1
                        : 0;
    }
    EXPECT_EQ(onCircle, 20u);
    // The middle of the ring stays clear.
    EXPECT_EQ(Count(frame, Box{380, 280, 40, 40}, Magenta), 0u);
}

} // namespace
