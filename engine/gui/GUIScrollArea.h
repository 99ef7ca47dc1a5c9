#pragma once

#include <memory>

#include "engine/gui/GUIWindow.h"

namespace LumoraEngine {

class GUIButton;

// A clipped view onto a content window that may be larger than the area. A vertical and a
// horizontal scroll set (thumb, two page buttons, bar) are in use only when the content is larger
// than the area that way; the page buttons move the view by one area height or width, dragging a
// thumb moves it directly, and the content glides to the chosen offset at 600 units per second.
// The area owns the clip region it hands to itself and all its descendants.
class GUIScrollArea : public GUIWindow {
public:
    static constexpr f32 kGlideSpeed = 600.0f;
    static constexpr i32 kScrollSetLayer = 100;

    // The four windows of one scroll set. Thumb and bar may be any windows; the page buttons give
    // clicks only when they are buttons.
    struct ScrollSet {
        GUIWindow* thumb = nullptr;
        GUIWindow* forward = nullptr;  // vertical: the down button; horizontal: the right button
        GUIWindow* backward = nullptr; // vertical: the up button; horizontal: the left button
        GUIWindow* bar = nullptr;
        GUIButton* forwardButton = nullptr;
        GUIButton* backwardButton = nullptr;

        bool Complete() const { return thumb != nullptr && forward != nullptr && backward != nullptr; }
    };

    GUIScrollArea(Camera* camera, const Vector2& position, const Vector2& size, const Model* model,
                  const ShaderDescriptor* material, GUIWindow* parent);
    // Hands "none" down to the descendants before the region goes.
    ~GUIScrollArea() override;

    bool Update(const Vector2& cursor, bool mouseDown, bool mousePressed) override;
    void ForgetLinkTo(const GUIWindow* window) override { ForgetWindow(window); }

    // With a window: its size becomes the content size and the clip region is made again.
    void SetContent(GUIWindow* content);
    GUIWindow* GetContent() const { return m_content; }
    // margin = content window's size - size (0 without content window); the ranges follow.
    void SetContentSize(const Vector2& size);
    const Vector2& GetContentSize() const { return m_contentSize; }
    const Vector2& GetContentMargin() const { return m_contentMargin; }

    // Thumb and buttons become children of the area at layer 100; the set is hidden.
    void SetVerticalScrollButtons(GUIWindow* thumb, GUIWindow* down, GUIWindow* up, GUIWindow* bar);
    void SetHorizontalScrollButtons(GUIWindow* thumb, GUIWindow* right, GUIWindow* left, GUIWindow* bar);
    // False with a logged error when the set lacks its thumb or a button.
    bool ShowVerticalScroll();
    bool ShowHorizontalScroll();
    void HideVerticalScroll();
    void HideHorizontalScroll();
    const ScrollSet& GetVerticalSet() const { return m_vertical; }
    const ScrollSet& GetHorizontalSet() const { return m_horizontal; }
    bool IsVerticalShown() const { return m_verticalShown; }
    bool IsHorizontalShown() const { return m_horizontalShown; }

    void CreateClipper();
    void RemoveClipper();
    ModelClipper* GetOwnClipper() const { return m_ownClipper.get(); }

    void UpdateScrollRanges();
    const Vector2& GetCurrentOffset() const { return m_current; }
    const Vector2& GetTargetOffset() const { return m_target; }
    // Upper and lower bounds of the content's position on each axis.
    f32 GetVerticalUpper() const { return m_verticalUpper; }
    f32 GetVerticalLower() const { return m_verticalLower; }
    f32 GetHorizontalUpper() const { return m_horizontalUpper; }
    f32 GetHorizontalLower() const { return m_horizontalLower; }

    // Forget a window that is being destroyed (content, thumb, button or bar).
    void ForgetWindow(const GUIWindow* window);

private:
    void UpdateScroll(const Vector2& cursor, bool mouseDown);
    void Glide();
    // Thumb placement for the current offset.
    void ApplyScroll();
    static void SetSetVisible(ScrollSet& set, bool shown);
    void AdoptSet(ScrollSet& set, GUIWindow* thumb, GUIWindow* forward, GUIWindow* backward, GUIWindow* bar);

    std::unique_ptr<ModelClipper> m_ownClipper;
    GUIWindow* m_content = nullptr;
    Vector2 m_contentSize;
    Vector2 m_contentMargin;
    Vector2 m_current;
    Vector2 m_target;
    f32 m_verticalUpper = 0.0f;
    f32 m_verticalLower = 0.0f;
    f32 m_horizontalUpper = 0.0f;
    f32 m_horizontalLower = 0.0f;
    bool m_verticalShown = false;
    bool m_horizontalShown = false;
    ScrollSet m_vertical;
    ScrollSet m_horizontal;
};

} // namespace LumoraEngine
