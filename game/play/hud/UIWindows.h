#pragma once

#include <memory>

namespace LumoraEngine {
class GUIWindow;
class GUITextLabel;
} // namespace LumoraEngine

namespace TheGame {

// Windows the HUD widgets create and own: destroyed through the GUI manager while it still exists
// (a widget may outlive it at shutdown), also when a constructor stops half-way.
struct GUIWindowDestroyer {
    void operator()(LumoraEngine::GUIWindow* window) const;
};
struct GUITextLabelDestroyer {
    void operator()(LumoraEngine::GUITextLabel* label) const;
};
using OwnedGUIWindow = std::unique_ptr<LumoraEngine::GUIWindow, GUIWindowDestroyer>;
using OwnedGUITextLabel = std::unique_ptr<LumoraEngine::GUITextLabel, GUITextLabelDestroyer>;

// An empty child window of the parent (the GUI root for null) at the GUI layer, owned.
OwnedGUIWindow MakeChildWindow(LumoraEngine::GUIWindow* parent, int layer);

} // namespace TheGame
