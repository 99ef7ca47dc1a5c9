/*
 * Builds a drop zone from a scene layer's list of accepted items and decides whether a dragged
 * picture lands on it. The hit test first drops pictures whose box misses the layer's window
 * rectangle. It then walks probe points on square rings near the picture's corner and asks the
 * scene player which layer is topmost at each one.
 */
#include "quest/DropZone.h"

#include <algorithm>

#include "engine/core/BoundingBox.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Model.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"

namespace QuestEngine {

using namespace LumoraEngine;

DropZone::DropZone(SceneTools::SceneLayer* layer)
    : m_layer(layer), m_layerName(layer->GetName()), m_layerPath(layer->GetFullPath())
{
    const GameTools::XMLNode<char>* element = layer->GetElement();
    std::string value;
    // A layer with no element is treated the same as an element without the attribute.
    if (element == nullptr || !element->GetAttribute("accepts_items", value)) {
        LogFatalText(L"Drop zone xml has no 'accept_items' attribute" + StringToWide(m_layerPath));
    }
    m_items = ParseItemNames(value);
}

DropZone::~DropZone() = default;

std::vector<std::string> DropZone::ParseItemNames(const std::string& value)
{
    std::string text = value;
    // Characters that KeepPrintable drops are removed before splitting, so they never end up
    // inside a name.
    KeepPrintable(text);
    std::vector<std::string> names;
    Split(text, '|', names);
    // A value without a name ("|", "") gives no accepted item rather than an empty one.
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    return names;
}

bool DropZone::AcceptsItem(const std::string& item) const
{
    // Exact, case-sensitive comparison against the parsed names.
    return std::find(m_items.begin(), m_items.end(), item) != m_items.end();
}

bool DropZone::IsProbeHit(const Vector2& point, const SceneTools::ScenePlayer* player) const
{
    const GameTools::Sprite2D* sprite = m_layer->GetSprite();
    // A point counts only when the layer's own sprite reports a hit there and the player finds
    // this layer topmost at that point.
    return sprite != nullptr && sprite->HitTest(point) && player->HitTestTopmost(point) == m_layer;
}

bool DropZone::HitTest(const GameTools::Sprite2D* picture, const SceneTools::ScenePlayer* player) const
{
    // A missing picture or player, a disabled layer or a layer without a window never takes a
    // drop.
    if (picture == nullptr || player == nullptr || !m_layer->IsEnabled()) {
        return false;
    }
    const GUIWindow* zoneWindow = m_layer->GetWindow();
    if (zoneWindow == nullptr) {
        return false;
    }
    const Vector2 zoneMin = zoneWindow->GetAbsolutePosition();
    const Rect zone(zoneMin, zoneMin + zoneWindow->GetSize());

    // The dragged picture's box in GUI space: its model's world box, else its window's rectangle.
    Vector2 pictureMin = picture->GetAbsolutePosition();
    Vector2 pictureMax = pictureMin + picture->GetSize();
    // When the picture's window has a model, the x and y of the model's world box replace the
    // window rectangle.
    if (const GUIWindow* window = picture->GetWindow(); window != nullptr && window->GetModel() != nullptr) {
        const BoundingBox& box = window->GetModel()->GetBoundingBox();
        pictureMin = Vector2(box.GetWorldMin().x, box.GetWorldMin().y);
        pictureMax = Vector2(box.GetWorldMax().x, box.GetWorldMax().y);
    }
    if (!zone.Overlaps(Rect(pictureMin, pictureMax))) {
        return false;
    }

    // For example, a picture whose minimum corner is at (100, 200) is probed around (164, 264).
    const Vector2 centre = pictureMin + Vector2(kProbeOffset, kProbeOffset);
    const Vector2 directions[4] = {Vector2(1, 0), Vector2(0, -1), Vector2(-1, 0), Vector2(0, 1)};
    // Ring r has a half size of 8(r+1) and starts at its corner (-half, +half). It moves one unit
    // per step through the four directions and tests every eighth step. Ring 0 therefore tests 8
    // points (corners and midpoints) and ring 7 tests 64, with 288 in all. The loop returns at the
    // first hit.
    for (int ring = 0; ring < kRings; ++ring) {
        const f32 half = static_cast<f32>(kRingStep * (ring + 1));
        Vector2 point = centre + Vector2(-half, half);
        const int side = static_cast<int>(2 * half);
        for (const Vector2& direction : directions) {
            for (int step = 0; step < side; ++step) {
                if (step % kRingStep == 0 && IsProbeHit(point, player)) {
                    return true;
                }
                point = point + direction;
            }
        }
    }
    return false;
}

} // namespace QuestEngine
