/*
 * Runs the jigsaw played in place of a hidden-object scene. The constructor loads the layout and
 * picture, builds the PiecesManager, and makes one lamp and one firefly per piece needed for an
 * item. Each playing frame handles tutorial steps and close clicks, updates the pieces, lights one
 * lamp per piece counted towards the item, and marks the item earned once the count reaches
 * m_piecesPerItem. IsItemEarned reports when the last lamp is fully lit, and SendFireflies puts
 * the lamps out and launches the fireflies along random paths. Save and load carry the earned flag
 * and the pieces through HoPuzzleState.
 */
#include "game/play/puzzle/HoPuzzle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Shader.h"
#include "game/play/puzzle/HoPuzzlePiecesManager.h"
#include "game/play/puzzle/HoPuzzleState.h"
#include "game/play/puzzle/PiecesManagerBase.h"
#include "game/play/puzzle/PuzzlePiece.h"
#include "gametools/DataKeeper.h"
#include "gametools/GameSoundManager.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "scene/ScenePlayer.h"

namespace TheGame::HoPuzzle {

using namespace LumoraEngine;

namespace {

// Tolerance for alpha, path span and path length comparisons.
constexpr f32 kDone = 0.0001f;
// Alpha change per unit of dt: a lamp goes from 0 to 1 in about 0.67 units.
constexpr f32 kLampRate = 1.5f;
// Path progress per unit of dt: a full flight takes about 1.67 units.
constexpr f32 kFlightRate = 0.6f;
// Fades in parallel with the flight: after 1.67 units a firefly still shows alpha of about 0.33 as
// it arrives.
constexpr f32 kFireflyFadeRate = 0.4f;
const Vector2 kLampSize(128.0f, 256.0f);
const Vector2 kFireflySize(256.0f, 256.0f);

// rand() over RAND_MAX: 0 to 1, both ends included.
f32 RandomUnit() { return static_cast<f32>(std::rand()) / static_cast<f32>(RAND_MAX); }

// Where lamp or firefly i of n stands in a window of the width: spread from the left edge to the
// right one, a single one in the middle.
f32 RowPosition(u32 i, u32 n, f32 width)
{
    // Example: with n = 3 and width 300 the positions are 0, 150 and 300; with n = 1 the position
    // is 150.
    return n < 2 ? width * 0.5f : static_cast<f32>(i) * width / static_cast<f32>(n - 1);
}

f32 Distance(const Vector2& a, const Vector2& b) { return std::hypot(b.x - a.x, b.y - a.y); }

} // namespace

Puzzle::Puzzle(GameTools::DataKeeper* keeper, GUITools::GUITextTool* texts, SceneTools::SceneVariableManager* variables,
               GameTools::GameSoundManager* sounds, GUIWindow* parent, const GameTools::XMLNode<char>* levelElement)
    : HoAlternativeMinigame(keeper, texts, variables, sounds, parent),
      PuzzleWindow(kSceneFile, keeper, texts, sounds, variables, parent)
{
    LogText(L"HoPuzzle");
    m_layoutName = kDefaultLayout;
    if (levelElement != nullptr) {
        levelElement->GetAttribute("ho_puzzle_layout", m_layoutName);
    }
    // The scene starts invisible so that it can fade in.
    m_scene->GetWindow()->SetAlpha(0.0f);
    m_lampsWindow = LayerWindow("parent_lights");
    m_firefliesWindow = LayerWindow("parent_fireflies");
    // Kept as a pointer, so writes in UpdatePlaying change the scene variable itself. An empty
    // string means no tutorial.
    m_tutorialState = m_scene->GetOrCreateVariable(kTutorialVariable);

    try {
        GameTools::TexturePack* pack = nullptr;
        const PuzzleConfig config = LoadPicture(keeper, kConfigFile, kLayoutFolder, kPackFolder, m_layoutName, pack);
        // One piece per item at least: no lamps would earn an item every frame.
        m_piecesPerItem = std::max<u32>(config.piecesPerItem, 1);
        m_pieces = std::make_unique<PiecesManager>(m_panel, m_pictureWindow, pack, config.slotCount,
                                                   config.neighbourOrder, config.radius, *m_picture->layout, sounds,
                                                   !m_tutorialState->empty());
        // Called only after m_piecesPerItem is set, because it sizes both rows from that count.
        MakeLampsAndFireflies();
    } catch (const FileError& error) {
        LogFatalText(error.GetMessage());
    }
}

Puzzle::~Puzzle()
{
    LogText(L"~HoPuzzle");
    m_scene->SetVariable(kActiveVariable, "");
    m_lamps.clear();
    m_fireflies.clear();
    m_pieces.reset();
}

void Puzzle::MakeLampsAndFireflies()
{
    const ShaderDescriptor* lamp = m_keeper != nullptr ? m_keeper->GetShader(kLampShader) : nullptr;
    const ShaderDescriptor* firefly = m_keeper != nullptr ? m_keeper->GetShader(kFireflyShader) : nullptr;
    const f32 lampsWidth = m_lampsWindow->GetSize().x;
    const f32 firefliesWidth = m_firefliesWindow->GetSize().x;
    // Default fireflies have progress 1, so they stay idle until SendFireflies.
    m_lamps.resize(m_piecesPerItem);
    m_fireflies.resize(m_piecesPerItem);
    for (u32 i = 0; i < m_piecesPerItem; ++i) {
        Lamp& l = m_lamps[i];
        l.sprite = std::make_unique<GameTools::Sprite2D>(lamp, Vector2(RowPosition(i, m_piecesPerItem, lampsWidth), 0.0f),
                                                         kLampSize, Vector2(1.0f, 1.0f));
        l.sprite->SetParentWindow(m_lampsWindow);
        l.sprite->SetAlpha(0.0f);

        Firefly& f = m_fireflies[i];
        f.home = Vector2(RowPosition(i, m_piecesPerItem, firefliesWidth), 0.0f);
        f.sprite = std::make_unique<GameTools::Sprite2D>(firefly, f.home, kFireflySize, Vector2(1.0f, 1.0f));
        f.sprite->SetParentWindow(m_firefliesWindow);
        f.sprite->SetAlpha(0.0f);
        if (AnimationControl* animation = f.sprite->GetTextureAnimationControl()) {
            animation->SetLooped(true);
            // Each firefly starts at a random frame, so the looped animations are not in step.
            animation->SetRandomFrame();
            animation->Play();
        }
    }
}

void Puzzle::Update(bool paused) { PuzzleWindow::Update(paused); }

void Puzzle::OnPictureShown() { m_windowState = Closing; }

// Lamps and fireflies keep updating while completing, so a flight in progress can finish.
void Puzzle::UpdateCompleting(f32 dt)
{
    m_pieces->Update(!m_tutorialState->empty());
    UpdateLampsAndFireflies(dt);
}

void Puzzle::UpdatePlaying(f32 dt)
{
    std::string& tutorial = *m_tutorialState;
    if (!tutorial.empty()) {
        const std::vector<PuzzlePiece*>& panel = m_pieces->GetPanelPieces();
        // The tutorial step "close" waits for a click on the close or veil layer, then closes the
        // window and becomes "over".
        if (tutorial == "close" && (m_scene->IsClickedOnLayer(kCloseLayer) || m_scene->IsClickedOnLayer(kVeilLayer))) {
            m_windowState = Closing;
            tutorial = "over";
        } else if (tutorial == "piece" && (panel.empty() || panel.front()->GetNumber() != 0)) {
            tutorial = "piece_complete";
        }
    } else if (m_scene->IsClickedOnLayer(kVeilLayer) || m_closeButton->WasClicked()) {
        m_windowState = Closing;
    }
    m_pieces->Update(!tutorial.empty());
    m_cursorName = m_pieces->GetCursorName();
    // The cursor shows, and both buttons work, only while no piece is held.
    m_cursorVisible = m_pieces->GetHeldPiece() == nullptr;
    m_instructionButton->SetEnabled(m_cursorVisible);
    m_closeButton->SetEnabled(m_cursorVisible);
    // Counted as reached rather than equal, so a stored count past the lamps still earns.
    if (m_pieces->GetTowardsItem() >= m_piecesPerItem) {
        m_pieces->SetTowardsItem(0);
        m_earned = true;
        // Completion happens only on the frame that earns an item with the panel already empty.
        if (m_pieces->GetPanelPieces().empty()) {
            Complete();
        }
    }
    RefreshLamps();
    UpdateLampsAndFireflies(dt);
}

void Puzzle::RefreshLamps()
{
    // Example: with 4 lamps and 2 pieces towards the item, lamps 0 and 1 aim at 1; once earned,
    // all 4 do. Targets are only raised here; SendFireflies lowers them.
    const u32 lit = m_earned ? m_piecesPerItem : std::min(m_pieces->GetTowardsItem(), m_piecesPerItem);
    for (u32 i = 0; i < lit; ++i) {
        m_lamps[i].targetAlpha = 1.0f;
        m_lamps[i].lit = true;
    }
}

void Puzzle::UpdateLampsAndFireflies(f32 dt)
{
    for (Lamp& lamp : m_lamps) {
        const f32 alpha = lamp.sprite->GetAlpha();
        if (std::fabs(lamp.targetAlpha - alpha) > kDone) {
            const f32 step = kLampRate * dt;
            // The step is clamped at the target. For example, alpha 0.2 with target 1 and dt 0.1
            // becomes 0.35.
            lamp.sprite->SetAlpha(lamp.targetAlpha > alpha ? std::min(lamp.targetAlpha, alpha + step)
                                                           : std::max(lamp.targetAlpha, alpha - step));
        }
    }
    for (Firefly& f : m_fireflies) {
        if (f.progress < 1.0f) {
            f.progress = std::min(1.0f, f.progress + kFlightRate * dt);
            // Advances past each waypoint the progress has passed, but never beyond the last one.
            while (f.segment < Firefly::kPathPoints - 1 && f.progress > f.path[f.segment].distance) {
                ++f.segment;
            }
            const Vector2 from = f.segment == 0 ? f.home : f.path[f.segment - 1].point;
            const f32 fromDistance = f.segment == 0 ? 0.0f : f.path[f.segment - 1].distance;
            const Firefly::PathPoint& to = f.path[f.segment];
            const f32 span = to.distance - fromDistance;
            // t is the fraction along the current segment. For example, a segment from 0.2 to 0.5
            // at progress 0.35 gives t = 0.5. A zero-length span jumps to its end instead of
            // dividing by zero.
            const f32 t = span > kDone ? std::clamp((f.progress - fromDistance) / span, 0.0f, 1.0f) : 1.0f;
            f.sprite->SetPosition(from + (to.point - from) * t);
        }
        if (f.sprite->GetAlpha() > kDone) {
            f.sprite->SetAlpha(std::max(0.0f, f.sprite->GetAlpha() - kFireflyFadeRate * dt));
        }
    }
}

void Puzzle::GetHintRectangles(std::vector<QuestEngine::HintRectangle>& out) { m_pieces->GetHintRectangles(out); }

bool Puzzle::IsCompleted() { return m_windowState == Closed; }

bool Puzzle::IsItemEarned()
{
    // With no lamps this is false. Otherwise the last lamp's alpha must be within kDone of 1.
    return m_earned && !m_lamps.empty() && std::fabs(m_lamps.back().sprite->GetAlpha() - 1.0f) < kDone;
}

void Puzzle::SendFireflies(const Vector2& point)
{
    m_earned = false;
    for (Lamp& lamp : m_lamps) {
        lamp.targetAlpha = 0.0f;
        lamp.lit = false;
    }
    // The GUI point is converted into the fireflies window's coordinates.
    const Vector2 target = point - m_firefliesWindow->GetAbsolutePosition();
    for (Firefly& f : m_fireflies) {
        f.sprite->SetPosition(f.home);
        f.sprite->SetAlpha(1.0f);
        f.progress = 0.0f;
        f.segment = 0;
        // Five points in the rectangle between home and target, in order of their distance from home,
        // then the target.
        for (int k = 0; k < Firefly::kPathPoints - 1; ++k) {
            f.path[k].point = f.home + Vector2((target.x - f.home.x) * RandomUnit(), (target.y - f.home.y) * RandomUnit());
        }
        // Sorting by distance from home makes the path tend to move outward rather than zigzag
        // back.
        std::sort(f.path, f.path + Firefly::kPathPoints - 1, [&](const Firefly::PathPoint& a, const Firefly::PathPoint& b) {
            return Distance(f.home, a.point) < Distance(f.home, b.point);
        });
        f.path[Firefly::kPathPoints - 1].point = target;
        // Cumulative lengths are stored first and then divided by the total. For example, a point
        // 4 into a path of length 10 gets 0.4. A path of zero length gives every point 1.
        f32 length = 0.0f;
        Vector2 previous = f.home;
        for (Firefly::PathPoint& p : f.path) {
            length += Distance(previous, p.point);
            p.distance = length;
            previous = p.point;
        }
        for (Firefly::PathPoint& p : f.path) {
            p.distance = length > kDone ? p.distance / length : 1.0f;
        }
    }
    PlaySound(kCollectSound);
}

void Puzzle::SetRemainingItems(u32 count)
{
    // The product is computed in 64 bits and capped. For example, 3 items at 4 pieces each keep 12
    // pieces.
    const u64 pieces = static_cast<u64>(count) * m_piecesPerItem;
    m_pieces->SetRemainingPieces(static_cast<u32>(std::min<u64>(pieces, UINT32_MAX)));
    // A towards-item count that is already full is reset, so it does not earn an item at once.
    if (m_pieces->GetTowardsItem() >= m_piecesPerItem) {
        m_pieces->SetTowardsItem(0);
    }
}

void Puzzle::Complete()
{
    // Returns at once when m_completed is already set.
    if (m_completed) {
        return;
    }
    m_closeButton->SetEnabled(false);
    m_instructionButton->SetEnabled(false);
    ShowFinishedPicture();
    PlaySound(kCompleteSound);
}

QuestEngine::HoAlternativeMinigameState* Puzzle::CreateState() { return new HoPuzzleState(); }

void Puzzle::SaveState(QuestEngine::HoAlternativeMinigameState& state)
{
    HoAlternativeMinigame::SaveState(state);
    // A state of another type keeps only its base part.
    if (auto* own = dynamic_cast<HoPuzzleState*>(&state)) {
        own->earned = m_earned;
        m_pieces->SaveState(*own);
    }
}

void Puzzle::LoadState(QuestEngine::HoAlternativeMinigameState& state)
{
    HoAlternativeMinigame::LoadState(state);
    auto* own = dynamic_cast<HoPuzzleState*>(&state);
    // If the pieces reject the state, the earned flag is not restored either.
    if (own == nullptr || !m_pieces->LoadState(*own)) {
        return;
    }
    m_earned = own->earned;
    // A finished panel completes again on load and relights the lamps.
    if (m_pieces->GetPanelPieces().empty()) {
        Complete();
        RefreshLamps();
    }
    if (m_earned) {
        RefreshLamps();
    }
}

void Puzzle::PlaySound(const char* name) const
{
    // Without a sound manager, sounds are skipped.
    if (m_sounds != nullptr) {
        m_sounds->PlaySound(name, false);
    }
}

} // namespace TheGame::HoPuzzle
