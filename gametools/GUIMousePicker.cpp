/*
 * Refines GUI hover on each update by sampling a grid of points in a box centred on the cursor.
 * Every sampled element is fed the points until one hovers it. Sprites with a texture pack then
 * take their hover from a pixel test on those points. Finally only the hovered element with the
 * greatest click priority above 0 keeps hover. Box origin, sample counts and mouse button states
 * are refreshed at the start of each update and used by all later steps.
 */
#include "gametools/GUIMousePicker.h"

#include <vector>

#include "engine/gui/GUIManager.h"
#include "engine/platform/Controls.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"

namespace GameTools {

using namespace LumoraEngine;

namespace {

// The registries the picker samples, in order; scroll areas are not sampled.
template <class Fn>
void ForEachSampled(const GUIManager& gui, Fn fn)
{
    // The order also settles ties: with the strict comparison in Update, the first element met
    // among equal priorities wins.
    for (GUIWindow* w : gui.GetWindows()) {
        fn(w);
    }
    for (GUIButton* w : gui.GetButtons()) {
        fn(w);
    }
    for (GUICheckBox* w : gui.GetCheckBoxes()) {
        fn(w);
    }
    for (GUITextLabel* w : gui.GetTextLabels()) {
        fn(w);
    }
    for (GUIEditBox* w : gui.GetEditBoxes()) {
        fn(w);
    }
    for (GUISlider* w : gui.GetSliders()) {
        fn(w);
    }
}

} // namespace

void GUIMousePicker::Update()
{
    if (!m_enabled) {
        return;
    }
    GUIManager* gui = GUIManager::Instance();
    if (gui == nullptr) {
        return;
    }
    // With the 50 x 50 box and step 5 there are 10 x 10 = 100 points, at offsets 0 to 45 from the
    // box's top-left corner.
    m_origin = gui->GetCursorPosition(0) - m_boxSize * 0.5f;
    const Point counts(m_boxSize / m_step);
    m_samplesX = counts.x;
    m_samplesY = counts.y;
    const Controls* controls = Controls::Instance();
    m_mouseDown = controls != nullptr && controls->IsKeyDown("MOUSE1");
    m_mousePressed = controls != nullptr && controls->IsKeyPressed("MOUSE1");

    std::vector<Vector2> points;
    for (i32 r = 0; r < m_samplesY; ++r) {
        for (i32 c = 0; c < m_samplesX; ++c) {
            points.emplace_back(m_origin.x + static_cast<f32>(c) * m_step.x, m_origin.y + static_cast<f32>(r) * m_step.y);
        }
    }

    // An element is hovered when some sample point hits it. A window whose owner sets its hover
    // (texture-pack sprites) keeps the hit for the owner's pixel test below.
    ForEachSampled(*gui, [&](GUIWindow* window) {
        for (const Vector2& p : points) {
            // Each call replaces the element's hover state, so when no point hits, the state left
            // is the one from the last point.
            window->UpdateHover(p, m_mouseDown, m_mousePressed);
            if (window->IsHoverSetByOwner() ? window->IsHit() : window->IsHovered()) {
                break;
            }
        }
    });

    if (SpriteManager* sprites = SpriteManager::Instance()) {
        for (Sprite2D* sprite : sprites->GetSprites()) {
            if (sprite == nullptr || sprite->GetTexturePack() == nullptr) {
                continue;
            }
            GUIWindow* window = sprite->GetWindow();
            bool opaque = false;
            // The pixel test runs only when some sample already hit the sprite's window; otherwise
            // the sprite is set unhovered.
            if (window->IsHit()) {
                for (const Vector2& p : points) {
                    if (sprite->HitTest(p)) {
                        opaque = true;
                        break;
                    }
                }
            }
            window->SetHovered(opaque);
        }
    }

    GUIWindow* chosen = nullptr;
    // Starting at 0 means an element needs a priority above 0 to be chosen; with none, hover
    // states stay as sampling left them.
    i32 best = 0;
    ForEachSampled(*gui, [&](GUIWindow* window) {
        if (window->IsHovered() && window->GetClickPriority() > best) {
            best = window->GetClickPriority();
            chosen = window;
        }
    });
    if (chosen == nullptr) {
        return;
    }
    ForEachSampled(*gui, [&](GUIWindow* window) {
        // Owner-set windows keep the hover from the pixel test; only the rest are cleared before
        // the chosen one is set.
        if (!window->IsHoverSetByOwner()) {
            window->SetHovered(false);
        }
    });
    if (!chosen->IsHoverSetByOwner()) {
        chosen->SetHovered(true);
    }
}

} // namespace GameTools
