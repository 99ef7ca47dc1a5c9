/*
 * Runs the diary's scene player in a child window of its own and links it to the game through two
 * scene variables. Each update rewrites the state string and reads the close-request string. Open
 * and Close flip the open flag, play the matching sound and call the scene's script hook when it
 * has one. SaveState and LoadState keep the scene snapshot and the open flag in the profile.
 */
#include "quest/Diary.h"

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "gametools/GameSoundManager.h"
#include "quest/ProfileHOG.h"
#include "quest/QuestVariables.h"
#include "quest/ScriptHooks.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

namespace QuestEngine {

using namespace LumoraEngine;

Diary::Diary(const DiaryDescription& description, void* layerArgument, GameTools::DataKeeper* keeper,
             GameTools::GameSoundManager* sounds, SceneTools::SceneVariableManager* variables, GUIWindow* parent)
    : m_name(description.name), m_sceneFile(description.sceneFile), m_openSound(description.openSound),
      m_closeSound(description.closeSound), m_keeper(keeper), m_sounds(sounds), m_variables(variables)
{
    // The root window is created first because the player is built into it; the destructor removes
    // them in reverse order.
    m_root = GUIManager::Instance()->CreateChildWindow(parent);
    m_player = std::make_unique<SceneTools::ScenePlayer>(m_sceneFile, keeper, m_root, layerArgument, sounds, variables,
                                                         nullptr, nullptr, false, false);
    m_player->Start();
    // The variable pointers are kept for the diary's whole life and written through directly. The
    // state reads "closed" until the first update.
    m_state = variables->GetOrCreateVariable(QuestVars::kDiaryStatePrefix + m_name);
    *m_state = "closed";
    m_closeRequest = variables->GetOrCreateVariable(QuestVars::kDiaryClosePrefix + m_name);
    // Whether the scene defines each hook is checked once here, so Open and Close only call
    // functions that exist.
    m_hasOnOpen = m_player->HasScriptFunction("ON_OPEN");
    m_hasOnClose = m_player->HasScriptFunction("ON_CLOSE");
}

Diary::~Diary()
{
    // The player goes before the window it was built in. The window is destroyed only when a GUI
    // manager instance is present.
    m_player.reset();
    if (GUIManager::Instance() != nullptr) {
        GUIManager::Instance()->DestroyWindow(m_root);
    }
}

void Diary::Update(bool paused)
{
    // While paused the scene and its window stop taking input, but the state and close variables
    // are still refreshed below.
    m_player->SetPaused(paused);
    m_root->SetEnabled(!paused);
    m_player->Update();
    // A click reaches the script only while the diary is open and the scene takes input; the hook
    // name comes from the full path of the layer under the cursor.
    if (m_open && m_player->IsInputEnabled()) {
        const Controls* controls = Controls::Instance();
        if (controls != nullptr && controls->IsKeyPressed("MOUSE1")) {
            if (const SceneTools::SceneLayer* layer = m_player->GetLayerUnderCursor()) {
                CallScriptHook(*m_player, ClickHookName(layer->GetFullPath()));
            }
        }
    }
    *m_state = m_open ? "opened" : "closed";
    // Any non-empty value written since the last update counts as one request, and clearing it
    // makes each request seen only once.
    m_closeRequested = !m_closeRequest->empty();
    m_closeRequest->clear();
}

void Diary::Open()
{
    if (m_open) {
        return;
    }
    m_open = true;
    PlaySound(m_openSound);
    if (m_hasOnOpen) {
        m_player->CallScriptFunction("ON_OPEN");
    }
}

void Diary::Close()
{
    if (!m_open) {
        return;
    }
    m_open = false;
    PlaySound(m_closeSound);
    if (m_hasOnClose) {
        m_player->CallScriptFunction("ON_CLOSE");
    }
}

std::string Diary::GetCursorName() const { return m_player->GetCursorName(); }

bool Diary::IsLayerUnderCursor() const { return m_player->GetLayerUnderCursor() != nullptr; }

void Diary::SaveState(ProfileHOG& profile)
{
    profile.SaveSceneState(m_player.get(), StringToWide(m_name));
    // Stored as "1" or empty; LoadState reads any non-empty value as open.
    m_variables->SetVariable(QuestVars::kProfileDiaryStatePrefix + m_name, m_open ? "1" : "");
    m_variables->SetVariable(QuestVars::kDiarySavedPrefix, "1");
}

void Diary::LoadState(ProfileHOG& profile)
{
    // A damaged snapshot is applied nowhere: the scene stays as it is.
    try {
        profile.LoadSceneState(m_player.get(), StringToWide(m_name));
    } catch (const FileError& error) {
        LogErrorText(L"Diary '" + StringToWide(m_name) + L"': " + error.GetMessage());
    }
    // The open flag is restored directly, with no sound and no ON_OPEN call, whether or not the
    // snapshot loaded.
    m_open = !m_variables->GetVariable(QuestVars::kProfileDiaryStatePrefix + m_name).empty();
}

void Diary::PlaySound(const std::string& name)
{
    if (m_sounds != nullptr) {
        m_sounds->PlaySound(name, false, 0.0f);
    }
}

} // namespace QuestEngine
