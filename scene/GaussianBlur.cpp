/*
 * Produces a blurred copy of the game window on request and shows it in a window stretched over
 * the visible view. Update releases everything while the layer is hidden, otherwise runs Init,
 * applies a pending radius request and, when "_blur_capture" is set, clears it and captures.
 * Capture takes the screen through the render system, scales it to 512 x 256, stack-blurs it in
 * two separable passes built on BlurLine, swaps red and blue into the picture's BGRA order, copies
 * it into the effect texture and then sets "_blur_active". Release empties "_blur_active" again.
 */
#include "scene/GaussianBlur.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/ValueText.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "gametools/xml/XMLNode.h"
#include "scene/SceneEffectTexture.h"
#include "scene/SceneLayer.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace SceneTools {

const char* const GaussianBlur::kTextureName = "GaussianBlur";

namespace {

// One line of the stack blur: n pixels read from in (step apart), written to out (step apart).
// stack holds 2r + 1 entries; sums are weighted by r + 1 - |offset| and divided by (r + 1)^2.
void BlurLine(const u32* in, u32* out, size_t step, u32 n, i32 r, std::vector<u32>& stack)
{
    // The weights r + 1 - |i| over i = -r..r add up to (r + 1)^2; for r = 1 they are 1, 2, 1,
    // summing to 4.
    const i32 div = 2 * r + 1;
    const i64 divsum = static_cast<i64>(r + 1) * (r + 1);
    const i64 last = static_cast<i64>(n) - 1;
    // Clamping the index repeats the edge pixels, so at(-2) reads pixel 0 and at(n + 5) reads
    // pixel n - 1.
    auto at = [&](i64 i) { return in[static_cast<size_t>(std::clamp<i64>(i, 0, last)) * step]; };
    i64 sum[3] = {0, 0, 0};
    i64 inSum[3] = {0, 0, 0};
    i64 outSum[3] = {0, 0, 0};
    // Priming fills the stack with the window around pixel 0; inSum holds the pixels right of the
    // centre, and outSum holds the centre and those left of it.
    for (i32 i = -r; i <= r; ++i) {
        const u32 p = at(i);
        stack[static_cast<size_t>(i + r)] = p;
        const i64 weight = r + 1 - std::abs(i);
        for (int c = 0; c < 3; ++c) {
            // Channel 0 is bits 16 to 23 of the word, channel 1 bits 8 to 15 and channel 2 bits 0
            // to 7; the top byte is not summed.
            const i64 v = (p >> (16 - 8 * c)) & 0xFF;
            sum[c] += v * weight;
            (i > 0 ? inSum : outSum)[c] += v;
        }
    }
    i32 sp = r;
    for (u32 x = 0; x < n; ++x) {
        // Worked value for r = 1 and one channel reading 0, 0, 40 from x = 0: at x = 1 the sum is
        // 0·1 + 0·2 + 40·1 = 40, and 40 / 4 writes 10; alpha is forced to 0xFF.
        out[static_cast<size_t>(x) * step] = 0xFF000000u | static_cast<u32>(sum[0] / divsum) << 16 |
                                              static_cast<u32>(sum[1] / divsum) << 8 |
                                              static_cast<u32>(sum[2] / divsum);
        // The slot sp - r (mod div) holds the oldest pixel, the one at offset -r; the pixel r + 1
        // ahead takes its place.
        const i32 leaving = (sp + div - r) % div;
        const u32 old = stack[static_cast<size_t>(leaving)];
        const u32 fresh = at(static_cast<i64>(x) + r + 1);
        stack[static_cast<size_t>(leaving)] = fresh;
        sp = (sp + 1) % div;
        const u32 moving = stack[static_cast<size_t>(sp)];
        // Moving the centre one step lowers by one the weight of every pixel at or left of it
        // (subtract outSum) and raises every pixel right of it once the fresh pixel has joined
        // (add inSum); the new centre then passes from inSum to outSum.
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            sum[c] -= outSum[c];
            outSum[c] -= (old >> shift) & 0xFF;
            inSum[c] += (fresh >> shift) & 0xFF;
            sum[c] += inSum[c];
            outSum[c] += (moving >> shift) & 0xFF;
            inSum[c] -= (moving >> shift) & 0xFF;
        }
    }
}

} // namespace

// Nothing is created here; Init does that on the first shown Update.
GaussianBlur::GaussianBlur(SceneLayer* layer, GameTools::DataKeeper* /*dataKeeper*/, SceneVariableManager* variables)
    : m_layerWindow(layer != nullptr ? layer->GetWindow() : nullptr),
      m_variables(variables)
{
    std::string text;
    if (layer != nullptr && layer->GetElement() != nullptr && layer->GetElement()->GetAttribute("radius", text)) {
        m_radius = ParseRadius(text);
    }
    if (m_variables != nullptr) {
        m_captureRequest = m_variables->GetOrCreateVariable("_blur_capture");
        m_radiusRequest = m_variables->GetOrCreateVariable("_blur_radius");
        m_active = m_variables->GetOrCreateVariable("_blur_active");
    }
}

GaussianBlur::~GaussianBlur() { Release(); }

i32 GaussianBlur::ParseRadius(const std::string& text)
{
    return std::clamp(StringToInt(text, 10), 0, kMaxRadius);
}

void GaussianBlur::Update(bool)
{
    if (IsEffectLayerHidden(m_layerWindow)) {
        Release();
        return;
    }
    Init();
    // The radius request is handled before the capture request, so a radius and a capture set in
    // one frame blur with the new radius.
    if (m_radiusRequest != nullptr && !m_radiusRequest->empty()) {
        m_radius = ParseRadius(*m_radiusRequest);
        m_radiusRequest->clear();
    }
    if (m_captureRequest == nullptr || m_captureRequest->empty()) {
        return;
    }
    // Clearing the request before capturing makes each request capture once, whether or not the
    // capture succeeds.
    m_captureRequest->clear();
    Capture();
}

void GaussianBlur::Capture()
{
    // A failed capture keeps the texture as it was; the scripts waiting for the flag still get it.
    if (m_captureImage != nullptr && CaptureScreen(*m_captureImage)) {
        // Scaling to the fixed texture size first keeps the blur's cost independent of the window
        // size, and the radius counts in texture pixels.
        m_captureImage->Resize(kTextureWidth, kTextureHeight, 0);
        StackBlur(*m_captureImage, m_radius);
        // The picture was created as BGRA, while the blur worked on the captured byte order.
        m_captureImage->SwapRedBlue();
        if (Image* picture = GetEffectPicture(m_window)) {
            picture->Blit(0, 0, *m_captureImage);
            RefreshEffectTexture(m_window);
        }
    }
    if (m_active != nullptr) {
        m_active->assign(1, '1'); // not = "1": GCC 12 warns falsely (-Wrestrict) about that copy
    }
}

void GaussianBlur::Init()
{
    if (m_ready) {
        return;
    }
    GUIManager* gui = GUIManager::Instance();
    if (gui == nullptr) {
        return;
    }
    m_captureImage = std::make_unique<Image>();
    // The window starts at zero size and is then sized to the view's width and the virtual height,
    // starting at the view's left edge.
    m_window = CreateEffectWindow(m_layerWindow, Vector2(0.0f, 0.0f));
    auto* picture = new Image();
    picture->Create(kTextureWidth, kTextureHeight, 32, true, 0, Image::FormatBGRA);
    // The fully transparent fill keeps the window invisible until the first capture arrives.
    picture->Fill(Color(0.0f, 0.0f, 0.0f, 0.0f));
    SetEffectTexture(m_window, kTextureName, picture);
    if (m_window != nullptr) {
        m_window->SetSize(Vector2(gui->GetViewRight() - gui->GetViewLeft(), gui->GetVirtualHeight()));
        m_window->SetPosition(Vector2(gui->GetViewLeft(), 0.0f));
    }
    m_ready = true;
}

void GaussianBlur::Release()
{
    if (!m_ready) {
        return;
    }
    m_captureImage.reset();
    DestroyEffectWindow(m_window);
    // Emptying the flag tells scripts the blurred picture is gone while the layer is hidden.
    if (m_active != nullptr) {
        m_active->clear();
    }
    m_ready = false;
}

bool GaussianBlur::CaptureScreen(Image& image)
{
    RenderSystem* renderer = RenderSystem::Instance();
    // A missing render system and a failed capture both end in the same logged error and false.
    if (renderer != nullptr && renderer->CaptureWindow(image)) {
        return true;
    }
    LogErrorText(L"Failed to print image from screen");
    return false;
}

void GaussianBlur::StackBlur(Image& image, i32 radius)
{
    // Only the upper end is clamped here; a radius below 1, a non-32-bit image or an empty image
    // returns untouched.
    radius = std::min(radius, kMaxRadius);
    if (radius < 1 || image.GetBits() != 32 || image.IsEmpty() || image.GetData() == nullptr) {
        return;
    }
    const u32 width = image.GetWidth();
    const u32 height = image.GetHeight();
    if (width == 0 || height == 0) {
        return;
    }
    // Pixels are read and written as 32-bit words, whatever their alignment in the buffer.
    std::vector<u32> pixels(static_cast<size_t>(width) * height);
    std::memcpy(pixels.data(), image.GetData(), pixels.size() * 4);
    std::vector<u32> pass(pixels.size());
    // One stack of 2r + 1 entries serves every line, because BlurLine refills all of it while
    // priming each line.
    std::vector<u32> stack(static_cast<size_t>(2 * radius + 1));
    for (u32 y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * width;
        // Rows blur into the second buffer, and the columns, read width words apart, blur back
        // into the first, which is then copied into the image.
        BlurLine(pixels.data() + row, pass.data() + row, 1, width, radius, stack);
    }
    for (u32 x = 0; x < width; ++x) {
        BlurLine(pass.data() + x, pixels.data() + x, width, height, radius, stack);
    }
    std::memcpy(image.GetData(), pixels.data(), pixels.size() * 4);
}

} // namespace SceneTools
