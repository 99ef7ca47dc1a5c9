/*
 * Builds one Subscreen per element of the location's subscreens tree and tracks the topmost open
 * one as current. OpenSubscreen and Close change current and call the scene's ON_OPEN or ON_CLOSE
 * script. Update fades every subscreen, closes any whose veil or close button was clicked while
 * the game is not paused, and applies the close-enabled switch to the current one. SaveState and
 * LoadState keep the names of the current subscreen and its parent.
 */
#include "quest/SubscreenManager.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIWindow.h"
#include "quest/LogicFrameState.h"
#include "quest/Subscreen.h"
#include "quest/SubscreenManagerState.h"
#include "scene/ScenePlayer.h"

namespace QuestEngine {

using namespace LumoraEngine;

namespace {

constexpr const char* kOnOpen = "ON_OPEN";
constexpr const char* kOnClose = "ON_CLOSE";

void CallIfDefined(SceneTools::ScenePlayer* player, const std::string& function)
{
    if (player->HasScriptFunction(function)) {
        player->CallScriptFunction(function);
    }
}

} // namespace

SubscreenManager::SubscreenManager(const std::string& sceneRoot, const GameTools::XMLNode<char>* subscreens,
                                   SceneTools::ScenePlayersGroup* group, GUIWindow* parentWindow,
                                   SceneTools::SceneEffectsFactoryBase* effectsFactory)
{
    if (subscreens != nullptr) {
        CreateSubscreens(sceneRoot, *subscreens, nullptr, group, parentWindow, effectsFactory);
    }
}

SubscreenManager::~SubscreenManager() = default;

void SubscreenManager::CreateSubscreens(const std::string& sceneRoot, const GameTools::XMLNode<char>& element,
                                        Subscreen* parent, SceneTools::ScenePlayersGroup* group,
                                        GUIWindow* parentWindow, SceneTools::SceneEffectsFactoryBase* effectsFactory)
{
    // The recursion is depth first, so each child is pushed right after its parent and before the
    // parent's next sibling.
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const GameTools::XMLNode<char>* child = element.GetChild(i);
        std::string folder;
        std::string file;
        child->GetAttribute("scene_folder", folder);
        child->GetAttribute("scene_file", file);
        // Each new subscreen is layered above the previous one's whole span plus the gap. If the
        // previous root is at 500 and spans 30 layers, the next one starts at 540.
        i32 layer = kFirstLayer;
        if (!m_subscreens.empty()) {
            const Subscreen& previous = *m_subscreens.back();
            layer = previous.GetScenePlayer()->GetWindow()->GetLayer() + previous.GetLayerSpan() + kLayerGap;
        }
        // The element's name becomes the subscreen's name. With duplicate names, FindSubscreen
        // returns the first.
        m_subscreens.push_back(std::make_unique<Subscreen>(child->GetName(), sceneRoot + folder + "\\" + file, group,
                                                           parent, parentWindow, layer, effectsFactory));
        CreateSubscreens(sceneRoot, *child, m_subscreens.back().get(), group, parentWindow, effectsFactory);
    }
}

bool SubscreenManager::LoadNext()
{
    if (static_cast<size_t>(m_loadIndex) >= m_subscreens.size()) {
        return true;
    }
    // Load always answers true, so one call finishes one subscreen.
    m_subscreens[m_loadIndex]->Load();
    ++m_loadIndex;
    return static_cast<size_t>(m_loadIndex) >= m_subscreens.size();
}

void SubscreenManager::Update(const LogicFrameState& frame)
{
    for (const auto& subscreen : m_subscreens) {
        subscreen->UpdateFade();
        // Close does nothing for a subscreen that is already closed, so a click on one that is
        // fading out changes nothing.
        if (!frame.paused && subscreen->IsCloseRequested()) {
            Close(subscreen.get());
        }
    }
    if (m_current != nullptr) {
        // The switch is reapplied every frame. It overrides the controls that a child's
        // SetOpen(false) re-enabled on its parent.
        m_current->SetActive(m_closeEnabled);
    }
}

void SubscreenManager::OpenSubscreen(const std::string& name, bool reloadScripts)
{
    Subscreen* subscreen = FindSubscreen(name);
    if (subscreen == nullptr) {
        LogFatalText(L"Cannot open subscreen '" + StringToWide(name) + L"'. Subscreen does not exist in levels.xml!");
    }
    // Current becomes the named subscreen even when it was open already, and ON_OPEN runs on every
    // open.
    m_current = subscreen;
    if (reloadScripts) {
        subscreen->GetScenePlayer()->ReloadScripts();
    }
    subscreen->SetOpen(true);
    CallIfDefined(subscreen->GetScenePlayer(), kOnOpen);
}

void SubscreenManager::CloseSubscreen(const std::string& name)
{
    Subscreen* subscreen = FindSubscreen(name);
    if (subscreen == nullptr) {
        LogFatalText(L"CloseSubscreen: Cannot find subscreen '" + StringToWide(name) + L"'!");
    }
    Close(subscreen);
}

void SubscreenManager::Close(Subscreen* subscreen)
{
    if (subscreen == nullptr || !subscreen->IsOpened()) {
        return;
    }
    subscreen->SetOpen(false);
    // ON_CLOSE runs after the flag is cleared and the parent is re-enabled, so the script sees the
    // parent active again.
    CallIfDefined(subscreen->GetScenePlayer(), kOnClose);
    if (subscreen == m_current) {
        // Closing a subscreen that is not current leaves current unchanged.
        m_current = subscreen->GetParent();
    }
}

void SubscreenManager::CloseCurrent()
{
    Close(m_current);
}

void SubscreenManager::CloseAll()
{
    // Each pass either closes the current one or steps to its parent, so the loop ends within the
    // chain's length even when a script closed a parent before its child.
    while (m_current != nullptr) {
        if (m_current->IsOpened()) {
            Close(m_current);
        } else {
            m_current = m_current->GetParent();
        }
    }
}

void SubscreenManager::CallScriptFunction(const std::string& function)
{
    for (const auto& subscreen : m_subscreens) {
        CallIfDefined(subscreen->GetScenePlayer(), function);
    }
}

Subscreen* SubscreenManager::GetSubscreen(size_t index) const
{
    // An index out of range gives null.
    return index < m_subscreens.size() ? m_subscreens[index].get() : nullptr;
}

Subscreen* SubscreenManager::FindSubscreen(const std::string& name) const
{
    for (const auto& subscreen : m_subscreens) {
        if (subscreen->GetName() == name) {
            return subscreen.get();
        }
    }
    return nullptr;
}

std::string SubscreenManager::GetSubscreenNameOfPlayer(const SceneTools::ScenePlayer* player) const
{
    for (const auto& subscreen : m_subscreens) {
        if (subscreen->GetScenePlayer() == player) {
            return subscreen->GetName();
        }
    }
    // The name is empty when the player belongs to no subscreen.
    return "";
}

void SubscreenManager::SaveState(SubscreenManagerState& state) const
{
    // A current subscreen that is no longer open is saved as none.
    if (m_current != nullptr && m_current->IsOpened()) {
        state.currentName = m_current->GetName();
        state.parentName = m_current->GetParent() != nullptr ? m_current->GetParent()->GetName() : "";
    } else {
        state.currentName.clear();
        state.parentName.clear();
    }
}

void SubscreenManager::LoadState(const SubscreenManagerState& state)
{
    if (!state.currentName.empty()) {
        Subscreen* current = FindSubscreen(state.currentName);
        if (current == nullptr) {
            LogFatalText(L"SubscreenManager::LoadState: Current scene does not contain subscreen '" +
                         StringToWide(state.currentName) + L"'!");
        }
        m_current = current;
        // Only SetOpen is used here, so the parent is disabled as on a normal open but ON_OPEN is
        // not called.
        current->SetOpen(true);
    }
    if (!state.parentName.empty()) {
        Subscreen* parent = FindSubscreen(state.parentName);
        if (parent == nullptr) {
            LogFatalText(L"SubscreenManager::LoadState: Current scene does not contain subscreen (parent) '" +
                         StringToWide(state.parentName) + L"'!");
        }
        // The parent is opened after its child. Its SetOpen touches only its own parent, so the
        // child's covering of it stays in place.
        parent->SetOpen(true);
    }
}

} // namespace QuestEngine
