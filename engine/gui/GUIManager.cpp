/*
 * Owns the GUI: its camera, its font, sound and label-group managers, and one registry per element
 * kind. The constructor builds a root window with front, middle and back child windows at fixed
 * layers, plus two black letterbox bars, then applies a 4 by 3 virtual resolution. Each frame,
 * Update shows or hides the bars, reads the pointers and the mouse button, and hands the first
 * pointer to every element; Render then prepares each registry in a fixed order. Pointer positions
 * convert between window pixels and the camera's view rectangle. Destruction detaches models,
 * clippers and managers in a set order before the registries free what remains.
 */
#include "engine/gui/GUIManager.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUISoundManager.h"
#include "engine/gui/GUITextLabelGroupManager.h"
#include "engine/platform/Controls.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ShaderDescriptor.h"

namespace LumoraEngine {

namespace {

// The layer that puts a child of the root window at the given depth, truncated toward zero.
i32 LayerForDepth(f32 rootDepth, f32 depth)
{
    // The depth gap is counted in whole steps, truncated toward zero, so a gap of 2.9 steps gives
    // layer 2.
    return static_cast<i32>((rootDepth - depth) / GUIWindow::kLayerStep);
}

// Adding 0.5 and truncating toward zero.
f32 RoundHalfUp(f32 value) { return std::trunc(value + 0.5f); }

} // namespace

GUIManager::GUIManager()
{
    m_cameraManager = CameraManager::Instance();
    m_cameraManagerGeneration = CameraManager::Generation();
    if (m_cameraManager != nullptr) {
        m_camera = m_cameraManager->CreateCamera(1);
    }
    if (m_camera != nullptr) {
        m_camera->SetNear(1500.0f);
        m_camera->SetFar(-1500.0f);
    }
    // The font manager is handed the camera even when it is null.
    m_fonts = std::make_unique<GUIFontManager>(m_camera);
    m_sounds = std::make_unique<GUISoundManager>();
    m_labelGroups = std::make_unique<GUITextLabelGroupManager>();

    // The root comes first because each layer window's layer is measured from the root's depth.
    m_root = CreateWindow(Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), nullptr, nullptr, nullptr);
    const f32 rootDepth = m_root->GetDepth();
    m_front = CreateWindow(Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), nullptr, nullptr, m_root);
    m_front->SetLayer(LayerForDepth(rootDepth, kFrontDepth));
    m_middle = CreateWindow(Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), nullptr, nullptr, m_root);
    m_middle->SetLayer(LayerForDepth(rootDepth, kMiddleDepth));
    m_back = CreateWindow(Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), nullptr, nullptr, m_root);
    m_back->SetLayer(LayerForDepth(rootDepth, kBackDepth));

    // The bars get a default descriptor rather than null, have no parent, and stay hidden until
    // Update finds a letterbox is wanted.
    const ShaderDescriptor plain;
    for (GUIWindow*& bar : m_bars) {
        bar = CreateWindow(Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), nullptr, &plain, nullptr);
        bar->SetColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
        bar->SetVisible(false);
    }
    // This call comes after the bars exist, because it positions and sizes them.
    SetResolution(4.0f, 3.0f);
    // Pointer queries past the slot count return this value.
    m_noPointer = Vector2(kNoPointer, kNoPointer);
    m_pointers.fill(Vector2(0.0f, 0.0f));
}

GUIManager::~GUIManager()
{
    // Quads made by a model manager no longer in force went with it: no element may touch them again
    // (re-parenting refreshes the children's quads).
    ForEachElement([](GUIWindow* element) { element->ForgetGoneModel(); });
    for (GUITextLabel* label : m_labels.m_objects) {
        label->ForgetGonePageModels();
    }
    for (GUIEditBox* box : m_editBoxes.m_objects) {
        box->ForgetGonePageModels();
    }
    // Each layer window and bar is registered on its own, so each is destroyed separately.
    DestroyWindow(m_root);
    DestroyWindow(m_front);
    DestroyWindow(m_middle);
    DestroyWindow(m_back);
    for (GUIWindow* bar : m_bars) {
        DestroyWindow(bar);
    }
    m_root = m_front = m_middle = m_back = nullptr;
    m_bars.fill(nullptr);
    // Scroll areas hand their regions back while the labels under them can still lay out their text.
    for (GUIScrollArea* area : m_scrollAreas.m_objects) {
        area->RemoveClipper();
    }
    // Labels die after their fonts and groups: they touch neither when they go.
    m_labelGroups.reset();
    m_fonts.reset();
    m_sounds.reset();
    // The camera is destroyed only through a camera manager whose recorded generation is still
    // current.
    if (m_camera != nullptr && CameraManager::IsCurrent(m_cameraManagerGeneration)) {
        m_cameraManager->DestroyCamera(m_camera);
    }
    m_camera = nullptr;
    // The registries delete what remains in the reverse of their order: scroll areas first, windows last.
}

template <class Fn>
void GUIManager::ForEachElement(Fn fn)
{
    // Every registry is visited in the same order: windows, buttons, check boxes, labels, edit
    // boxes, sliders, then scroll areas.
    for (size_t i = 0; i < m_windows.m_objects.size(); ++i) {
        fn(m_windows.m_objects[i]);
    }
    for (size_t i = 0; i < m_buttons.m_objects.size(); ++i) {
        fn(m_buttons.m_objects[i]);
    }
    for (size_t i = 0; i < m_checkBoxes.m_objects.size(); ++i) {
        fn(m_checkBoxes.m_objects[i]);
    }
    for (size_t i = 0; i < m_labels.m_objects.size(); ++i) {
        fn(m_labels.m_objects[i]);
    }
    for (size_t i = 0; i < m_editBoxes.m_objects.size(); ++i) {
        fn(m_editBoxes.m_objects[i]);
    }
    for (size_t i = 0; i < m_sliders.m_objects.size(); ++i) {
        fn(m_sliders.m_objects[i]);
    }
    for (size_t i = 0; i < m_scrollAreas.m_objects.size(); ++i) {
        fn(m_scrollAreas.m_objects[i]);
    }
}

// ---- resolution and letterbox ----------------------------------------------------------------------

void GUIManager::SetResolution(f32 width, f32 height)
{
    if (m_camera != nullptr) {
        m_camera->SetViewSize(width, height);
        m_camera->UpdateMatrices(); // the view rectangle follows at once, not at the next camera update
    }
    Window* window = Window::Instance();
    if (window == nullptr) {
        return;
    }
    // When the desktop is wider, the bars sit left and right. For example, a 16:9 desktop and a
    // 4:3 mode give r 1.333; with width 4, m is 0.667, the left bar starts at -1.667 and the right
    // bar at 3, and both are 2.667 wide, so each overlaps one unit into the view.
    if (window->IsDesktopWider()) {
        const f32 r = window->GetDesktopAspect() / window->GetModeAspect();
        const f32 m = (r - 1.0f) * width / 2.0f;
        m_bars[0]->SetPosition(Vector2(-m - 1.0f, 0.0f));
        m_bars[0]->SetSize(Vector2(m + 2.0f, height));
        m_bars[1]->SetPosition(Vector2(width - 1.0f, 0.0f));
        m_bars[1]->SetSize(Vector2(m + 2.0f, height));
    }
    // When the desktop is narrower, the bars sit below and above, each m + 1 high, with the lower
    // bar reaching one unit past the margin.
    if (window->IsDesktopNarrower()) {
        const f32 r = window->GetModeAspect() / window->GetDesktopAspect();
        const f32 m = (r - 1.0f) * height / 2.0f;
        m_bars[0]->SetPosition(Vector2(0.0f, -m - 1.0f));
        m_bars[0]->SetSize(Vector2(width, m + 1.0f));
        m_bars[1]->SetPosition(Vector2(0.0f, height));
        m_bars[1]->SetSize(Vector2(width, m + 1.0f));
    }
}

Vector2 GUIManager::GetVirtualSize() const { return m_camera != nullptr ? m_camera->GetViewSize() : Vector2(); }
f32 GUIManager::GetVirtualWidth() const { return GetVirtualSize().x; }
f32 GUIManager::GetVirtualHeight() const { return GetVirtualSize().y; }
f32 GUIManager::GetViewLeft() const { return m_camera != nullptr ? m_camera->GetViewRect().min.x : 0.0f; }
f32 GUIManager::GetViewRight() const { return m_camera != nullptr ? m_camera->GetViewRect().max.x : 0.0f; }

bool GUIManager::LetterboxWanted() const
{
    Window* window = Window::Instance();
    // Bars are wanted only in full screen, and only when the aspect ratios differ.
    return window != nullptr && window->IsFullScreen() && (window->IsDesktopWider() || window->IsDesktopNarrower());
}

// ---- frame -----------------------------------------------------------------------------------------

void GUIManager::Update()
{
    const bool bars = LetterboxWanted();
    for (GUIWindow* bar : m_bars) {
        bar->SetVisible(bars);
        if (Model* quad = bar->GetModel()) {
            // The bar depth is reapplied every frame on whatever quad each bar holds.
            quad->SetDepth(kBarDepth);
        }
    }

    Controls* controls = Controls::Instance();
    if (controls != nullptr) {
        // The count is capped at the slot count; slots beyond the current count keep their last
        // values.
        const u32 count = std::min(controls->GetPointerCount(), kPointerSlots);
        for (u32 i = 0; i < count; ++i) {
            m_pointers[i] = ClientToGUI(controls->GetCursorPosition(i));
        }
        m_mouseDown = controls->IsKeyDown("MOUSE1");
        m_mousePressed = controls->IsKeyPressed("MOUSE1");
    } else {
        m_mouseDown = false;
        m_mousePressed = false;
    }

    // Only pointer 0 and the first mouse button reach the elements.
    const Vector2 cursor = m_pointers[0];
    const bool down = m_mouseDown;
    const bool pressed = m_mousePressed;
    ForEachElement([&](GUIWindow* element) { element->Update(cursor, down, pressed); });
}

void GUIManager::Render()
{
    // Buttons and check boxes are given their visual frame instead of a render preparation.
    for (size_t i = 0; i < m_windows.m_objects.size(); ++i) {
        m_windows.m_objects[i]->PrepareRender();
    }
    for (size_t i = 0; i < m_buttons.m_objects.size(); ++i) {
        m_buttons.m_objects[i]->ApplyVisualFrame();
    }
    for (size_t i = 0; i < m_checkBoxes.m_objects.size(); ++i) {
        m_checkBoxes.m_objects[i]->ApplyVisualFrame();
    }
    for (size_t i = 0; i < m_labels.m_objects.size(); ++i) {
        m_labels.m_objects[i]->PrepareRender();
    }
    for (size_t i = 0; i < m_editBoxes.m_objects.size(); ++i) {
        m_editBoxes.m_objects[i]->PrepareRender();
    }
    for (size_t i = 0; i < m_sliders.m_objects.size(); ++i) {
        m_sliders.m_objects[i]->PrepareRender();
    }
    for (size_t i = 0; i < m_scrollAreas.m_objects.size(); ++i) {
        m_scrollAreas.m_objects[i]->PrepareRender();
    }
}

// ---- pointers --------------------------------------------------------------------------------------

Vector2 GUIManager::ClientToGUI(const Vector2& pixel) const
{
    Window* window = Window::Instance();
    // Without a window or camera, or with an empty window, the pixel is returned unchanged.
    if (window == nullptr || m_camera == nullptr || window->GetWidth() <= 0 || window->GetHeight() <= 0) {
        return pixel;
    }
    const f32 w = static_cast<f32>(window->GetWidth());
    const f32 h = static_cast<f32>(window->GetHeight());
    const Rect r = m_camera->GetViewRect();
    const f32 x = pixel.x / w * (r.max.x - r.min.x) + r.min.x;
    // The y axis is flipped because pixel row 0 is the top. For example, in an 800 by 600 window
    // over a 4 by 3 view, pixel (400, 299) gives x 2 and y 1.5, which rounds to 2.
    const f32 y = (h - pixel.y - 1.0f) / h * (r.max.y - r.min.y) + r.min.y;
    return Vector2(RoundHalfUp(x), RoundHalfUp(y));
}

Vector2 GUIManager::GUIToClient(const Vector2& position) const
{
    Window* window = Window::Instance();
    if (window == nullptr || m_camera == nullptr) {
        return position;
    }
    const f32 w = static_cast<f32>(window->GetWidth());
    const f32 h = static_cast<f32>(window->GetHeight());
    const Rect r = m_camera->GetViewRect();
    const f32 rw = r.max.x - r.min.x;
    const f32 rh = r.max.y - r.min.y;
    if (rw == 0.0f || rh == 0.0f) {
        return position;
    }
    // This is the inverse mapping, without rounding: (2, 1.5) in that setup gives back (400, 299).
    return Vector2((position.x - r.min.x) * w / rw, h - (position.y - r.min.y) * h / rh - 1.0f);
}

Vector2 GUIManager::GetCursorPosition(u32 pointer) const
{
    return pointer < kPointerSlots ? m_pointers[pointer] : m_noPointer;
}

void GUIManager::SetCursorPosition(const Vector2& position, u32 pointer)
{
    if (pointer >= kPointerSlots) {
        return;
    }
    m_pointers[pointer] = position;
    if (Controls* controls = Controls::Instance()) {
        // The controls call takes no pointer index, so setting any slot moves the same system
        // cursor.
        controls->SetCursorPosition(GUIToClient(position));
    }
}

// ---- creation and destruction ----------------------------------------------------------------------

GUIWindow* GUIManager::CreateWindow(const Vector2& position, const Vector2& size, const Model* model,
                                    const ShaderDescriptor* material, GUIWindow* parent)
{
    auto* window = new GUIWindow(m_camera, position, size, model, material, parent);
    // The registry takes ownership; the window is freed through DestroyWindow or when the
    // registries clear.
    m_windows.Add(window);
    return window;
}

GUIWindow* GUIManager::CreateWindowAt(const Vector2& position, const Vector2& size, GUIWindow* parent)
{
    return CreateWindow(position, size, nullptr, nullptr, parent);
}

GUIWindow* GUIManager::CreateChildWindow(GUIWindow* parent)
{
    return CreateWindow(Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), nullptr, nullptr, parent);
}

GUIWindow* GUIManager::CreateWindowFromModelBox(const Model* model, GUIWindow* parent)
{
    Vector2 position;
    Vector2 size;
    // The model's box gives the position (its minimum x and y) and the size (its extent); without
    // a model, both stay default-constructed.
    if (model != nullptr) {
        const Vector3& lo = model->GetBoundingBox().GetMin();
        const Vector3& hi = model->GetBoundingBox().GetMax();
        position = Vector2(lo.x, lo.y);
        size = Vector2(hi.x - lo.x, hi.y - lo.y);
    }
    return CreateWindowAt(position, size, parent);
}

GUIButton* GUIManager::CreateButton(const Vector2& position, const Vector2& size, const Model* model,
                                    const ShaderDescriptor* material, GUIWindow* parent)
{
    auto* button = new GUIButton(m_sounds.get(), m_camera, position, size, model, material, parent);
    m_buttons.Add(button);
    return button;
}

GUICheckBox* GUIManager::CreateCheckBox(const Vector2& position, const Vector2& size, const Model* model,
                                        const ShaderDescriptor* material, GUIWindow* parent)
{
    auto* box = new GUICheckBox(m_sounds.get(), m_camera, position, size, model, material, parent);
    m_checkBoxes.Add(box);
    return box;
}

GUITextLabel* GUIManager::CreateTextLabel(const Vector2& position, const Vector2& size, const Model* model,
                                          const ShaderDescriptor* material, GUIWindow* parent)
{
    auto* label = new GUITextLabel(m_fonts.get(), m_labelGroups.get(), m_camera, position, size, model, material,
                                   parent);
    m_labels.Add(label);
    // A new label copies the current manager-wide settings; later changes reach existing labels
    // through the setters below.
    label->SetHardLineBreak(m_hardLineBreak);
    label->SetNoBreakLetters(m_noBreakLetters);
    return label;
}

void GUIManager::AddLabelToGroup(GUITextLabel* label, const std::string& name)
{
    m_labelGroups->AddLabel(label, name);
}

const std::string& GUIManager::GetLabelGroupName(const GUITextLabel* label) const
{
    return m_labelGroups->GetGroupName(label);
}

const std::vector<GUITextLabel*>& GUIManager::GetLabelGroup(const std::string& name) const
{
    return m_labelGroups->GetGroup(name);
}

void GUIManager::SetHardLineBreak(bool on)
{
    m_hardLineBreak = on;
    for (GUITextLabel* label : m_labels.m_objects) {
        label->SetHardLineBreak(on);
    }
}

void GUIManager::SetNoBreakLetters(const std::wstring& letters)
{
    m_noBreakLetters = letters;
    for (GUITextLabel* label : m_labels.m_objects) {
        label->SetNoBreakLetters(letters);
    }
}

GUIEditBox* GUIManager::CreateEditBox(const Vector2& position, const Vector2& size, const Model* model,
                                      const ShaderDescriptor* material, GUIWindow* parent)
{
    auto* box = new GUIEditBox(m_sounds.get(), m_fonts.get(), m_camera, position, size, model, material, parent);
    m_editBoxes.Add(box);
    // A new edit box likewise starts with the current manager-wide input letters.
    box->SetInputLetters(m_inputLetters);
    return box;
}

void GUIManager::SetInputLetters(const std::wstring& letters)
{
    m_inputLetters = letters;
    for (GUIEditBox* box : m_editBoxes.m_objects) {
        box->SetInputLetters(letters);
    }
}

GUIEditBox* GUIManager::GetActiveEditBox() const
{
    for (GUIEditBox* box : m_editBoxes.m_objects) {
        // The result is the first box in registry order that is visible, enabled and has an alpha
        // above 0.0001.
        if (box->IsVisible() && box->IsEnabled() && box->GetTotalAlpha() > 0.0001f) {
            return box;
        }
    }
    return nullptr;
}

GUISlider* GUIManager::CreateSlider(const Vector2& position, const Vector2& size, const Model* model,
                                    const ShaderDescriptor* material, GUIWindow* parent)
{
    auto* slider = new GUISlider(m_sounds.get(), m_camera, position, size, model, material, parent);
    m_sliders.Add(slider);
    return slider;
}

GUIScrollArea* GUIManager::CreateScrollArea(const Vector2& position, const Vector2& size, const Model* model,
                                            const ShaderDescriptor* material, GUIWindow* parent)
{
    auto* area = new GUIScrollArea(m_camera, position, size, model, material, parent);
    m_scrollAreas.Add(area);
    return area;
}

template <class T>
bool GUIManager::RemoveAndDelete(ObjectManager<T>& registry, T* element)
{
    // Only an element the registry held is deleted, so an unknown or already removed pointer
    // returns false and nothing is freed.
    if (!registry.Remove(element)) {
        return false;
    }
    // The sliders and scroll areas that link to it let go of it in its destructor.
    delete element;
    return true;
}

bool GUIManager::DestroyWindow(GUIWindow* window) { return RemoveAndDelete(m_windows, window); }
void GUIManager::DestroyButton(GUIButton* button) { RemoveAndDelete(m_buttons, button); }
void GUIManager::DestroyCheckBox(GUICheckBox* checkBox) { RemoveAndDelete(m_checkBoxes, checkBox); }
void GUIManager::DestroyEditBox(GUIEditBox* editBox) { RemoveAndDelete(m_editBoxes, editBox); }
void GUIManager::DestroySlider(GUISlider* slider) { RemoveAndDelete(m_sliders, slider); }
void GUIManager::DestroyScrollArea(GUIScrollArea* area) { RemoveAndDelete(m_scrollAreas, area); }

void GUIManager::DestroyTextLabel(GUITextLabel* label)
{
    // The check comes first so that an unregistered label is not removed from any group.
    if (!m_labels.Contains(label)) {
        return;
    }
    if (label->HasGroup()) {
        // The label leaves its group before deletion, so the group never holds a freed pointer.
        m_labelGroups->RemoveLabel(label);
    }
    RemoveAndDelete(m_labels, label);
}

} // namespace LumoraEngine
