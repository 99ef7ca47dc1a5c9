/*
 * Keeps a 32-bit back image and an 8-bit hole image, and each shown frame copies the back image
 * into the effect window's picture and then writes the hole image's bytes into that picture's
 * alpha channel around a centre point. The constructor reads the layer's attributes and binds
 * three script variables whose text Update reads once and then clears. Init creates the images,
 * the window and its texture lazily on the first shown Update, and Release drops them when the
 * layer hides, so hiding and showing again rebuilds them. The centre comes from the cursor in the
 * "orpheuseye" and "night" modes and from the position variables in the other two.
 */
#include "scene/Flashlight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MessageManager.h"
#include "engine/core/ValueText.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Image.h"
#include "engine/render/TextureImage.h"
#include "gametools/xml/XMLNode.h"
#include "scene/SceneEffectTexture.h"
#include "scene/SceneLayer.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace SceneTools {

namespace {

// The largest integer whose square does not exceed the value.
u32 IntegerSqrt(u64 value)
{
    // The double root can be one off for large values, so the two loops correct it in either
    // direction; for 24 the start is 4, 16 fits and 25 does not, so 4 is returned.
    u64 root = static_cast<u64>(std::sqrt(static_cast<double>(value)));
    while (root * root > value) {
        --root;
    }
    while ((root + 1) * (root + 1) <= value) {
        ++root;
    }
    return static_cast<u32>(root);
}

// An integer corner from a float sum, kept far inside 64 bits (any such value lies outside every
// picture) so that the clipping below never overflows.
i64 Corner(f64 value)
{
    // Clamping before the cast keeps the conversion defined for huge or infinite sums, and trunc
    // rounds towards zero, so -0.5 gives 0.
    constexpr f64 kFar = 1.0e12;
    return static_cast<i64>(std::trunc(std::clamp(value, -kFar, kFar)));
}

// An empty name, a failed load or an empty image each reach LogFatalText with the caller's
// message; the back image is read at 32 bits and the hole image at 8.
std::unique_ptr<Image> LoadPicture(const std::string& name, u32 bits, const wchar_t* missing)
{
    auto image = std::make_unique<Image>();
    if (name.empty() || !image->Load(name, true) || image->IsEmpty()) {
        LogFatalText(missing);
    }
    // The file may hold another depth than the effect reads.
    image->ConvertBits(bits);
    return image;
}

} // namespace

// "back_image" is skipped in night mode because Init fills that mode's back image with black, and
// "radius" is read only in hole mode, clamped to 0..kMaxRadius.
Flashlight::Flashlight(Mode mode, SceneLayer* layer, GameTools::DataKeeper* /*dataKeeper*/, SceneVariableManager* variables)
    : m_mode(mode),
      m_layerWindow(layer != nullptr ? layer->GetWindow() : nullptr),
      m_variables(variables)
{
    GameTools::XMLNode<char>* element = layer != nullptr ? layer->GetElement() : nullptr;
    if (element != nullptr) {
        if (m_mode != ModeNight) {
            element->GetAttribute("back_image", m_backImageName);
        }
        element->GetAttribute("hole_image", m_holeImageName);
        std::string text;
        if (m_mode == ModeHole && element->GetAttribute("radius", text)) {
            m_radius = std::clamp(StringToFloat(text), 0.0f, kMaxRadius);
        }
    }
    if (m_variables != nullptr) {
        // The returned strings are kept as pointers; Update treats a non-empty string as a request
        // and empties it after use.
        m_radiusRequest = m_variables->GetOrCreateVariable("_flashlight_radius");
        m_positionRequest = m_variables->GetOrCreateVariable("_flashlight_position");
        m_holePositionRequest = m_variables->GetOrCreateVariable("_hole_position");
    }
}

Flashlight::~Flashlight() { Release(); }

void Flashlight::SetRadius(f32 radius)
{
    // The NaN test comes first because std::clamp compares with < and would hand NaN back
    // unchanged.
    radius = std::isnan(radius) ? 0.0f : std::clamp(radius, 0.0f, kMaxRadius);
    // Only a real change sets the flag, so repeating the same radius does not rebuild the mask.
    if (radius != m_radius) {
        m_radius = radius;
        m_radiusChanged = true;
    }
}

void Flashlight::BuildHoleMask()
{
    // e is the radius truncated to an integer; with a radius of 0 no pixel satisfies d2 < 0, so
    // the mask is all 255 and no hole shows.
    const u32 side = NextPowerOfTwo(static_cast<u32>(2.0f * m_radius));
    const i64 e = static_cast<i64>(m_radius);
    m_holeImage = std::make_unique<Image>();
    m_holeImage->Create(side, side, 8, true);
    u8* out = m_holeImage->GetData();
    // The centre sits at pixel (half, half), which is where CutHole places the hole centre.
    const i64 half = side / 2;
    for (u32 y = 0; y < side; ++y) {
        for (u32 x = 0; x < side; ++x, ++out) {
            const i64 dx = static_cast<i64>(x) - half;
            const i64 dy = static_cast<i64>(y) - half;
            const i64 d2 = dx * dx + dy * dy;
            if (d2 < e * e) {
                // Worked value for e = 127 and d2 = 4000: the integer root is 63, v = 63 / 127 ≈
                // 0.496, and v squared times 255 gives 62, so that pixel lets the scene show
                // through strongly.
                const f32 v = static_cast<f32>(IntegerSqrt(static_cast<u64>(d2))) / static_cast<f32>(e);
                *out = static_cast<u8>(std::clamp(static_cast<i32>(v * v * 255.0f), 0, 255));
            } else {
                *out = 255;
            }
        }
    }
}

void Flashlight::Init()
{
    // Init runs on every shown Update, so the ready flag makes all calls after the first return at
    // once.
    if (m_ready) {
        return;
    }
    GUIManager* gui = GUIManager::Instance();
    if (gui == nullptr) {
        // Without a GUI manager nothing is built and m_ready stays false; the next Update tries
        // again.
        return;
    }
    if (m_mode == ModeNight || m_mode == ModeHole) {
        m_backImage = std::make_unique<Image>();
        m_backImage->Create(NextPowerOfTwo(static_cast<u32>(gui->GetVirtualWidth())),
                            NextPowerOfTwo(static_cast<u32>(gui->GetVirtualHeight())), 32, true);
        m_backImage->Fill(Color(0.0f, 0.0f, 0.0f, 1.0f));
    } else {
        m_backImage = LoadPicture(m_backImageName, 32, L"Flashlight back image not found!");
    }
    if (m_mode == ModeHole) {
        BuildHoleMask();
        // The mask was just built for the current radius, so the pending change flag is dropped to
        // avoid a second build in the same frame.
        m_radiusChanged = false;
    } else {
        m_holeImage = LoadPicture(m_holeImageName, 8, L"Flashlight hole image not found!");
    }
    // Into the texture's byte order (B, G, R, A).
    m_backImage->SwapRedBlue();
    const u32 width = m_backImage->GetWidth();
    const u32 height = m_backImage->GetHeight();
    // The window takes the back image's size, and the blank picture handed to the texture matches
    // it; Update reaches that picture again through GetEffectPicture.
    m_window = CreateEffectWindow(m_layerWindow, Vector2(static_cast<f32>(width), static_cast<f32>(height)));
    auto* picture = new Image();
    picture->Create(width, height, 32, true, 0, Image::FormatBGRA);
    SetEffectTexture(m_window, m_backImageName, picture);
    m_ready = true;
}

void Flashlight::Release()
{
    // Repeated hide frames call Release each time, and the flag makes every call after the first
    // do nothing; radius, centre and variable bindings survive for the next Init.
    if (!m_ready) {
        return;
    }
    m_backImage.reset();
    m_holeImage.reset();
    DestroyEffectWindow(m_window);
    m_ready = false;
}

void Flashlight::Update(bool)
{
    if (IsEffectLayerHidden(m_layerWindow)) {
        Release();
        return;
    }
    Init();
    // Init can leave the effect unready when no GUI manager exists, and nothing may be drawn then.
    if (!m_ready) {
        return;
    }
    if (m_mode == ModeHole) {
        // A request such as "200" sets the radius to 200 and the mask is rebuilt in this same
        // frame.
        if (m_radiusRequest != nullptr && !m_radiusRequest->empty()) {
            SetRadius(StringToFloat(*m_radiusRequest));
            m_radiusRequest->clear();
        }
        if (m_radiusChanged) {
            BuildHoleMask();
            m_radiusChanged = false;
        }
    } else if (m_mode == ModeStaticEye && m_holePositionRequest != nullptr && !m_holePositionRequest->empty()) {
        ParseVector2(*m_holePositionRequest, m_holeCentre);
        m_holePositionRequest->clear();
    }
    Image* picture = GetEffectPicture(m_window);
    if (picture == nullptr) {
        return;
    }
    // Copying the back image first restores full opacity everywhere, so the hole from the previous
    // frame does not linger.
    picture->Blit(0, 0, *m_backImage);
    if (m_mode == ModeOrpheusEye || m_mode == ModeNight) {
        if (GUIManager* gui = GUIManager::Instance()) {
            m_holeCentre = gui->GetCursorPosition(0);
        }
    } else if (m_positionRequest != nullptr && !m_positionRequest->empty()) {
        ParseVector2(*m_positionRequest, m_holeCentre);
        m_positionRequest->clear();
    }
    // The picture changes in memory only; the refresh that follows is what makes the texture show
    // the new hole.
    CutHole(*picture);
    RefreshEffectTexture(m_window);
}

void Flashlight::CutHole(Image& target) const
{
    // A non-finite centre would make the corner arithmetic meaningless, so the frame keeps the
    // plain back image.
    if (m_holeImage == nullptr || m_holeImage->IsEmpty() || target.GetBits() != 32 || target.GetData() == nullptr ||
        !std::isfinite(m_holeCentre.x) || !std::isfinite(m_holeCentre.y)) {
        return;
    }
    const i64 w = m_holeImage->GetWidth();
    const i64 h = m_holeImage->GetHeight();
    // The hole square spans w / 2 on each side of the centre; for w = 256 and a centre of (400,
    // 300) it covers x from 272 to 528 and y from 172 to 428.
    const i64 left = Corner(static_cast<f64>(m_holeCentre.x) - static_cast<f64>(w / 2));
    const i64 top = Corner(static_cast<f64>(m_holeCentre.y) - static_cast<f64>(h / 2));
    const i64 right = Corner(static_cast<f64>(m_holeCentre.x) + static_cast<f64>(w / 2));
    const i64 bottom = Corner(static_cast<f64>(m_holeCentre.y) + static_cast<f64>(h / 2));
    // Clipped to the back image, the picture and the hole image itself.
    const i64 limitX = std::min<i64>(m_backImage->GetWidth(), target.GetWidth());
    const i64 limitY = std::min<i64>(m_backImage->GetHeight(), target.GetHeight());
    const i64 x0 = std::max<i64>(left, 0);
    const i64 y0 = std::max<i64>(top, 0);
    // Capping at left + w keeps j - left below w even when w is odd and right falls short of it,
    // and x0 >= left keeps that index from going negative.
    const i64 x1 = std::min({right, limitX, left + w});
    const i64 y1 = std::min({bottom, limitY, top + h});
    const u8* hole = m_holeImage->GetData();
    u8* pixels = target.GetData();
    const i64 stride = target.GetWidth();
    for (i64 i = y0; i < y1; ++i) {
        for (i64 j = x0; j < x1; ++j) {
            // Only byte 3 of each 4-byte pixel, its alpha, is written; the colour bytes stay those
            // of the back image.
            pixels[(i * stride + j) * 4 + 3] = hole[(i - top) * w + (j - left)];
        }
    }
}

} // namespace SceneTools
