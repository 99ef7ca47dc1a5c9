#pragma once

#include <string>
#include <vector>

#include "engine/core/MathTypes.h"

namespace GameTools {
class Sprite2D;
} // namespace GameTools

namespace SceneTools {
class SceneLayer;
class ScenePlayer;
} // namespace SceneTools

namespace QuestEngine {

// A scene layer on which inventory items can be used: its "accepts_items" attribute lists the item
// names ("|" between them), and a dragged item's picture hits it where it lies over a visible pixel
// of the layer's own picture that no other layer covers.
class DropZone {
public:
    // Probe points: eight square rings around the picture's minimum corner + (64, 64).
    static constexpr int kRings = 8;
    static constexpr int kRingStep = 8;
    static constexpr LumoraEngine::f32 kProbeOffset = 64.0f;

    // Reads the names; a layer element without "accepts_items" is fatal.
    explicit DropZone(SceneTools::SceneLayer* layer);
    virtual ~DropZone();

    // Blanks and other non-printing characters removed, then split at "|" (outer "|" ignored, empty
    // pieces dropped).
    static std::vector<std::string> ParseItemNames(const std::string& value);

    bool AcceptsItem(const std::string& item) const;
    bool HitTest(const GameTools::Sprite2D* picture, const SceneTools::ScenePlayer* player) const;

    SceneTools::SceneLayer* GetLayer() const { return m_layer; }
    const std::string& GetLayerName() const { return m_layerName; }
    const std::string& GetLayerPath() const { return m_layerPath; }
    const std::vector<std::string>& GetAcceptedItems() const { return m_items; }

private:
    bool IsProbeHit(const LumoraEngine::Vector2& point, const SceneTools::ScenePlayer* player) const;

    SceneTools::SceneLayer* m_layer = nullptr;
    std::string m_layerName;
    std::string m_layerPath;
    std::vector<std::string> m_items;
    bool m_flag = false; // kept with the zone; nothing reads it
};

} // namespace QuestEngine
