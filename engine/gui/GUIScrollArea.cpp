/*
 * Shows a content window through a clip region the size of the area and scrolls it by moving the
 * content to an offset, m_current, which glides toward m_target. SetContent or SetContentSize
 * computes the scroll ranges and shows a vertical or horizontal scroll set only where the content
 * is larger than the area. Each Update reads this frame's button clicks or thumb drag, places the
 * content at the offset, and then moves the thumbs to match it. ForgetWindow drops links to a
 * window that is going away and stops a set that has lost a part from scrolling.
 */
#include "engine/gui/GUIScrollArea.h"

#include <algorithm>
#include <cmath>

#include "engine/core/BoundingBox.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/render/ModelClipper.h"

namespace LumoraEngine {

namespace {

// Tolerates null, so a set whose forward or backward part is not a button never scrolls by clicks.
bool WasClicked(const GUIButton* button) { return button != nullptr && button->WasClicked(); }

// |value - from| / |to - from|, 0 when the span is empty (thumb and buttons fill the track, or the
// content is as wide as the area).
f32 Fraction(f32 value, f32 from, f32 to)
{
    // Example: Fraction(50, 20, 80) is 30 / 60 = 0.5. Swapping from and to keeps the span, so the
    // result is always measured from 'from'.
    const f32 span = std::fabs(to - from);
    return span > 0.0f ? std::fabs(value - from) / span : 0.0f;
}

} // namespace

GUIScrollArea::GUIScrollArea(Camera* camera, const Vector2& position, const Vector2& size, const Model* model,
                             const ShaderDescriptor* material, GUIWindow* parent)
    : GUIWindow(camera, position, size, model, material, parent)
{
}

GUIScrollArea::~GUIScrollArea()
{
    // The clip region is detached from the descendants before the content and scroll set links are
    // dropped.
    RemoveClipper();
    Relink<GUIWindow>(m_content, nullptr);
    for (ScrollSet* set : {&m_vertical, &m_horizontal}) {
        for (GUIWindow** link : {&set->thumb, &set->forward, &set->backward, &set->bar}) {
            Relink<GUIWindow>(*link, nullptr);
        }
    }
}

// ---- clip region -----------------------------------------------------------------------------------

void GUIScrollArea::CreateClipper()
{
    // The old region leaves the descendants before the new one replaces it.
    RemoveClipper();
    // Example: an area at absolute (10, 20) of size (200, 100) clips to the box from (10, 20, 0)
    // to (210, 120, 0).
    const Vector2 origin = GetAbsolutePosition();
    const Vector2 end = origin + m_size;
    m_ownClipper = std::make_unique<ModelClipper>(
        BoundingBox(Vector3(origin.x, origin.y, 0.0f), Vector3(end.x, end.y, 0.0f)));
    SetClipper(m_ownClipper.get());
}

void GUIScrollArea::RemoveClipper()
{
    if (m_ownClipper == nullptr) {
        return;
    }
    // The descendants let go of the region before it is deleted.
    SetClipper(nullptr);
    m_ownClipper.reset();
}

// ---- content and ranges ----------------------------------------------------------------------------

void GUIScrollArea::SetContent(GUIWindow* content)
{
    Relink(m_content, content);
    // A null content only drops the link; the ranges and the clip region stay as they were.
    if (content != nullptr) {
        SetContentSize(content->GetSize());
        RemoveClipper();
        // Rebuilds the region at the area's current absolute position; Update builds one only when
        // none exists.
        CreateClipper();
    }
}

void GUIScrollArea::SetContentSize(const Vector2& size)
{
    m_contentSize = size;
    // Scene data can give a size without a usable content window: the size alone, margin 0.
    m_contentMargin = m_content != nullptr ? m_content->GetSize() - size : Vector2(0.0f, 0.0f);
    UpdateScrollRanges();
}

void GUIScrollArea::UpdateScrollRanges()
{
    // Both sets are hidden and every bound is zeroed first, so a set stays hidden when its axis
    // fits. An incomplete set still gets its bounds, but its shown flag stays false.
    HideVerticalScroll();
    HideHorizontalScroll();
    m_verticalShown = false;
    m_horizontalShown = false;
    m_verticalUpper = m_verticalLower = m_horizontalUpper = m_horizontalLower = 0.0f;
    const Vector2& c = m_contentSize;
    const Vector2& m = m_contentMargin;
    if (c.x > m_size.x) {
        m_horizontalShown = ShowHorizontalScroll();
        // Example: area width 200, content width 500, margin 0 gives a lower bound of -300; offset
        // 0 shows the left edge.
        m_horizontalLower = m_size.x - c.x - m.x;
        m_horizontalUpper = 0.0f;
    }
    if (c.y > m_size.y) {
        m_verticalShown = ShowVerticalScroll();
        m_verticalUpper = -m.y;
        // Example: area height 100, content height 300, margin 0 gives upper 0 and lower -200.
        m_verticalLower = m_size.y - c.y - m.y;
    }
    // Every range update resets the offset with no glide. An x of 0 shows the left edge, and a y
    // equal to the vertical lower bound (-200 above) puts the content's top at the area's top.
    m_current = m_target = Vector2(0.0f, m_size.y - c.y - m.y);
}

// ---- scroll sets -----------------------------------------------------------------------------------

void GUIScrollArea::AdoptSet(ScrollSet& set, GUIWindow* thumb, GUIWindow* forward, GUIWindow* backward,
                             GUIWindow* bar)
{
    Relink(set.thumb, thumb);
    Relink(set.forward, forward);
    Relink(set.backward, backward);
    Relink(set.bar, bar);
    // Only buttons give clicks; another window in a button's place never acts as one.
    set.forwardButton = dynamic_cast<GUIButton*>(forward);
    set.backwardButton = dynamic_cast<GUIButton*>(backward);
    for (GUIWindow* part : {thumb, forward, backward}) {
        // A part that is the area itself or one of its ancestors keeps its parent, because
        // reparenting it would make a cycle. The bar is never reparented.
        if (part != nullptr && part != this && !part->IsAncestorOf(this)) {
            part->SetParent(this);
            part->SetLayer(kScrollSetLayer);
        }
    }
}

void GUIScrollArea::SetVerticalScrollButtons(GUIWindow* thumb, GUIWindow* down, GUIWindow* up, GUIWindow* bar)
{
    AdoptSet(m_vertical, thumb, down, up, bar);
    HideVerticalScroll();
}

void GUIScrollArea::SetHorizontalScrollButtons(GUIWindow* thumb, GUIWindow* right, GUIWindow* left, GUIWindow* bar)
{
    AdoptSet(m_horizontal, thumb, right, left, bar);
    HideHorizontalScroll();
}

void GUIScrollArea::SetSetVisible(ScrollSet& set, bool shown)
{
    for (GUIWindow* part : {set.thumb, set.forward, set.backward, set.bar}) {
        if (part == nullptr) {
            continue;
        }
        // The bar is shown and hidden by alpha here; only the hide functions change its enabled
        // state.
        part->SetAlpha(shown ? 1.0f : 0.0f);
        if (part != set.bar) {
            part->SetEnabled(shown);
        }
    }
}

void GUIScrollArea::HideVerticalScroll()
{
    // Acts only on a complete set, so the parts of an incomplete set keep their current look.
    if (m_vertical.Complete()) {
        SetSetVisible(m_vertical, false);
        if (m_vertical.bar != nullptr) {
            m_vertical.bar->SetEnabled(false);
        }
    }
}

void GUIScrollArea::HideHorizontalScroll()
{
    if (m_horizontal.Complete()) {
        SetSetVisible(m_horizontal, false);
        if (m_horizontal.bar != nullptr) {
            m_horizontal.bar->SetEnabled(false);
        }
    }
}

bool GUIScrollArea::ShowVerticalScroll()
{
    if (!m_vertical.Complete()) {
        LogErrorText(L"GUIScrollArea: cannot add vertical scroll - no buttons set");
        return false;
    }
    SetSetVisible(m_vertical, true);
    const Vector2& up = m_vertical.backward->GetSize();
    const Vector2& down = m_vertical.forward->GetSize();
    // Up goes in the top-right corner and down in the bottom-right corner, both against the right
    // edge.
    m_vertical.backward->SetPosition(Vector2(m_size.x - up.x, m_size.y - up.y));
    m_vertical.forward->SetPosition(Vector2(m_size.x - down.x, 0.0f));
    return true;
}

bool GUIScrollArea::ShowHorizontalScroll()
{
    if (!m_horizontal.Complete()) {
        LogErrorText(L"GUIScrollArea: cannot add horizontal scroll - no buttons set");
        return false;
    }
    SetSetVisible(m_horizontal, true);
    const Vector2& right = m_horizontal.forward->GetSize();
    m_horizontal.forward->SetPosition(Vector2(m_size.x - right.x, 0.0f));
    // Right goes in the bottom-right corner and left at the area's origin.
    m_horizontal.backward->SetPosition(Vector2(0.0f, 0.0f));
    return true;
}

void GUIScrollArea::ForgetWindow(const GUIWindow* window)
{
    if (window == nullptr) {
        return;
    }
    if (m_content == window) {
        Relink<GUIWindow>(m_content, nullptr);
    }
    for (ScrollSet* set : {&m_vertical, &m_horizontal}) {
        // A set missing a part no longer scrolls.
        if (set->forward == window) {
            set->forwardButton = nullptr;
        }
        if (set->backward == window) {
            set->backwardButton = nullptr;
        }
        for (GUIWindow** link : {&set->thumb, &set->forward, &set->backward, &set->bar}) {
            if (*link == window) {
                Relink<GUIWindow>(*link, nullptr);
            }
        }
    }
    // A set that is no longer complete is treated as hidden, so UpdateScroll and ApplyScroll never
    // reach its cleared parts.
    m_verticalShown = m_verticalShown && m_vertical.Complete();
    m_horizontalShown = m_horizontalShown && m_horizontal.Complete();
}

// ---- per frame -------------------------------------------------------------------------------------

bool GUIScrollArea::Update(const Vector2& cursor, bool mouseDown, bool mousePressed)
{
    if (!GUIWindow::Update(cursor, mouseDown, mousePressed)) {
        return false;
    }
    // Builds the region on the first update that passes the base update when no content has
    // created one.
    if (m_ownClipper == nullptr) {
        CreateClipper();
    }
    // The scroll is read first, then the content is moved, then the thumbs follow, so all three
    // agree within one frame.
    UpdateScroll(cursor, mouseDown);
    if (m_content != nullptr) {
        m_content->SetPosition(m_current);
    }
    ApplyScroll();
    return true;
}

void GUIScrollArea::UpdateScroll(const Vector2& cursor, bool mouseDown)
{
    // The cursor in area-local coordinates.
    const Vector2 p = cursor - GetAbsolutePosition();
    const f32 w = m_size.x;
    const f32 h = m_size.y;
    if (m_verticalShown) {
        if (WasClicked(m_vertical.forwardButton)) {
            // Down raises the offset by one page, up to the upper bound, and brings the lower part
            // of the content into view.
            m_target.y = std::min(m_target.y + h, m_verticalUpper);
        } else if (WasClicked(m_vertical.backwardButton)) {
            m_target.y = std::max(m_target.y - h, m_verticalLower);
        } else if (mouseDown && m_vertical.thumb->IsHovered()) {
            const f32 thumb = m_vertical.thumb->GetSize().y;
            const f32 lo = thumb / 2.0f + m_vertical.forward->GetSize().y;
            const f32 hi = h - m_vertical.backward->GetSize().y - thumb / 2.0f;
            // lo exceeds hi when the thumb and buttons are taller than the area, and std::clamp
            // needs ordered bounds.
            const f32 y = std::clamp(p.y, std::min(lo, hi), std::max(lo, hi));
            m_current.y = m_verticalUpper + (m_verticalLower - m_verticalUpper) * Fraction(y, lo, hi);
            m_target = m_current;
            // A drag jumps straight to the offset, skipping the glide and any horizontal input
            // this frame.
            return;
        }
    }
    if (m_horizontalShown) {
        if (WasClicked(m_horizontal.forwardButton)) {
            // Right moves the content one page left, down to the lower bound.
            m_target.x = std::max(m_target.x - w, m_horizontalLower);
        } else if (WasClicked(m_horizontal.backwardButton)) {
            m_target.x = std::min(m_target.x + w, m_horizontalUpper);
        } else if (mouseDown && m_horizontal.thumb->IsHovered()) {
            const f32 thumb = m_horizontal.thumb->GetSize().x;
            // At the left end f is 0 and the offset is the upper bound, 0, which shows the left
            // edge.
            const f32 lo = thumb / 2.0f + m_horizontal.backward->GetSize().x;
            const f32 hi = w - m_horizontal.forward->GetSize().x - thumb / 2.0f;
            const f32 x = std::clamp(p.x, std::min(lo, hi), std::max(lo, hi));
            m_current.x = m_horizontalUpper + (m_horizontalLower - m_horizontalUpper) * Fraction(x, lo, hi);
            m_target = m_current;
            return;
        }
    }
    Glide();
}

void GUIScrollArea::Glide()
{
    TimerManager* timers = TimerManager::Instance();
    // Without a timer manager the frame time is 0, so every step is 0 and the offset stays where
    // it is.
    const f32 frame = timers != nullptr ? timers->GetFrameTime() : 0.0f;
    auto step = [frame](f32 d) {
        if (std::fabs(d) < 0.0001f) {
            return 0.0f;
        }
        const f32 s = d < 0.0f ? -1.0f : 1.0f;
        // Example: if speed times frame time is 16.7, the step is 16 units toward the target.
        f32 move = std::trunc(s * kGlideSpeed * frame);
        // Whole units only stall above 600 frames per second: then the exact step.
        if (move == 0.0f) {
            move = s * kGlideSpeed * frame;
        }
        // The last step lands exactly on the target instead of overshooting it.
        return std::fabs(d) <= std::fabs(move) ? d : move;
    };
    const Vector2 d = m_target - m_current;
    m_current += Vector2(step(d.x), step(d.y));
}

void GUIScrollArea::ApplyScroll()
{
    const f32 w = m_size.x;
    const f32 h = m_size.y;
    if (m_verticalShown) {
        // Example: offset -100 between 0 and -200 gives f 0.5. With buttons 10 and thumb 20, the
        // thumb's y is 10 + 60 * 0.5 = 40, so its centre sits at 50, under the cursor of the drag
        // example.
        const f32 f = Fraction(m_current.y, m_verticalUpper, m_verticalLower);
        const Vector2& thumb = m_vertical.thumb->GetSize();
        const f32 bottom = m_vertical.forward->GetSize().y;
        const f32 top = h - m_vertical.backward->GetSize().y - thumb.y;
        m_vertical.thumb->SetPosition(Vector2(w - thumb.x, bottom + (top - bottom) * f));
    }
    if (m_horizontalShown) {
        // The horizontal upper bound is always 0, so 0 stands in for it.
        const f32 f = Fraction(m_current.x, 0.0f, m_horizontalLower);
        const Vector2& thumb = m_horizontal.thumb->GetSize();
        const f32 left = m_horizontal.backward->GetSize().x;
        const f32 right = w - m_horizontal.forward->GetSize().x - thumb.x;
        m_horizontal.thumb->SetPosition(Vector2(left + (right - left) * f, 0.0f));
    }
}

} // namespace LumoraEngine
