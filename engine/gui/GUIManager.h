#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/MathTypes.h"
#include "engine/core/ObjectManager.h"
#include "engine/core/Types.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIScrollArea.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUIWindow.h"

namespace LumoraEngine {

class Camera;
class CameraManager;
class GUIFontManager;
class GUISoundManager;
class GUITextLabelGroupManager;
class Model;
class ModelManager;
class ShaderDescriptor;

// The GUI singleton: owns the orthographic GUI camera, the GUI sound manager and every GUI element,
// creates and destroys elements by type, maps the mouse into GUI space once per frame and runs every
// element's update, and prepares every element for drawing. Elements publish their state in fields
// the game polls after Update; nothing is called back. Also keeps the virtual resolution and two
// black letterbox bars that cover the margins in full screen when the desktop and the display mode
// have different aspect ratios.
class GUIManager : public GlobalPointerHolder<GUIManager> {
public:
    static constexpr u32 kPointerSlots = 11;
    static constexpr f32 kNoPointer = -10000.0f;
    // Depths of the layer windows and of the letterbox bars.
    static constexpr f32 kFrontDepth = -400.0f;
    static constexpr f32 kMiddleDepth = -250.0f;
    static constexpr f32 kBackDepth = -100.0f;
    static constexpr f32 kBarDepth = -401.0f;

    GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;
    virtual ~GUIManager();

    // The virtual resolution (the camera's view size); lays out the letterbox bars.
    void SetResolution(f32 width, f32 height);
    Vector2 GetVirtualSize() const;
    f32 GetVirtualWidth() const;
    f32 GetVirtualHeight() const;
    f32 GetViewLeft() const;
    f32 GetViewRight() const;

    Camera* GetCamera() const { return m_camera; }
    GUIFontManager* GetFontManager() const { return m_fonts.get(); }
    GUISoundManager* GetSoundManager() const { return m_sounds.get(); }
    GUITextLabelGroupManager* GetLabelGroupManager() const { return m_labelGroups.get(); }
    GUIWindow* GetRootWindow() const { return m_root; }
    GUIWindow* GetFrontLayerWindow() const { return m_front; }
    GUIWindow* GetMiddleLayerWindow() const { return m_middle; }
    GUIWindow* GetBackLayerWindow() const { return m_back; }
    GUIWindow* GetLetterboxBar(u32 index) const { return index < 2 ? m_bars[index] : nullptr; }

    // Letterbox bars, pointer slots, MOUSE1 state, then every element's update in registry order.
    void Update();
    // Every element's draw preparation in registry order.
    void Render();

    // The no-pointer position for an index of 11 or more.
    Vector2 GetCursorPosition(u32 pointer) const;
    // Stores the position (index below 11; others change nothing) and moves the system cursor there.
    void SetCursorPosition(const Vector2& position, u32 pointer);
    // Client pixels (y downward) to GUI space and back, through the camera's view rectangle.
    Vector2 ClientToGUI(const Vector2& pixel) const;
    Vector2 GUIToClient(const Vector2& position) const;
    bool IsMouseDown() const { return m_mouseDown; }
    bool IsMousePressed() const { return m_mousePressed; }

    GUIWindow* CreateWindow(const Vector2& position, const Vector2& size, const Model* model,
                            const ShaderDescriptor* material, GUIWindow* parent);
    GUIWindow* CreateWindowAt(const Vector2& position, const Vector2& size, GUIWindow* parent);
    // An empty container node at (0, 0) of size (0, 0).
    GUIWindow* CreateChildWindow(GUIWindow* parent);
    // An empty window over the x-y extent of the model's bounding box.
    GUIWindow* CreateWindowFromModelBox(const Model* model, GUIWindow* parent);
    GUIButton* CreateButton(const Vector2& position, const Vector2& size, const Model* model,
                            const ShaderDescriptor* material, GUIWindow* parent);
    GUICheckBox* CreateCheckBox(const Vector2& position, const Vector2& size, const Model* model,
                                const ShaderDescriptor* material, GUIWindow* parent);
    // With the font and label group managers, the hard-line-break and no-break-letter defaults.
    GUITextLabel* CreateTextLabel(const Vector2& position, const Vector2& size, const Model* model,
                                  const ShaderDescriptor* material, GUIWindow* parent);
    // With the sound and font managers, without label groups; gets the input letters default.
    GUIEditBox* CreateEditBox(const Vector2& position, const Vector2& size, const Model* model,
                              const ShaderDescriptor* material, GUIWindow* parent);
    GUISlider* CreateSlider(const Vector2& position, const Vector2& size, const Model* model,
                            const ShaderDescriptor* material, GUIWindow* parent);
    GUIScrollArea* CreateScrollArea(const Vector2& position, const Vector2& size, const Model* model,
                                    const ShaderDescriptor* material, GUIWindow* parent);

    // Each finds elements only in its own registry: anything else changes nothing.
    bool DestroyWindow(GUIWindow* window);
    void DestroyButton(GUIButton* button);
    void DestroyCheckBox(GUICheckBox* checkBox);
    // A grouped label leaves its group first.
    void DestroyTextLabel(GUITextLabel* label);
    void DestroyEditBox(GUIEditBox* editBox);
    void DestroySlider(GUISlider* slider);
    void DestroyScrollArea(GUIScrollArea* area);

    // Label groups, through the label group manager.
    void AddLabelToGroup(GUITextLabel* label, const std::string& name);
    const std::string& GetLabelGroupName(const GUITextLabel* label) const;
    const std::vector<GUITextLabel*>& GetLabelGroup(const std::string& name) const;

    // Defaults given to every label at creation; setting one gives it to every registered label.
    void SetHardLineBreak(bool on);
    bool GetHardLineBreak() const { return m_hardLineBreak; }
    void SetNoBreakLetters(const std::wstring& letters);
    const std::wstring& GetNoBreakLetters() const { return m_noBreakLetters; }
    // Given to every edit box at creation; setting it gives it to every registered edit box.
    void SetInputLetters(const std::wstring& letters);
    const std::wstring& GetInputLetters() const { return m_inputLetters; }
    // The first edit box, in registry order, that is effectively visible and enabled and not
    // transparent; none otherwise.
    GUIEditBox* GetActiveEditBox() const;

    const std::vector<GUIWindow*>& GetWindows() const { return m_windows.m_objects; }
    const std::vector<GUIButton*>& GetButtons() const { return m_buttons.m_objects; }
    const std::vector<GUICheckBox*>& GetCheckBoxes() const { return m_checkBoxes.m_objects; }
    const std::vector<GUITextLabel*>& GetTextLabels() const { return m_labels.m_objects; }
    const std::vector<GUIEditBox*>& GetEditBoxes() const { return m_editBoxes.m_objects; }
    const std::vector<GUISlider*>& GetSliders() const { return m_sliders.m_objects; }
    const std::vector<GUIScrollArea*>& GetScrollAreas() const { return m_scrollAreas.m_objects; }

private:
    // Calls fn(element) for every element of every registry, in registry order.
    template <class Fn>
    void ForEachElement(Fn fn);
    bool LetterboxWanted() const;
    template <class T>
    bool RemoveAndDelete(ObjectManager<T>& registry, T* element);

    Camera* m_camera = nullptr;
    std::unique_ptr<GUIFontManager> m_fonts;
    std::unique_ptr<GUISoundManager> m_sounds;
    // The registries, in update and draw order; destroyed in reverse.
    ObjectManager<GUIWindow> m_windows;
    ObjectManager<GUIButton> m_buttons;
    ObjectManager<GUICheckBox> m_checkBoxes;
    ObjectManager<GUITextLabel> m_labels;
    ObjectManager<GUIEditBox> m_editBoxes;
    ObjectManager<GUISlider> m_sliders;
    ObjectManager<GUIScrollArea> m_scrollAreas;
    std::unique_ptr<GUITextLabelGroupManager> m_labelGroups;
    bool m_hardLineBreak = false;
    std::wstring m_noBreakLetters;
    std::wstring m_inputLetters;
    std::array<Vector2, kPointerSlots> m_pointers{};
    Vector2 m_noPointer = Vector2(kNoPointer, kNoPointer);
    bool m_mouseDown = false;
    bool m_mousePressed = false;
    std::array<GUIWindow*, 2> m_bars{};
    GUIWindow* m_root = nullptr;
    GUIWindow* m_front = nullptr;
    GUIWindow* m_middle = nullptr;
    GUIWindow* m_back = nullptr;
    // The manager that owns the camera, by its holder's generation (0: none was installed). Whoever
    // replaces it before this manager goes takes the camera along.
    CameraManager* m_cameraManager = nullptr;
    std::uint64_t m_cameraManagerGeneration = 0;
};

} // namespace LumoraEngine
