/*
 * Resolves a menu scene's layers by path into a sprite, a window or a typed GUI control, and
 * reports every failed look-up through LogFatalText with the path in the message. FindLayerOrDie
 * does the search. FindLayerControl takes the found layer's window. The templated FindLayerOf
 * narrows that window with dynamic_cast, so each typed finder can fail either on a missing layer
 * or on the wrong kind of control.
 */
#include "game/session/SceneLayerLookup.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIScrollArea.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUITextLabel.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"

using namespace LumoraEngine;

namespace TheGame {

namespace {

// A null scene goes down the same path as a missing layer, so the message still names the path
// that was asked for.
SceneTools::SceneLayer* FindLayerOrDie(const SceneTools::ScenePlayer* scene, const std::string& path)
{
    SceneTools::SceneLayer* layer = scene != nullptr ? scene->FindLayer(path) : nullptr;
    if (layer == nullptr) {
        LogFatalText(L"GUI: Cannot find layer '" + StringToWide(path) + L"'!");
    }
    return layer;
}

template <class T>
T* FindLayerOf(const SceneTools::ScenePlayer* scene, const std::string& path, const wchar_t* kind)
{
    // If the layer has no window, FindLayerControl returns null; dynamic_cast of null stays null,
    // so that case also ends in the "is not <kind>" message.
    T* control = dynamic_cast<T*>(FindLayerControl(scene, path));
    if (control == nullptr) {
        LogFatalText(L"GUI: Layer '" + StringToWide(path) + L"' is not " + kind + L"!");
    }
    return control;
}

} // namespace

// No kind check is made here: whatever sprite the layer holds is returned as it is.
GameTools::Sprite2D* FindLayerSprite(const SceneTools::ScenePlayer* scene, const std::string& path)
{
    return FindLayerOrDie(scene, path)->GetSprite();
}

GUIWindow* FindLayerControl(const SceneTools::ScenePlayer* scene, const std::string& path)
{
    return FindLayerOrDie(scene, path)->GetWindow();
}

GUIButton* FindLayerButton(const SceneTools::ScenePlayer* scene, const std::string& path)
{
    return FindLayerOf<GUIButton>(scene, path, L"a button");
}

GUICheckBox* FindLayerCheckBox(const SceneTools::ScenePlayer* scene, const std::string& path)
{
    return FindLayerOf<GUICheckBox>(scene, path, L"a check box");
}

GUISlider* FindLayerSlider(const SceneTools::ScenePlayer* scene, const std::string& path)
{
    return FindLayerOf<GUISlider>(scene, path, L"a slider");
}

GUIEditBox* FindLayerEditBox(const SceneTools::ScenePlayer* scene, const std::string& path)
{
    return FindLayerOf<GUIEditBox>(scene, path, L"an edit box");
}

GUITextLabel* FindLayerLabel(const SceneTools::ScenePlayer* scene, const std::string& path)
{
    return FindLayerOf<GUITextLabel>(scene, path, L"a text label");
}

GUIScrollArea* FindLayerScrollArea(const SceneTools::ScenePlayer* scene, const std::string& path)
{
    return FindLayerOf<GUIScrollArea>(scene, path, L"a scroll area");
}

} // namespace TheGame
