/*
 * Builds and animates the titles of a hidden-object item list, one per item group, each owning a
 * cell window under a shared titles window. GroupTitleBase keeps the cell's target position, slide
 * mode and progress, and the state the list reads through IsFinished. GroupTitle adds a text
 * window holding a label and a cross-out sprite; GroupTitleImage adds a silhouette picture fitted
 * to the cell and an optional highlight picture. The owner calls UpdateColour and then Update each
 * frame; OnGroupChanged starts the text title's count animation, and SetPosition or SlideOut start
 * a slide that Update advances by the frame time.
 */
#include "game/play/itemlist/GroupTitle.h"

#include <algorithm>

#include "engine/core/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Shader.h"
#include "gametools/DataKeeper.h"
#include "gametools/GameSoundManager.h"
#include "gametools/Sprite2D.h"
#include "quest/GroupManager.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;
using GameTools::Sprite2D;

namespace {

// Progress at or above this counts as a finished step; both the slides and the count animation
// test against it.
constexpr f32 kDone = 0.9999f;
// Alpha of a finished group's title, applied to its text.
constexpr f32 kFinishedAlpha = 0.4f;

// Seconds of the current frame, or 0 when no timer manager exists, which freezes every animation
// that scales by it.
f32 FrameTime()
{
    TimerManager* timers = TimerManager::Instance();
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

// A group counts as finished once no items are left to find; both title kinds test this when built
// and again while updating.
bool IsGroupFinished(const QuestEngine::Group& group) { return group.GetRemainingItemCount() == 0; }

// A picture of the keeper's shader at its texture's size, scaled uniformly to fit the cell and
// centred in it.
std::unique_ptr<Sprite2D> FittedPicture(GameTools::DataKeeper* keeper, const std::string& shader, GUIWindow* cell,
                                        const Vector2& cellSize)
{
    // With no keeper the sprite is still made, with a null material.
    const Shader* material = keeper != nullptr ? keeper->GetShader(shader) : nullptr;
    auto picture = std::make_unique<Sprite2D>(material, Vector2(), Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f));
    picture->SetParentWindow(cell);
    const Vector2 size = picture->GetSize();
    // A picture without a size (its texture is missing) keeps scale 1 instead of dividing by 0.
    const f32 scale = size.x > 0.0f && size.y > 0.0f ? std::min(cellSize.x / size.x, cellSize.y / size.y) : 1.0f;
    // Example: a 128x64 texture in a 64x64 cell gives scale min(0.5, 1) = 0.5, a drawn size of
    // 64x32 and position (0, 16), centred vertically.
    picture->SetScale(Vector2(scale, scale));
    picture->SetPosition((cellSize - size * scale) * 0.5f);
    picture->SetVisible(true);
    return picture;
}

} // namespace

// ---- base ------------------------------------------------------------------------------------------

GroupTitleBase::GroupTitleBase(GameTools::GameSoundManager* sounds, GUIWindow* titlesWindow, const Vector2& position,
                               const Vector2& cellSize, QuestEngine::Group* group)
    : m_position(position), m_cellSize(cellSize), m_group(group), m_sounds(sounds)
{
    // The cell window is a child of the titles window at the given place; GetCentre,
    // GetScreenPosition and silhouette slides all work on it.
    m_cellWindow = GUIManager::Instance()->CreateWindowAt(position, cellSize, titlesWindow);
}

GroupTitleBase::~GroupTitleBase()
{
    // The GUI manager may already be gone at shutdown; the window is then not destroyed here.
    if (GUIManager* gui = GUIManager::Instance()) {
        gui->DestroyWindow(m_cellWindow);
    }
}

// Text titles override this and toggle their text window instead; silhouettes call it first and
// may then override the alpha.
void GroupTitleBase::Update(bool paused) { m_cellWindow->SetAlpha(paused ? 0.0f : 1.0f); }

void GroupTitleBase::UpdateColour(const SceneTools::SceneVariableManager&) {}

void GroupTitleBase::OnGroupChanged() { m_state = StateChanged; }

void GroupTitleBase::SetWaiting() { m_state = StateWaiting; }

void GroupTitleBase::SetFinished() { m_state = StateFinished; }

Vector2 GroupTitleBase::GetCentre() const
{
    return m_cellWindow->GetAbsolutePosition() + m_cellWindow->GetSize() * 0.5f;
}

void GroupTitleBase::BringToFront() { m_cellWindow->SetLayer(10); }

Vector2 GroupTitleBase::GetScreenPosition() const { return m_cellWindow->GetAbsolutePosition(); }

// At 3 per second a slide takes about a third of a second, e.g. about 21 frames of 0.016 s;
// progress is clamped, so a long last frame cannot overshoot.
bool GroupTitleBase::AdvanceSlide(f32 frameTime)
{
    m_slideProgress = Clamp01(m_slideProgress + frameTime * 3.0f);
    return m_slideProgress > kDone;
}

// The position becomes the slide's target; SlideOut passes the current one so the slide-out moves
// away from where the title sits.
void GroupTitleBase::StartSlide(const Vector2& position, i32 mode)
{
    m_position = position;
    m_slideMode = mode;
    m_slideProgress = 0.0f;
}

// ---- text title ------------------------------------------------------------------------------------

GroupTitle::GroupTitle(GameTools::DataKeeper* keeper, GameTools::GameSoundManager* sounds, GUIWindow* titlesWindow,
                       const Vector2& position, const Vector2& cellSize, QuestEngine::Group* group)
    : GroupTitleBase(sounds, titlesWindow, position, cellSize, group)
{
    GUIManager* gui = GUIManager::Instance();
    // The text window lies over the cell window at the same place; it carries the label and the
    // cross-out and slides and fades on its own.
    m_textWindow = gui->CreateWindowAt(position, cellSize, titlesWindow);
    m_textWindow->SetVisible(true);

    const Shader* crossOut = keeper != nullptr ? keeper->GetShader(CrossOutShader) : nullptr;
    // A 128x32 cross-out centred in the cell, nudged 2 units right and down, drawn in translucent
    // black.
    m_crossOut = std::make_unique<Sprite2D>(crossOut,
                                            Vector2((cellSize.x - 128.0f) * 0.5f + 2.0f, (cellSize.y - 32.0f) * 0.5f + 2.0f),
                                            Vector2(128.0f, 32.0f), Vector2(1.0f, 1.0f));
    m_crossOut->SetParentWindow(m_textWindow);
    m_crossOut->SetColor(Color(0.0f, 0.0f, 0.0f, 0.6f));
    // Stopped and non-looping so it can later play once when the group is done.
    AnimationControl* strike = m_crossOut->GetTextureAnimationControl();
    if (strike != nullptr) {
        strike->SetSpeed(40.0f);
        strike->SetLooped(false);
        strike->Stop();
    }
    m_crossOut->SetDepth(100);
    m_crossOut->SetVisible(false);

    m_label = gui->CreateTextLabel(Vector2(0.0f, 0.0f), cellSize, nullptr, nullptr, m_textWindow);
    // A group without its own font uses DefaultFont; auto-fit is on only for inscribable groups.
    m_label->SetFont(group->GetGroupFont().empty() ? DefaultFont : group->GetGroupFont());
    m_label->SetAutoFit(group->IsInscribable());
    m_label->SetWordWrap(false);
    m_label->SetAlignment(3);
    m_label->SetShiftRatio(0.85f);
    m_label->SetVisible(true);
    m_shownText = group->GetTitleText();
    m_label->SetText(m_shownText);
    // With no variable manager the revert condition is skipped, so the first colour is the group's
    // own unless unset.
    m_colour = PickColour(nullptr);
    m_label->SetColor(m_colour);

    // A group already done when built shows finished at once: faded text and the strike at its
    // last frame, with no sound; m_crossedOut keeps Update from playing it again.
    if (IsGroupFinished(*group)) {
        m_colour.a = kFinishedAlpha;
        m_label->SetColor(m_colour);
        m_state = StateFinished;
        m_crossOut->SetVisible(true);
        if (strike != nullptr) {
            // An animation with no frames gives frame 0 instead of -1.
            strike->SetFrame(static_cast<u32>(std::max(strike->GetFrameCount() - 1, 0)));
        }
        m_crossedOut = true;
    }
}

GroupTitle::~GroupTitle()
{
    // The cross-out is parented to the text window, so it is released before that window is
    // destroyed.
    m_crossOut.reset();
    if (GUIManager* gui = GUIManager::Instance()) {
        gui->DestroyTextLabel(m_label);
        gui->DestroyWindow(m_textWindow);
    }
}

Color GroupTitle::PickColour(const SceneTools::SceneVariableManager* variables) const
{
    const Color& own = m_group->GetColor();
    // A negative red component marks the group's own colour as unset.
    if (own.r < -0.0001f) {
        return m_group->GetDefaultColor();
    }
    const std::string& condition = m_group->GetRevertColorCondition();
    // The default colour also wins while the named condition variable holds any non-empty value.
    if (variables != nullptr && !condition.empty() && !variables->GetVariable(condition).empty()) {
        return m_group->GetDefaultColor();
    }
    return own;
}

// Only stores the colour; Update passes it to the label with the animated alpha.
void GroupTitle::UpdateColour(const SceneTools::SceneVariableManager& variables) { m_colour = PickColour(&variables); }

void GroupTitle::OnGroupChanged()
{
    // Restarts the four-step count animation from its first step, even if one is running.
    m_state = StateGrow;
    m_progress = 0.0f;
    m_changing = true;
}

void GroupTitle::Update(bool paused)
{
    const f32 frameTime = FrameTime();
    m_textWindow->SetVisible(!paused);

    const bool finished = IsGroupFinished(*m_group);
    AnimationControl* strike = m_crossOut->GetTextureAnimationControl();
    // The strike fires only once, when the group is found finished and the strike is not already
    // playing.
    const bool striking = strike != nullptr && strike->IsPlaying();
    if (finished && !striking && !m_crossedOut) {
        m_crossOut->SetVisible(true);
        if (strike != nullptr) {
            strike->Play();
        }
        if (m_sounds != nullptr) {
            m_sounds->PlaySound(CrossOutSound, false, 0.0f);
        }
        m_crossedOut = true;
    }

    // At 1.7 per second each of the four steps lasts about 0.6 s, so a count change animates for
    // about 2.4 s.
    m_progress = Clamp01(m_progress + frameTime * 1.7f);
    const f32 t = m_progress;
    f32 alpha = m_colour.a;
    f32 scale = 1.0f;
    std::wstring text = m_shownText;
    // Grow enlarges the old text to 1.3; Shrink brings it back to 1 while fading out; Regrow swaps
    // in the group's current title and fades it in while growing to 1.2; Settle returns to 1. At t
    // = 0.5 of Grow the scale is 0.5 + 0.65 = 1.15.
    switch (m_state) {
    case StateGrow:
        scale = (1.0f - t) + 1.3f * t;
        if (t >= kDone) {
            m_state = StateShrink;
            m_progress = 0.0f;
        }
        break;
    case StateShrink:
        scale = t + 1.3f * (1.0f - t);
        alpha = 1.0f - t;
        if (t >= kDone) {
            m_state = StateRegrow;
            m_progress = 0.0f;
        }
        break;
    case StateRegrow:
        scale = (1.0f - t) + 1.2f * t;
        alpha = t * (finished ? kFinishedAlpha : 1.0f);
        text = m_group->GetTitleText();
        if (t >= kDone) {
            m_state = StateSettle;
            m_progress = 0.0f;
        }
        break;
    case StateSettle:
        scale = t + 1.2f * (1.0f - t);
        if (finished) {
            alpha = kFinishedAlpha;
        }
        text = m_group->GetTitleText();
        if (t >= kDone) {
            // The new text is committed only here; until then m_shownText keeps the old title,
            // which Grow and Shrink show.
            m_state = finished ? StateFinished : StateIdle;
            if (finished) {
                alpha = kFinishedAlpha;
            }
            m_progress = 0.0f;
            m_changing = false;
            m_shownText = text;
            // Layer 1 undoes BringToFront once the animation ends.
            m_textWindow->SetLayer(1);
            m_label->SetLayer(1);
        }
        break;
    case StateFinished:
        // Finished titles keep the faded alpha whatever m_colour.a holds.
        alpha = kFinishedAlpha;
        break;
    default:
        break;
    }

    // Slide-in comes from 32 units down-right of the target.
    if (m_slideMode == SlidingIn) {
        const bool done = AdvanceSlide(frameTime);
        m_textWindow->SetPosition(Lerp(m_position + Vector2(32.0f, 32.0f), m_position, m_slideProgress));
        if (done) {
            m_slideProgress = 1.0f;
            m_slideMode = SlideNone;
        }
    } else if (m_slideMode == SlidingOut) {
        const bool done = AdvanceSlide(frameTime);
        m_textWindow->SetPosition(Lerp(m_position, m_position - Vector2(32.0f, 32.0f), m_slideProgress));
        // Alpha rises at 9 per second for the first 60% of the slide-out and falls after; the end
        // forces 0 whatever alpha was reached.
        m_textWindow->ChangeAlpha(frameTime * 9.0f * (m_slideProgress < 0.6f ? 1.0f : -1.0f));
        if (done) {
            m_textWindow->SetAlpha(0.0f);
            m_slideMode = SlideNone;
        }
    }

    // The label's box grows with the scale but never below the cell and stays centred on it: scale
    // 1.3 in a 165x20 cell gives a 214.5x26 box at (-24.75, -3).
    const Vector2 size = m_cellSize * std::max(scale, 1.0f);
    m_label->SetSize(size);
    m_label->SetPosition((m_cellSize - size) * 0.5f);
    m_label->SetText(text);
    m_label->SetScale(scale);
    m_label->SetColor(Color(m_colour.r, m_colour.g, m_colour.b, alpha));
}

void GroupTitle::SetPosition(const Vector2& position)
{
    StartSlide(position, SlidingIn);
    // The cell follows at once: it is where the game reads the title's place.
    m_cellWindow->SetPosition(position);
}

void GroupTitle::SlideOut() { StartSlide(m_position, SlidingOut); }

// The label's centre, which follows the text window as it slides.
Vector2 GroupTitle::GetCentre() const { return m_label->GetAbsolutePosition() + m_label->GetSize() * 0.5f; }

void GroupTitle::BringToFront()
{
    // The label goes above its own text window; Settle puts both back to 1.
    m_textWindow->SetLayer(10);
    m_label->SetLayer(20);
}

bool GroupTitle::IsFinished() const { return m_state == StateFinished; }

// Forwarded to the group; the title keeps no flag of its own.
void GroupTitle::SetHiddenFromList(bool hidden) { m_group->SetHiddenFromList(hidden); }

// ---- silhouette title ------------------------------------------------------------------------------

GroupTitleImage::GroupTitleImage(GameTools::DataKeeper* levelKeeper, GameTools::GameSoundManager* sounds,
                                 GUIWindow* titlesWindow, const Vector2& position, const Vector2& cellSize,
                                 QuestEngine::Group* group)
    : GroupTitleBase(sounds, titlesWindow, position, cellSize, group), m_condition(group->GetRevertColorCondition())
{
    // Parented to the cell window, so it moves and fades with the cell.
    m_picture = FittedPicture(levelKeeper, group->GetSilhouetteShader(), m_cellWindow, cellSize);
    if (!m_condition.empty()) {
        // With a condition, a second picture from the shader name plus "_green" starts shown and
        // the main one starts transparent; UpdateColour fades between them.
        m_highlight = FittedPicture(levelKeeper, group->GetSilhouetteShader() + "_green", m_cellWindow, cellSize);
        m_picture->SetAlpha(0.0f);
    }
    if (IsGroupFinished(*group)) {
        m_state = StateFinished;
    }
}

GroupTitleImage::~GroupTitleImage()
{
    // Both pictures go while the cell window, their parent, still exists; the base destructor
    // destroys it afterwards.
    m_highlight.reset();
    m_picture.reset();
}

void GroupTitleImage::UpdateColour(const SceneTools::SceneVariableManager& variables)
{
    if (m_condition.empty()) {
        return;
    }
    // At 3 per second a full cross-fade takes a third of a second: the main picture fades in while
    // the variable holds a value and the highlight fades out, and the reverse while it is empty.
    const f32 step = 3.0f * FrameTime();
    const bool met = !variables.GetVariable(m_condition).empty();
    m_picture->ChangeAlpha(met ? step : -step);
    if (m_highlight != nullptr) {
        m_highlight->ChangeAlpha(met ? -step : step);
    }
}

void GroupTitleImage::Update(bool paused)
{
    GroupTitleBase::Update(paused);
    const f32 frameTime = FrameTime();
    // A silhouette has no count animation: a group change makes it finished at once, and a
    // finished silhouette's cell stays transparent from then on.
    if (m_state == StateChanged) {
        m_state = StateFinished;
    }
    if (m_state == StateFinished) {
        m_cellWindow->SetAlpha(0.0f);
    }
    if (m_slideMode == SlidingIn) {
        const bool done = AdvanceSlide(frameTime);
        // The cell window itself slides, in from 3 units down-right of the target.
        m_cellWindow->SetPosition(Lerp(m_position + Vector2(3.0f, 3.0f), m_position, m_slideProgress));
        if (done) {
            m_slideProgress = 1.0f;
            m_slideMode = SlideNone;
        }
    } else if (m_slideMode == SlidingOut) {
        const bool done = AdvanceSlide(frameTime);
        m_cellWindow->SetPosition(Lerp(m_position, m_position - Vector2(5.0f, 5.0f), m_slideProgress));
        // Out to 5 units up-left, with alpha changing at 1 per second, slower than a text title's
        // fade.
        m_cellWindow->ChangeAlpha(m_slideProgress < 0.6f ? frameTime : -frameTime);
        if (done) {
            m_cellWindow->SetAlpha(0.0f);
            m_slideMode = SlideNone;
        }
    }
}

// Unlike a text title, nothing moves at once; the cell window reaches the new place only as the
// slide runs.
void GroupTitleImage::SetPosition(const Vector2& position) { StartSlide(position, SlidingIn); }

void GroupTitleImage::SlideOut() { StartSlide(m_position, SlidingOut); }

Vector2 GroupTitleImage::GetCentre() const
{
    // The cell window's corner plus half the size the picture sprite reports.
    return m_cellWindow->GetAbsolutePosition() + m_picture->GetSize() * 0.5f;
}

bool GroupTitleImage::IsFinished() const { return m_state == StateFinished; }

void GroupTitleImage::SetHiddenFromList(bool hidden) { m_group->SetHiddenFromList(hidden); }

} // namespace TheGame
