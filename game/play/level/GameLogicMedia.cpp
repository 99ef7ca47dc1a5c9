// Dialogs, the level's full-screen video and comment texts, started by the scene scripts through
// gameplay variables.

#include <cstdlib>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIWindow.h"
#include "game/play/hud/Dialog.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/inventory/InventorySubscreenManager.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/GameLogicVariableManager.h"
#include "game/session/GameVariables.h"
#include "game/session/VideoManager.h"
#include "gametools/GameSoundManager.h"
#include "guitools/GUITextTool.h"
#include "quest/CommentManager.h"
#include "quest/HintSystem.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// Music and sounds group volume while a dialog runs; 1.0 restores it when the dialog ends.
constexpr f32 kDialogVolume = 0.75f;
constexpr f32 kVolumeFadeSeconds = 0.5f;
constexpr f32 kCommentSeconds = 3.0f;
// Text-key prefix joined to the comment names that scripts write, for both fixed and random
// comments.
constexpr const char* kSceneComments = "gameplay/comments/scenes/";

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// The value of a number text, or the default for an empty one.
f32 NumberOr(const std::string& text, f32 fallback)
{
    // strtof gives 0 for non-numeric text, so only an empty string takes the fallback. For
    // example, "abc" yields 0 seconds, not the default.
    return text.empty() ? fallback : std::strtof(text.c_str(), nullptr);
}

} // namespace

void GameLogic::UpdateDialogs()
{
    Dialog* dialog = m_hud != nullptr ? m_hud->GetDialog() : nullptr;
    if (dialog == nullptr) {
        return;
    }
    // These are references into the logic variable store, so clearing them here also clears what
    // the scene scripts read.
    std::string& start = *m_logicVariables->GetVariable(VarStartDialog);
    std::string& startModal = *m_logicVariables->GetVariable(VarStartDialogModal);
    std::string& stop = *m_logicVariables->GetVariable(VarStopDialog);
    auto fadeTo = [&](f32 volume) {
        if (m_sounds != nullptr) {
            m_sounds->FadeGroupVolume("music", volume, kVolumeFadeSeconds);
            m_sounds->FadeGroupVolume("sounds", volume, kVolumeFadeSeconds);
        }
    };
    // While a dialog is tracked as running, start requests are not acted on. A stop request stops
    // whatever dialog is current; a different name is only logged.
    if (m_dialogRunning) {
        if (!stop.empty()) {
            if (stop != dialog->GetName()) {
                LogText(L"Stopping dialog " + StringToWide(stop) + L" ,but current dialog is " +
                        StringToWide(dialog->GetName()));
            }
            dialog->StopDialog();
            stop.clear();
            start.clear();
            startModal.clear();
        }
        // This is also reached in the frame of a stop above. Once the dialog reports it is no
        // longer running, the hint system is told, all three requests are emptied, the volume is
        // faded back and tracking ends.
        if (!dialog->IsRunning()) {
            if (m_hints != nullptr) {
                m_hints->OnDialogFinished(dialog->GetName());
            }
            stop.clear();
            start.clear();
            startModal.clear();
            fadeTo(1.0f);
            m_dialogRunning = false;
            LogText(L"Stopping dialog " + StringToWide(dialog->GetName()));
        }
    } else if (!dialog->IsRunning()) {
        // A plain start takes precedence: with both set, the plain name starts non-modally.
        // startModal stays as it is until the dialog ends, when all three are cleared.
        const bool modal = start.empty() && !startModal.empty();
        if (!start.empty() || modal) {
            const std::string name = modal ? startModal : start;
            dialog->StartDialog(name, modal);
            // A leftover stop request is dropped so it cannot end the new dialog on the next
            // frame.
            stop.clear();
            fadeTo(kDialogVolume);
            m_dialogRunning = true;
            LogText((modal ? L"Starting modal dialog " : L"Starting dialog ") + StringToWide(name));
        }
    }
    dialog->Update(m_frame.paused);
}

void GameLogic::UpdateFullScreenVideo()
{
    VideoManager* video = m_hud != nullptr ? m_hud->GetVideoManager() : nullptr;
    if (video == nullptr) {
        return;
    }
    std::string& state = *m_logicVariables->GetVariable(VarFullscreenVideoState);
    // The state is tested by substring. For example, "start_fade_loop" plays with fade and
    // looping, then becomes "playing" so the video starts only once.
    if (Contains(state, "start")) {
        const SceneTools::SceneVariableManager& store = *m_variables;
        VideoPlayOptions options;
        options.fade = Contains(state, "fade");
        options.looping = Contains(state, "loop");
        options.height = NumberOr(store.GetVariable(GameVars::kFullScreenVideoSize), VideoManager::DefaultHeight);
        options.top = NumberOr(store.GetVariable(GameVars::kFullScreenVideoPosition), VideoManager::DefaultTop);
        video->Play(store.GetVariable(GameVars::kFullScreenVideoFileName), store.GetVariable(GameVars::kFullScreenVideoSoundName),
                    options);
        state = "playing";
    } else if (Contains(state, "stop") && state != "stopped") {
        video->Hide(Contains(state, "fade"));
        state = "stopped";
    }
    video->SetPaused(m_frame.paused);
    video->Update(m_frame.paused);
    // A fully faded-in video hides the scenes under it.
    const GUIWindow* window = video->GetWindow();
    const bool scenesVisible = window == nullptr || window->GetAlpha() < 0.9999f;
    if (m_group != nullptr) {
        m_group->SetVisible(scenesVisible);
    }
    if (m_inventorySubscreens != nullptr && m_inventorySubscreens->GetGroup() != nullptr) {
        m_inventorySubscreens->GetGroup()->SetVisible(scenesVisible);
    }
    // A video that ended by itself is also reported to the scripts as "stopped".
    if (!video->IsPlaying()) {
        state = "stopped";
    }
}

void GameLogic::UpdateComments()
{
    UI* ui = m_hud != nullptr ? m_hud->GetUI() : nullptr;
    if (ui == nullptr) {
        return;
    }
    // The flag and the time apply to one comment: both are emptied when read.
    auto show = [&](const std::wstring& text) {
        // GetOrCreateVariable makes both lookups yield a variable even when the scripts never set
        // one.
        std::string* noSkip = m_variables->GetOrCreateVariable(GameVars::kDisableCommentSkip);
        std::string* time = m_variables->GetOrCreateVariable(GameVars::kSetCommentTime);
        const bool dismissible = noSkip->empty();
        const f32 seconds = NumberOr(*time, kCommentSeconds);
        noSkip->clear();
        time->clear();
        ui->ShowComment(text, seconds, dismissible);
    };
    std::string& comment = *m_logicVariables->GetVariable(VarShowComment);
    if (!comment.empty()) {
        // With a text table, the name is a key under the scene comments prefix; without one, the
        // raw name is shown as the text.
        show(m_texts != nullptr ? m_texts->GetText(kSceneComments + comment) : StringToWide(comment));
        comment.clear();
    }
    std::string& random = *m_logicVariables->GetVariable(VarShowRandomComment);
    if (!random.empty()) {
        const QuestEngine::CommentManager* comments = m_hud->GetCommentManager();
        // With no comment manager, an empty text is still shown, so the skip flag and time
        // variables are still used up.
        show(comments != nullptr ? comments->GetRandomComment(kSceneComments + random) : std::wstring());
        random.clear();
    }
    if (Inventory* inventory = m_hud->GetInventory()) {
        std::wstring& pending = inventory->GetPendingComment();
        if (!pending.empty()) {
            // Inventory comments ignore the flag and time variables: here they always last 3
            // seconds and can be dismissed.
            ui->ShowComment(pending, kCommentSeconds, true);
            pending.clear();
        }
    }
}

} // namespace TheGame
