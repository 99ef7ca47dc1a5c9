/*
 * Destroys HUD windows and labels through the GUI manager, only while a manager instance exists,
 * so the owning unique_ptr types can be released at any time; also builds owned child windows at a
 * given layer.
 */
#include "game/play/hud/UIWindows.h"

#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"

namespace TheGame {

using namespace LumoraEngine;

void GUIWindowDestroyer::operator()(GUIWindow* window) const
{
    if (GUIManager* gui = GUIManager::Instance()) {
        gui->DestroyWindow(window);
    }
}

void GUITextLabelDestroyer::operator()(GUITextLabel* label) const
{
    if (GUIManager* gui = GUIManager::Instance()) {
        gui->DestroyTextLabel(label);
    }
}

OwnedGUIWindow MakeChildWindow(GUIWindow* parent, int layer)
{
    OwnedGUIWindow window(GUIManager::Instance()->CreateChildWindow(parent));
    window->SetLayer(layer);
    return window;
}

} // namespace TheGame
