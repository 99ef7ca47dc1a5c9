#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "game/session/GameVariables.h"

namespace LumoraEngine {
class GUITextLabel;
class GUIWindow;
} // namespace LumoraEngine
namespace GameTools {
class DataKeeper;
}
namespace GUITools {
class GUITextTool;
}
namespace QuestEngine {
class DialogRecord;
}
namespace SceneTools {
class ScenePlayer;
class SceneVariableManager;
} // namespace SceneTools

namespace TheGame {

// A character dialog shown phrase by phrase in the UI scene's dialog area: each phrase fades in,
// waits for a click (not modal) or the script request "_show_next_dialog_phrase", and fades out
// before the next one. The phrases are the texts under "gameplay/dialogs/" + name + "/".
class Dialog {
public:
    enum State : LumoraEngine::i32 { Idle = 0, FadingIn = 1, Shown = 2, FadingOut = 3 };
    static constexpr const char* kTextLayer = "dialog_text_area";
    static constexpr const char* kParentLayer = "dialog_text_parent";
    static constexpr const char* kCurrentPhrase = GameVars::kCurrentDialogPhrase;
    static constexpr const char* kNextPhrase = GameVars::kShowNextDialogPhrase;
    static constexpr const char* kTextRoot = "gameplay/dialogs/";

    // The scene's first "dialog_text_area" layer (a text label) and "dialog_text_parent" layer are
    // required.
    Dialog(GameTools::DataKeeper* keeper, SceneTools::ScenePlayer* uiScene, GUITools::GUITextTool* texts,
           SceneTools::SceneVariableManager* variables);
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    virtual ~Dialog();

    // Replaces a running dialog; a dialog without phrases is fatal.
    void StartDialog(const std::string& name, bool modal);
    // The shown phrase fades out and the dialog ends.
    void StopDialog();
    void Update(bool paused);

    bool IsRunning() const { return m_running; }
    bool IsStopping() const { return m_stopping; }
    bool IsModal() const { return m_modal; }
    const std::string& GetName() const { return m_name; }
    LumoraEngine::i32 GetState() const { return m_state; }
    LumoraEngine::i32 GetPhraseIndex() const { return m_phrase; }
    LumoraEngine::f32 GetAlpha() const { return m_alpha; }
    const std::vector<std::string>& GetPhraseIds() const { return m_phraseIds; }
    LumoraEngine::GUITextLabel* GetLabel() const { return m_label; }
    LumoraEngine::GUIWindow* GetTextWindow() const { return m_textWindow; }

    // A running dialog that is not stopping is saved active; anything else as the inactive record.
    void SaveToRecord(QuestEngine::DialogRecord& record) const;
    // Resumes an active record at its phrase (phrase 0 when the saved index is outside the phrases).
    // A saved dialog whose texts are gone is logged and leaves the dialog idle.
    void RestoreFromRecord(const QuestEngine::DialogRecord& record);

private:
    // The running dialog's name, flags and phrase ids, at its first phrase fading in.
    void Begin(const std::string& name, bool modal);
    void End();
    void ShowPhrase();
    bool AdvanceRequested() const;

    GameTools::DataKeeper* m_keeper = nullptr;
    GUITools::GUITextTool* m_texts = nullptr;
    SceneTools::SceneVariableManager* m_variables = nullptr;
    SceneTools::ScenePlayer* m_scene = nullptr;
    LumoraEngine::i32 m_state = Idle;
    LumoraEngine::i32 m_phrase = 0;
    bool m_modal = false;
    std::string* m_currentPhrase = nullptr;
    std::string* m_nextPhrase = nullptr;
    std::string m_name;
    std::string m_prefix;
    LumoraEngine::f32 m_alpha = 0.0f;
    bool m_running = false;
    bool m_stopping = false;
    std::vector<std::string> m_phraseIds;
    LumoraEngine::GUITextLabel* m_label = nullptr;
    LumoraEngine::GUIWindow* m_textWindow = nullptr;
};

} // namespace TheGame
