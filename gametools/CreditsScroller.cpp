/*
 * Scrolls credits upward inside a child window of the given parent. AddNextBlock reads the next
 * title, text line, logo image or end title from the GUITextTool and creates a label or image
 * window for it. Update moves every entry up by frame time times speed, fades it by its height,
 * and destroys entries that pass the top of the three bands. New entries are spaced by distance,
 * not time: each addition sets m_threshold, m_distance grows with the scroll, and TestThreshold
 * adds the next entry once the distance reaches it. m_block and m_line are the read cursor into
 * the text table, and m_noMore with an empty line list ends or restarts the run.
 */
#include "gametools/CreditsScroller.h"

#include <algorithm>

#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/core/ValueText.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/ShaderDescriptor.h"
#include "guitools/GUITextTool.h"

using namespace LumoraEngine;

namespace GameTools {

namespace {

const char kPrefix[] = "credits/block_";

GUIManager& Gui() { return *GUIManager::Instance(); }

} // namespace

CreditsScroller::CreditsScroller(const CreditsScrollerSettings& settings, GUITools::GUITextTool* texts,
                                 const Vector2& position, GUIWindow* parent)
    : m_settings(settings), m_texts(texts)
{
    // Every label and image is created as a child of this container, so the position given here
    // offsets the whole scroller.
    m_container = Gui().CreateChildWindow(parent);
    m_container->SetPosition(position);
    // With nothing to show at all the scroller must still finish: the first addition counts, unless
    // it brought an image only (its block's line comes one block gap later).
    m_noMore = !AddNextBlock() && m_images.empty();
}

CreditsScroller::~CreditsScroller()
{
    Gui().DestroyWindow(m_container);
    for (GUITextLabel* line : m_lines) {
        Gui().DestroyTextLabel(line);
    }
    for (GUIWindow* image : m_images) {
        Gui().DestroyWindow(image);
    }
}

void CreditsScroller::SetVisible(bool visible) { m_container->SetVisible(visible); }

bool CreditsScroller::IsVisible() const { return m_container->IsVisible(); }

// Builds a text id inside the current block, for example block 3 and tail "title" give
// "credits/block_03/title".
std::string CreditsScroller::BlockId(const std::string& tail) const
{
    return kPrefix + IntToString(m_block, 2) + "/" + tail;
}

std::string CreditsScroller::LineId(i32 line) const { return BlockId("text_" + IntToString(line, 2)); }

// Adds one entry and sets the distance to scroll before the next one; false only when nothing was
// added. Lines of the current block come first. When the block has no line at m_line, the cursor
// moves to the next block, whose image, title or first text line is then added. m_block starts at
// -1, so the first call looks up block -1 and, when that id is absent, moves on to block 0.
bool CreditsScroller::AddNextBlock()
{
    // Reset so each addition sets the whole spacing to the next entry itself.
    m_threshold = 0.0f;
    if (m_texts->HasText(LineId(m_line))) {
        const std::wstring text = m_texts->GetText(LineId(m_line));
        ++m_line;
        // The block's last text line also waits one block gap before the next block begins.
        if (!m_texts->HasText(LineId(m_line))) {
            m_threshold += m_settings.blockGap;
        }
        AddLine(text, LineKind::Text);
        return true;
    }

    ++m_block;
    m_line = 0;
    // The image gets its own gap: distance restarts and the threshold becomes one block gap, to
    // which a title or first line added just after adds its own spacing.
    if (m_texts->HasText(BlockId("image"))) {
        ShaderDescriptor material;
        material.AddTexture("logos\\" + WideToString(m_texts->GetText(BlockId("image"))), false, true);
        GUIWindow* image = Gui().CreateWindow(Vector2(-128.0f, -50.0f), Vector2(512.0f, 256.0f), nullptr, &material,
                                              m_container);
        image->SetAlpha(0.0f);
        image->SetVisible(true);
        m_images.push_back(image);
        m_distance = 0.0f;
        m_threshold = m_settings.blockGap;
    }
    const bool hasTitle = m_texts->HasText(BlockId("title"));
    if (hasTitle || m_texts->HasText(LineId(0))) {
        if (hasTitle) {
            AddLine(m_texts->GetText(BlockId("title")), LineKind::Title);
        } else {
            AddLine(m_texts->GetText(LineId(0)), LineKind::Text);
            // The first text line stood in for the title, so the next call reads text_01.
            m_line = 1;
        }
        return true;
    }
    // A block with neither title nor text_00 ends the list, even if it brought an image.
    if (!m_settings.showEndTitle || m_endTitleShown) {
        return false;
    }
    AddLine(m_texts->GetText(std::string(kPrefix) + "end/title"), LineKind::EndTitle);
    m_endTitleShown = true;
    return true;
}

void CreditsScroller::AddLine(const std::wstring& text, LineKind kind)
{
    // Heights are 50 for a block title, 60 for the end title and 40 for a text line.
    const f32 height = kind == LineKind::Title ? 50.0f : (kind == LineKind::EndTitle ? 60.0f : 40.0f);
    GUITextLabel* label =
        Gui().CreateTextLabel(Vector2(0.0f, 0.0f), Vector2(250.0f, height), nullptr, nullptr, m_container);
    label->SetAutoFit(false);
    label->SetAlignment(3);
    label->SetLayer(50);
    label->SetVisible(true);
    label->SetAlpha(0.0f);
    label->SetText(text);
    label->SetFont(kind == LineKind::Text ? m_settings.textFont : m_settings.titleFont);
    // For example a text line with lineSpacing 10 needs 40 + 10 = 50 units of scroll before the
    // next entry.
    m_threshold += (kind == LineKind::Text ? m_settings.lineSpacing : m_settings.titleSpacing) + height;
    if (kind == LineKind::EndTitle) {
        m_endTitle = label;
    }
    m_lines.push_back(label);
    m_distance = 0.0f;
}

// Below the fade-in band alpha is lowestBandY / fadeInHeight; above the full band it falls over
// the fade-out band. With bands 100, 300 and 100, y = 450 gives 1 - (450 - 300 - 100) / 100 = 0.5.
// The result is clamped to 0..1.
f32 CreditsScroller::AlphaAt(f32 y, f32 lowestBandY) const
{
    const CreditsScrollerSettings& s = m_settings;
    f32 alpha = 1.0f;
    if (y < s.fadeInHeight) {
        alpha = lowestBandY / s.fadeInHeight;
    } else if (y > s.fadeInHeight + s.fullHeight) {
        alpha = 1.0f - (y - s.fullHeight - s.fadeInHeight) / s.fadeOutHeight;
    }
    return Clamp01(alpha);
}

void CreditsScroller::TestThreshold()
{
    if (m_distance >= m_threshold) {
        m_noMore = !AddNextBlock();
    }
}

void CreditsScroller::Update()
{
    const TimerManager* timers = TimerManager::Instance();
    // Without a timer manager nothing rises this frame.
    const f32 rise = (timers != nullptr ? timers->GetFrameTime() : 0.0f) * m_settings.speed;
    const CreditsScrollerSettings& s = m_settings;
    const f32 top = s.fadeInHeight + s.fullHeight + s.fadeOutHeight;
    m_distance += rise;

    // Lines added on the way join the walk: by index, the list grows.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        GUITextLabel* line = m_lines[i];
        Vector2 position = line->GetPosition();
        // The end title stops once it is the last entry and above 65% of the full band; with bands
        // 100 and 300 that is y = 295. Held there it never passes top, so it stays on screen.
        const bool held = line == m_endTitle && i + 1 == m_lines.size() &&
                          position.y > s.fadeInHeight + 0.65f * s.fullHeight;
        if (!held) {
            position.y += rise;
            line->SetPosition(position);
        }
        line->SetAlpha(AlphaAt(position.y, position.y));
        TestThreshold();
    }
    // At most one line and one image leave per frame, always the oldest.
    if (!m_lines.empty() && m_lines.front()->GetPosition().y > top) {
        if (m_lines.front() == m_endTitle) {
            m_endTitle = nullptr;
        }
        Gui().DestroyTextLabel(m_lines.front());
        m_lines.erase(m_lines.begin());
    }
    if (m_lines.empty() && m_noMore) {
        if (s.loop) {
            // Restarting at block -1 reads the table from the first block again.
            m_block = -1;
            m_line = 0;
            m_distance = 0.0f;
            AddNextBlock();
        } else {
            m_finished = true;
        }
    }

    for (size_t i = 0; i < m_images.size(); ++i) {
        GUIWindow* image = m_images[i];
        Vector2 position = image->GetPosition();
        position.y += rise;
        image->SetPosition(position);
        // An image fades in 25 units ahead of a line at the same height.
        image->SetAlpha(AlphaAt(position.y, position.y + 25.0f));
        TestThreshold();
    }
    if (!m_images.empty() && m_images.front()->GetPosition().y > top) {
        Gui().DestroyWindow(m_images.front());
        m_images.erase(m_images.begin());
    }
}

} // namespace GameTools
