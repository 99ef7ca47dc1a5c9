/*
 * Builds and runs the on-screen list of item groups held by a GroupManager: a scene file gives the
 * layout, and GroupTitle or GroupTitleImage titles fill a grid of cells. CreateScene must come
 * before Layout, which starts the scene, reads cell size, grid, slide speed and label text from
 * its layers, then builds the titles. Each title sits in one of three lists: visible titles hold
 * the grid cells by index, waiting ones are hidden from the group list until a cell frees, and
 * finished ones keep animating their slide-out. Each Update also slides the whole panel along a
 * quadratic curve and refreshes the counter label.
 */
#include "game/play/itemlist/GroupsDisplayList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MessageManager.h"
#include "engine/core/ObjectManager.h"
#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/core/ValueText.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "game/play/itemlist/GroupTitle.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "guitools/GUITextTool.h"
#include "quest/GroupManager.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;
using SceneTools::SceneLayer;

namespace {

// Seconds of the current frame, or 0 with no timer manager, which stops every slide.
f32 FrameTime()
{
    TimerManager* timers = TimerManager::Instance();
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

// A size or position at zero counts as not set by the caller, so Layout fills it from the scene
// data.
bool IsUnset(const Vector2& pair) { return std::fabs(pair.x) < 0.0001f && std::fabs(pair.y) < 0.0001f; }

bool IsGroupFinished(const QuestEngine::Group& group) { return group.GetRemainingItemCount() == 0; }

} // namespace

GroupsDisplayList::GroupsDisplayList(GameTools::DataKeeper* keeper, GameTools::DataKeeper* levelKeeper,
                                     GUITools::GUITextTool* texts, GameTools::GameSoundManager* sounds,
                                     QuestEngine::GroupManager* list, SceneTools::SceneVariableManager* variables)
    : m_keeper(keeper), m_levelKeeper(levelKeeper), m_sounds(sounds), m_texts(texts), m_variables(variables), m_list(list)
{
}

GroupsDisplayList::~GroupsDisplayList()
{
    // Titles are deleted before the scene whose windows hold them.
    DeleteAll(m_visible);
    DeleteAll(m_waiting);
    DeleteAll(m_finished);
    m_scene.reset();
}

void GroupsDisplayList::SetTitlesSize(f32 width, f32 height) { m_titlesSize = Vector2(width, height); }

void GroupsDisplayList::SetTitlesPosition(f32 x, f32 y) { m_titlesPosition = Vector2(x, y); }

// Mode 2 builds silhouettes, mode 1 a single text title, and any other mode the text grid.
bool GroupsDisplayList::IsSilhouetteMode() const { return m_list->GetListMode() == 2; }

void GroupsDisplayList::CreateScene(GUIWindow* parent)
{
    const char* file = IsSilhouetteMode() ? SilhouetteScene : ListScene;
    m_scene = std::make_unique<SceneTools::ScenePlayer>(file, m_keeper, parent, m_texts,
                                                        m_sounds, m_variables, nullptr, nullptr, false, false);
}

// Nothing is written or read; titles take the groups' current counts when built.
void GroupsDisplayList::SaveState(Profile*, i32, const std::wstring&) {}

void GroupsDisplayList::LoadState(Profile*, i32, const std::wstring&) {}

SceneLayer* GroupsDisplayList::RequireLayer(const std::string& path) const
{
    SceneLayer* layer = m_scene->FindLayer(path);
    // A missing layer, or one without a window, is logged as fatal; callers use its window
    // straight away.
    if (layer == nullptr || layer->GetWindow() == nullptr) {
        MessageManager::Instance()->LogFatal(L"ui_ho_list: cant find layer " + StringToWide(path));
    }
    return layer;
}

void GroupsDisplayList::StartScene() { m_scene->Start(); }

void GroupsDisplayList::ReadSlideSpeed()
{
    // 3 unless the "info/ho_list" element gives "slide_speed".
    m_slideSpeed = 3.0f;
    if (SceneLayer* layer = m_scene->FindLayer("info/ho_list")) {
        if (const GameTools::XMLNode<char>* element = layer->GetElement()) {
            element->GetAttribute("slide_speed", m_slideSpeed);
            f32 fadeSpeed = 0.0f; // read, as the data gives it, and not used
            element->GetAttribute("fade_speed", fadeSpeed);
        }
    }
}

void GroupsDisplayList::ReadSingleGroupPosition()
{
    // Kept when the scene has no "info/single_group" sprite; otherwise that sprite's position
    // places the single-group title.
    m_singleGroupPosition = Vector2(225.0f, 23.0f);
    if (SceneLayer* layer = m_scene->FindLayer("info/single_group")) {
        if (GameTools::Sprite2D* sprite = layer->GetSprite()) {
            m_singleGroupPosition = sprite->GetPosition();
        }
    }
}

void GroupsDisplayList::FindSlideWindow() { m_slideWindow = RequireLayer(SlideLayer)->GetWindow(); }

void GroupsDisplayList::ReadLabelTemplate()
{
    // The text id comes from the label layer's "text" attribute; an empty result, also when the
    // layer is missing, falls back to the "gameplay/ui/items_list" text.
    m_labelTemplate.clear();
    if (SceneLayer* layer = m_scene->FindLayer(LabelLayer)) {
        std::string id;
        if (const GameTools::XMLNode<char>* element = layer->GetElement()) {
            element->GetAttribute("text", id);
        }
        if (m_texts != nullptr) {
            m_labelTemplate = m_texts->GetText(id);
        }
    }
    if (m_labelTemplate.empty() && m_texts != nullptr) {
        m_labelTemplate = m_texts->GetText("gameplay/ui/items_list");
    }
}

void GroupsDisplayList::FindLabel()
{
    SceneLayer* layer = RequireLayer(LabelLayer);
    // Only control type 5 is taken as a text label; anything else leaves m_label null, and
    // UpdateLabel then does nothing.
    m_label = layer->GetControlType() == 5 ? static_cast<GUITextLabel*>(layer->GetWindow()) : nullptr;
}

Vector2 GroupsDisplayList::TextCell(u32 index) const
{
    // Row-major: with 4 columns, index 5 is column 1, row 1, at (w, h).
    return Vector2(static_cast<f32>(index % m_columns) * m_cellWidth, static_cast<f32>(index / m_columns) * m_cellHeight);
}

Vector2 GroupsDisplayList::SilhouetteCell(u32 index) const
{
    // A single row; each cell shifts by its width plus the gap BuildTitles computes.
    return Vector2(static_cast<f32>(index) * (m_cellWidth + m_spacing), 0.0f);
}

f32 GroupsDisplayList::SlideOffset(f32 value) const { return m_curveA * value * value + m_curveB * value; }

void GroupsDisplayList::Layout(GUIWindow*, i32)
{
    const bool silhouettes = IsSilhouetteMode();
    // Defaults kept only when no "info/item_title" sprite gives the cell size.
    m_cellWidth = silhouettes ? 64.0f : 165.0f;
    m_cellHeight = silhouettes ? 64.0f : 20.0f;
    // The scene is started before any of its layers are read.
    StartScene();
    ReadSlideSpeed();

    if (SceneLayer* layer = m_scene->FindLayer("info/item_title")) {
        if (GameTools::Sprite2D* sprite = layer->GetSprite()) {
            const Vector2 size = sprite->GetSize();
            m_cellWidth = size.x;
            m_cellHeight = size.y;
        }
        const GameTools::XMLNode<char>* element = layer->GetElement();
        unsigned rows = 0;
        // rows_count fills rows only when none were set; without the attribute rows become 1 for
        // silhouettes or 3 for text, even if set before. With no layer neither is touched and the
        // clamp below gives at least 1.
        if (element != nullptr && element->GetAttribute("rows_count", rows)) {
            if (m_rows == 0) {
                m_rows = rows;
            }
        } else {
            m_rows = silhouettes ? 1 : 3;
        }
        if (m_columns == 0) {
            m_columns = 4;
            if (element != nullptr) {
                unsigned columns = 0;
                if (element->GetAttribute("columns_count", columns)) {
                    m_columns = columns;
                }
            }
        }
    }
    // A grid without rows or columns would divide by 0.
    m_rows = std::max(m_rows, 1u);
    m_columns = std::max(m_columns, 1u);

    ReadSingleGroupPosition();
    // Multiplied in 64 bits so it cannot wrap; capacity is the smaller of cells and groups, e.g.
    // 4x3 = 12 cells for 15 groups gives 12, with room for 3 waiting.
    const u64 cells = static_cast<u64>(m_columns) * m_rows;
    const u32 groups = m_list->GetGroupCount();
    m_capacity = static_cast<u32>(std::min<u64>(cells, groups));
    m_waiting.reserve(groups - m_capacity);
    m_finished.reserve(groups - m_capacity);

    FindSlideWindow();
    SceneLayer* titles = RequireLayer(TitlesLayer);
    if (const GameTools::XMLNode<char>* element = titles->GetElement()) {
        // Values set earlier through SetTitlesSize or SetTitlesPosition win over the data.
        if (IsUnset(m_titlesSize)) {
            element->GetAttribute("size", m_titlesSize);
        }
        if (IsUnset(m_titlesPosition)) {
            element->GetAttribute("position", m_titlesPosition);
        }
    }
    ReadLabelTemplate();
    // Titles need the cell size, capacity and titles size read above; the curve and label follow.
    BuildTitles(titles->GetWindow());

    SetUpSlideCurve();
    FindLabel();
}

void GroupsDisplayList::BuildTitles(GUIWindow* titlesWindow)
{
    titlesWindow->SetPosition(m_titlesPosition);
    const Vector2 cell(m_cellWidth, m_cellHeight);
    const u32 count = m_list->GetGroupCount();
    if (m_list->GetListMode() == 1) {
        if (count > 0) {
            // Only the first group gets a title, at the single-group position, with both windows
            // shown.
            auto* title = new GroupTitle(m_keeper, m_sounds, titlesWindow, m_singleGroupPosition, cell, m_list->GetGroup(0));
            m_visible.push_back(title);
            title->GetCellWindow()->SetVisible(true);
            title->GetTextWindow()->SetVisible(true);
        }
        return;
    }
    if (IsSilhouetteMode()) {
        // One column has no gaps between cells.
        m_spacing = m_columns > 1 ? (m_titlesSize.x - static_cast<f32>(m_columns) * m_cellWidth) /
                                        static_cast<f32>(m_columns - 1)
                                  : 0.0f;
        // Gap example: a 400-wide titles area with 4 cells of 64 leaves (400 - 256) / 3 = 48
        // between cells. Titles that do not fit start at the view's right edge.
        const f32 offRight = GUIManager::Instance()->GetViewRight();
        for (u32 i = 0; i < count; ++i) {
            QuestEngine::Group* group = m_list->GetGroup(i);
            const u32 shown = static_cast<u32>(m_visible.size());
            const Vector2 position = shown < m_capacity ? SilhouetteCell(shown) : Vector2(offRight, 0.0f);
            auto* title = new GroupTitleImage(m_levelKeeper, m_sounds, titlesWindow, position, cell, group);
            // Finished groups go to the finished list wherever they fall; unfinished ones fill the
            // grid in order, and the rest wait, hidden from the group list until a cell frees.
            if (IsGroupFinished(*group)) {
                m_finished.push_back(title);
            } else if (shown < m_capacity) {
                m_visible.push_back(title);
            } else {
                m_waiting.push_back(title);
                title->SetHiddenFromList(true);
            }
        }
        return;
    }
    for (u32 i = 0; i < count; ++i) {
        QuestEngine::Group* group = m_list->GetGroup(i);
        const u32 shown = static_cast<u32>(m_visible.size());
        auto* title = new GroupTitle(m_keeper, m_sounds, titlesWindow, TextCell(shown), cell, group);
        // Finished text titles leave the grid only while fewer of them than count - capacity have;
        // e.g. 5 groups, 3 cells and 4 finished: the first 2 go to the finished list, and the next
        // finished ones take cells and show crossed out.
        if (IsGroupFinished(*group) && m_finished.size() < count - m_capacity) {
            m_finished.push_back(title);
            // Off the grid from the start, like a title that has slid out: its cell is the next
            // visible title's.
            title->GetTextWindow()->SetAlpha(0.0f);
        } else if (shown < m_capacity) {
            m_visible.push_back(title);
        } else {
            m_waiting.push_back(title);
            title->SetHiddenFromList(true);
        }
    }
}

void GroupsDisplayList::StepSlide(f32 hiddenValue)
{
    // The selection flips the direction at once, even mid-slide, so the panel reverses from where
    // it is.
    if (m_selected && (m_slideState == SlidingOut || m_slideState == Hidden)) {
        m_slideState = SlidingIn;
    } else if (!m_selected && (m_slideState == SlidingIn || m_slideState == Shown)) {
        m_slideState = SlidingOut;
    }
    // Value 0 is fully shown and 1 hidden; at speed 3 a slide from 1 to 0 takes a third of a
    // second.
    const f32 step = FrameTime() * m_slideSpeed;
    switch (m_slideState) {
    case SlidingIn:
        m_slideValue -= step;
        if (m_slideValue <= 0.0f) {
            m_slideState = Shown;
        }
        break;
    case Shown:
        m_slideValue = 0.0f;
        break;
    case SlidingOut:
        m_slideValue += step;
        if (m_slideValue >= 1.0f) {
            m_slideState = Hidden;
        }
        break;
    default:
        // Any other state, Hidden included, pins the value to hiddenValue; Update passes 2, so a
        // slide-in from hidden starts at 2 and takes twice as long.
        m_slideValue = hiddenValue;
        break;
    }
}

void GroupsDisplayList::SetUpSlideCurve()
{
    // y(v) = a v^2 + b v: 0 at v = 0, the overshoot at its top, the end value at v = 1.
    m_curveA = m_endValue - 2.0f * m_overshoot - 2.0f * std::sqrt(m_overshoot * (m_overshoot - m_endValue));
    // Since a + b = end: with end 100 and overshoot 120, a ≈ -237.98 and b ≈ 337.98, so y peaks at
    // 120 near v = 0.71 and ends at 100. The square root needs overshoot * (overshoot - end) to be
    // 0 or more.
    m_curveB = m_endValue - m_curveA;
}

void GroupsDisplayList::PlaceSlideWindow()
{
    if (m_slideWindow != nullptr) {
        // Only y follows the curve; x stays 0.
        m_slideWindow->SetPosition(Vector2(0.0f, SlideOffset(m_slideValue)));
    }
}

void GroupsDisplayList::UpdateLabel(bool paused)
{
    if (m_label == nullptr) {
        return;
    }
    std::wstring text = m_labelTemplate;
    // Placeholders are replaced ignoring case, e.g. "%items_left% / %ITEMS_TOTAL%" with 7
    // unfinished of 10 groups gives "7 / 10".
    ReplaceAllNoCaseW(text, L"%ITEMS_LEFT%", UIntToWString(m_list->GetUnfinishedGroupCount()));
    ReplaceAllNoCaseW(text, L"%ITEMS_TOTAL%", UIntToWString(m_list->GetGroupCount()));
    m_label->SetText(text);
    m_label->SetVisible(!paused);
}

void GroupsDisplayList::Update(bool paused)
{
    // Scene first, then the panel slide, then the titles.
    m_scene->Update();
    StepSlide(2.0f);
    PlaceSlideWindow();

    const bool silhouettes = IsSilhouetteMode();
    for (size_t i = 0; i < m_visible.size(); ++i) {
        GroupTitleBase* title = m_visible[i];
        // Colour before Update, so the frame draws with the current condition.
        title->UpdateColour(*m_variables);
        title->Update(paused);
        // A cell frees only when the group is empty and the title has reached its finished state,
        // so a text title first plays out its count animation.
        if (!IsGroupFinished(*title->GetGroup()) || !title->IsFinished()) {
            continue;
        }
        // With nothing waiting, a done silhouette slides out and leaves its cell empty, while a
        // crossed-out text title stays.
        if (m_waiting.empty()) {
            if (silhouettes) {
                title->SlideOut();
            }
            continue;
        }
        m_finished.push_back(title);
        title->SlideOut();
        GroupTitleBase* next = nullptr;
        // Silhouettes take the oldest waiting title, text titles the newest.
        if (silhouettes) {
            next = m_waiting.front();
            m_waiting.erase(m_waiting.begin());
        } else {
            next = m_waiting.back();
            m_waiting.pop_back();
        }
        next->SetHiddenFromList(false);
        const u32 cell = static_cast<u32>(i);
        // The newcomer slides into the same cell index, so the other titles keep their places.
        next->SetPosition(silhouettes ? SilhouetteCell(cell) : TextCell(cell));
        m_visible[i] = next;
    }
    // Finished titles keep updating so their slide-out runs to its end.
    for (GroupTitleBase* title : m_finished) {
        title->UpdateColour(*m_variables);
        title->Update(paused);
    }
    UpdateLabel(paused);
}

// Only visible titles are searched; a waiting or finished group gives null.
GroupTitleBase* GroupsDisplayList::FindTitle(const QuestEngine::Group* group) const
{
    for (GroupTitleBase* title : m_visible) {
        if (title->GetGroup() == group) {
            return title;
        }
    }
    return nullptr;
}

QuestEngine::Group* GroupsDisplayList::GetRandomRemainingGroup() const
{
    // Only groups on visible titles with items left are candidates; none gives null.
    std::vector<QuestEngine::Group*> candidates;
    for (GroupTitleBase* title : m_visible) {
        if (title->GetGroup()->GetRemainingItemCount() > 0) {
            candidates.push_back(title->GetGroup());
        }
    }
    if (candidates.empty()) {
        return nullptr;
    }
    // Each candidate from the second on is swapped with one picked by RandomIndex(i + 1), and the
    // first is returned.
    for (u32 i = 1; i < candidates.size(); ++i) {
        std::swap(candidates[i], candidates[RandomIndex(i + 1)]);
    }
    return candidates.front();
}

bool GroupsDisplayList::IsMouseOverSelection() const
{
    // False while no scene has been created.
    return m_scene != nullptr && m_scene->IsMouseOnLayer(SelectionLayer);
}

} // namespace TheGame
