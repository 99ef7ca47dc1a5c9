/*
 * Runs a phrase-by-phrase dialog in the UI scene. Begin gathers the phrase ids under the dialog's
 * text prefix and shows the first one. Update then moves a state machine from FadingIn to Shown to
 * FadingOut once per unpaused frame and writes the resulting alpha to the parent window. Two scene
 * variables are shared with scripts: ShowPhrase writes the current phrase id and End or StopDialog
 * clears it, while each unpaused Update consumes the next-phrase request. StopDialog only marks
 * the dialog as stopping, so the fade-out already under way ends it.
 */
#include "game/play/hud/Dialog.h"

#include <algorithm>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileBinary.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "guitools/GUITextTool.h"
#include "quest/GamePartState.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// The control type the "dialog_text_area" layer must report; it is checked before the layer's
// window is cast to a text label.
constexpr i32 kTextLabelControl = 5;
// Alpha units per second. At a 1/60 s frame the step is 0.05, so a full fade takes 20 frames,
// about 1/3 s.
constexpr f32 kFadeSpeed = 3.0f;

} // namespace

Dialog::Dialog(GameTools::DataKeeper* keeper, SceneTools::ScenePlayer* uiScene, GUITools::GUITextTool* texts,
               SceneTools::SceneVariableManager* variables)
    : m_keeper(keeper), m_texts(texts), m_variables(variables), m_scene(uiScene)
{
    std::vector<SceneTools::SceneLayer*> layers;
    // Only the first layer with the name is used.
    if (uiScene->FindLayersByName(kTextLayer, layers) == 0) {
        MessageManager::Instance()->LogFatal(L"Dialog: Cannot find layer 'dialog_text_area'!");
    }
    if (layers.front()->GetControlType() != kTextLabelControl) {
        MessageManager::Instance()->LogFatal(L"Dialog: layer 'dialog_text_area' is not a text label!");
    }
    m_label = static_cast<GUITextLabel*>(layers.front()->GetWindow());
    // Cleared so the vector holds only the parent-layer search, and front() below refers to that
    // layer.
    layers.clear();
    if (uiScene->FindLayersByName(kParentLayer, layers) == 0 || layers.front()->GetWindow() == nullptr) {
        MessageManager::Instance()->LogFatal(L"Dialog: Cannot find layer 'dialog_text_parent'!");
    }
    m_textWindow = layers.front()->GetWindow();
    // Starts invisible; from here on Update sets the alpha every frame.
    m_textWindow->SetAlpha(0.0f);
    // These are pointers into the variable manager. Writing through them is how scripts see the
    // current phrase and how they request the next one.
    m_currentPhrase = variables->GetOrCreateVariable(kCurrentPhrase);
    m_nextPhrase = variables->GetOrCreateVariable(kNextPhrase);
}

Dialog::~Dialog() = default;

// Resets every per-dialog field, so calling it again replaces a running dialog and cancels a
// pending stop. For the name "intro" the prefix becomes "gameplay/dialogs/intro/". Alpha restarts
// at 0, so the first phrase fades in from invisible.
void Dialog::Begin(const std::string& name, bool modal)
{
    m_name = name;
    m_alpha = 0.0f;
    m_modal = modal;
    m_running = true;
    m_stopping = false;
    m_prefix = kTextRoot + name + "/";
    m_phraseIds.clear();
    m_phrase = 0;
    m_currentPhrase->clear();
    m_texts->GetTextIdsUnder(m_prefix, m_phraseIds);
    // With no phrase ids this shows nothing, and the current-phrase variable stays cleared.
    ShowPhrase();
    m_state = FadingIn;
}

void Dialog::StartDialog(const std::string& name, bool modal)
{
    RequireStorableName(name, "Dialog"); // the part state keeps the running dialog by name
    Begin(name, modal);
    // The check runs after Begin, so the previous dialog has already been replaced when an empty
    // list is reported.
    if (m_phraseIds.empty()) {
        MessageManager::Instance()->LogFatal(L"Dialog list '" + StringToWide(name) + L"' is empty!");
    }
}

void Dialog::ShowPhrase()
{
    // An index that is negative or past the end leaves both the label and the variable unchanged.
    if (m_phrase >= 0 && static_cast<size_t>(m_phrase) < m_phraseIds.size()) {
        const std::string& id = m_phraseIds[static_cast<size_t>(m_phrase)];
        // The label receives the text under the full key (prefix plus id), while the variable
        // receives only the short id.
        m_label->SetText(m_texts->GetText(m_prefix + id));
        *m_currentPhrase = id;
    }
}

void Dialog::End()
{
    m_state = Idle;
    // Leaves the index on the last phrase, or on -1 when there are no phrases.
    m_phrase = static_cast<i32>(m_phraseIds.size()) - 1;
    m_running = false;
    m_currentPhrase->clear();
}

bool Dialog::AdvanceRequested() const
{
    // A script request advances the dialog even when it is modal; a mouse click counts only when
    // the dialog is not modal and controls exist.
    if (!m_nextPhrase->empty()) {
        return true;
    }
    const Controls* controls = Controls::Instance();
    return !m_modal && controls != nullptr && controls->IsKeyPressed("MOUSE1");
}

void Dialog::Update(bool paused)
{
    // Returning here also skips clearing the next-phrase request, so a request made while paused
    // is still waiting on the next unpaused frame.
    if (paused) {
        return;
    }
    if (m_running) {
        // The step scales with frame time, so fades last the same real time at any frame rate.
        const f32 step = kFadeSpeed * TimerManager::Instance()->GetFrameTime();
        switch (m_state) {
        case FadingIn:
            m_alpha = std::clamp(m_alpha + step, 0.0f, 1.0f);
            // Snaps to exactly 1 once alpha is within rounding distance of it.
            if (m_alpha > 0.9999f) {
                m_state = Shown;
                m_alpha = 1.0f;
            }
            // The advance check also runs during fade-in. A click then starts the fade-out at
            // once, from whatever alpha the phrase has reached.
            [[fallthrough]];
        case Shown:
            if (AdvanceRequested()) {
                m_state = FadingOut;
            }
            break;
        case FadingOut:
            m_alpha = std::clamp(m_alpha - step, 0.0f, 1.0f);
            // Once alpha is effectively zero, the dialog either moves to the next phrase or ends.
            // A pending stop ends it even when phrases remain.
            if (m_alpha < 0.0001f) {
                ++m_phrase;
                // With 3 phrases, the fade-out of phrase 2 raises the index to 3, which is at
                // least 3, so the dialog ends.
                if (static_cast<size_t>(m_phrase) >= m_phraseIds.size() || m_stopping) {
                    End();
                } else {
                    ShowPhrase();
                    m_state = FadingIn;
                }
            }
            break;
        default:
            break;
        }
    }
    // This runs even when the dialog is not running, so the window keeps following m_alpha after
    // End.
    m_textWindow->SetAlpha(m_alpha);
    // The request is consumed every unpaused frame, whether or not it was used.
    m_nextPhrase->clear();
}

void Dialog::StopDialog()
{
    if (!m_running) {
        return;
    }
    // FadingIn, Shown and FadingOut all become FadingOut, and the fade starts from the current
    // alpha; Idle stays Idle.
    m_state = m_state >= FadingIn && m_state <= FadingOut ? FadingOut : Idle;
    m_stopping = true;
    // Scripts see no current phrase while the final fade plays out.
    m_currentPhrase->clear();
    m_nextPhrase->clear();
}

void Dialog::SaveToRecord(QuestEngine::DialogRecord& record) const
{
    // A stopping dialog is saved as inactive, so a restore does not bring back a dialog that was
    // being closed.
    if (!m_running || m_stopping) {
        record.Clear();
        return;
    }
    record.running = true;
    record.modal = m_modal;
    record.dialogName = m_name;
    // Only the phrase index is saved, not the state or alpha; a restore fades that phrase in from
    // invisible.
    record.phraseIndex = m_phrase;
}

void Dialog::RestoreFromRecord(const QuestEngine::DialogRecord& record)
{
    if (!record.running) {
        return;
    }
    // Begin shows phrase 0 with state FadingIn and alpha 0; the saved index is applied after it.
    Begin(record.dialogName, record.modal);
    if (m_phraseIds.empty()) {
        // Unlike StartDialog, a missing list here is logged as an error, and the rest of the load
        // continues.
        MessageManager::Instance()->LogError(L"Dialog: the saved dialog '" + StringToWide(record.dialogName) +
                                             L"' has no phrases; it is not resumed");
        m_running = false;
        m_state = Idle;
        m_name.clear();
        return;
    }
    // For example, a saved index of 5 with 3 phrases is outside the list and resumes at phrase 0.
    const bool inside = record.phraseIndex >= 0 && static_cast<size_t>(record.phraseIndex) < m_phraseIds.size();
    m_phrase = inside ? record.phraseIndex : 0;
    // Overwrites the phrase 0 text and id that Begin set, while keeping Begin's FadingIn state.
    ShowPhrase();
}

} // namespace TheGame
