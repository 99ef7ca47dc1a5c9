/*
 * Loads hint lists from the hints XML files of a hidden-object location's main scene and its
 * subscreens, keyed by scene name in m_hints. On a request, each hint's condition is evaluated
 * against the scene variables. The layer places of matching hints are moved to the layers' current
 * picture centres, and one hint is then picked at random, with wasted hints preferred. The lists
 * own the hints and hand them out as raw pointers.
 */
#include "quest/HiddenObjectsHintManager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Error.h"
#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIWindow.h"
#include "gametools/LogicalExpression.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "quest/LocationInfo.h"
#include "quest/QuestGraph.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneVariableManager.h"

namespace QuestEngine {

using LumoraEngine::Vector2;
using LumoraEngine::u32;
using Node = GameTools::XMLNode<char>;

namespace {

// The centre of a layer's picture; null sprite: none.
bool LayerCentre(const SceneTools::SceneLayer& layer, Vector2& centre)
{
    const GameTools::Sprite2D* sprite = layer.GetSprite();
    if (sprite == nullptr) {
        return false;
    }
    // Absolute position plus half the size: a sprite at (100, 50) of size (40, 20) gives (120,
    // 60).
    centre = sprite->GetAbsolutePosition() + sprite->GetSize() / 2.0f;
    return true;
}

SceneTools::ScenePlayer* SceneOf(const SceneTools::ScenePlayersGroup& scenes, const std::string& name)
{
    SceneTools::ScenePlayer* player = scenes.FindScenePlayer(name);
    if (player == nullptr) {
        QuestFatal("HiddenObjectsHintManager: Cannot find scene '" + name + "'!");
    }
    return player;
}

} // namespace

HiddenObjectsHintManager::HiddenObjectsHintManager(SceneTools::SceneVariableManager* variables,
                                                   const SceneTools::ScenePlayersGroup& scenes,
                                                   const LocationInfo& location)
    : m_variables(variables)
{
    m_mainScene = SceneOf(scenes, location.GetPlace());
    // operator[] creates the scene's list before loading; a subscreen with the place's name would
    // reload into that same list, since LoadHints clears it first.
    LoadHints(location.GetHintsFile(), *m_mainScene, m_hints[location.GetPlace()]);
    for (const auto& subscreen : location.GetSubscreens()) {
        LoadHints(subscreen->GetHintsFile(), *SceneOf(scenes, subscreen->GetName()), m_hints[subscreen->GetName()]);
    }
}

HiddenObjectsHintManager::~HiddenObjectsHintManager() = default;

void HiddenObjectsHintManager::LoadHints(const std::string& path, const SceneTools::ScenePlayer& player, HintList& out)
{
    Node* parsed = nullptr;
    try {
        GameTools::XMLParser().LoadFile(path, parsed);
    } catch (const LumoraEngine::FileError& error) {
        QuestFatal(LumoraEngine::WideToString(error.GetMessage()));
    }
    // The tree is freed on return; the hints copy the strings they need.
    const std::unique_ptr<Node> root(parsed);
    // Cleared even when the file gives no root, so the scene then has an empty list rather than
    // stale hints.
    out.clear();
    if (root == nullptr) {
        return;
    }
    out.reserve(static_cast<size_t>(root->GetChildCount()));
    const std::string where = "Error in hints.xml file '" + path + "': ";
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const Node& element = *root->GetChild(i);
        if (element.GetName().empty()) {
            continue;
        }
        auto hint = std::make_unique<HiddenObjectHint>();
        if (!element.GetAttribute("condition", hint->condition)) {
            QuestFatal(where + "Cannot find condition attribute!");
        }
        // isWasted stays true unless the element says otherwise.
        element.GetAttribute("is_wasted", hint->isWasted);
        for (int k = 0; k < element.GetChildCount(); ++k) {
            const Node& child = *element.GetChild(k);
            if (child.GetName().empty()) {
                continue;
            }
            HintPoint place;
            if (child.GetName() == "layer") {
                child.GetAttribute("name", place.name);
                if (place.name.empty()) {
                    QuestFatal(where + "layer node does not contain attribute with name of layer!");
                }
                const SceneTools::SceneLayer* layer = player.FindLayer(place.name);
                // A layer without a picture has no centre to point at.
                if (layer == nullptr || !LayerCentre(*layer, place.point)) {
                    QuestFatal(where + "Cannot find layer '" + place.name + "'!");
                }
                // The radius is half the window's diagonal plus 10: a 60 by 80 window gives 50 +
                // 10 = 60, and a layer without a window gets 10.
                const Vector2 size = layer->GetWindow() != nullptr ? layer->GetWindow()->GetSize() : Vector2();
                place.radius = std::sqrt(size.x * size.x + size.y * size.y) * 0.5f + 10.0f;
            } else if (child.GetName() == "point") {
                child.GetAttribute("position", place.point);
                // A point place is named by its coordinates, so (12.5, 3) becomes "12.5000
                // 3.0000".
                char name[96];
                std::snprintf(name, sizeof(name), "%.4f %.4f", static_cast<double>(place.point.x),
                              static_cast<double>(place.point.y));
                place.name = name;
            }
            // An explicit radius overrides the computed one for either kind of place.
            child.GetAttribute("radius", place.radius);
            hint->places.push_back(place);
        }
        out.push_back(std::move(hint));
    }
}

void HiddenObjectsHintManager::SelectAvaliableHints(const std::string& scene, std::vector<HiddenObjectHint*>& out)
{
    out.clear();
    const auto list = m_hints.find(scene);
    if (list == m_hints.end()) {
        QuestFatal("HiddenObjectsHintManager::SelectAvaliableHints: Cannot find scene '" + scene + "'!");
    }
    for (const auto& hint : list->second) {
        // The condition is parsed again on every request; without a variable manager, every
        // variable reads as an empty string.
        GameTools::LogicalExpression expression(hint->condition);
        for (u32 i = 0; i < expression.GetVariableCount(); ++i) {
            const std::string& name = expression.GetVariableName(i);
            expression.SetVariableValue(i, m_variables != nullptr ? m_variables->GetVariable(name) : std::string());
        }
        if (!expression.Evaluate()) {
            continue;
        }
        for (HintPoint& place : hint->places) {
            // Layers are looked up in the main scene, whichever scene was asked for, and the new
            // centre is written into the stored hint; a layer that is not found or has no sprite
            // keeps its previous point.
            const SceneTools::SceneLayer* layer = place.name.empty() ? nullptr : m_mainScene->FindLayer(place.name);
            if (layer != nullptr) {
                LayerCentre(*layer, place.point);
            }
        }
        out.push_back(hint.get());
    }
}

const HiddenObjectHint* HiddenObjectsHintManager::GetHint(const std::string& scene)
{
    std::vector<HiddenObjectHint*> hints;
    SelectAvaliableHints(scene, hints);
    if (hints.empty()) {
        return nullptr;
    }
    // Shuffles by swapping each slot i with a random slot in 0..i; the modulo keeps the random
    // index within that range.
    for (u32 i = 1; i < hints.size(); ++i) {
        std::swap(hints[i], hints[LumoraEngine::RandomIndex(i + 1) % (i + 1)]);
    }
    // Returns the first wasted hint in shuffled order, else the shuffled first one, so repeated
    // calls can give different hints.
    for (const HiddenObjectHint* hint : hints) {
        if (hint->isWasted) {
            return hint;
        }
    }
    return hints.front();
}

} // namespace QuestEngine
