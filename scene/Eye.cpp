/*
 * Draws an eye layer's image in an effect window of its own, which follows the mouse cursor on a
 * circle around the window's starting position. The window is created lazily in Init while the
 * layer is shown. It is destroyed in Release when the layer is hidden or the eye is destroyed, and
 * m_ready marks whether it exists.
 */
#include "scene/Eye.h"

#include <cmath>
#include <memory>

#include "engine/core/MessageManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Image.h"
#include "gametools/xml/XMLNode.h"
#include "scene/SceneEffectTexture.h"
#include "scene/SceneLayer.h"

using namespace LumoraEngine;

namespace SceneTools {

Eye::Eye(SceneLayer* layer, GameTools::DataKeeper* dataKeeper)
    : m_layerWindow(layer != nullptr ? layer->GetWindow() : nullptr),
      m_dataKeeper(dataKeeper)
{
    GameTools::XMLNode<char>* element = layer != nullptr ? layer->GetElement() : nullptr;
    if (element != nullptr) {
        element->GetAttribute("image", m_imageName);
        element->GetAttribute("radius", m_radius);
    }
    if (m_imageName.empty()) {
        LogFatalText(L"Eye images incorrect!");
    }
}

Eye::~Eye() { Release(); }

void Eye::Init()
{
    if (m_ready) {
        return;
    }
    auto image = std::make_unique<Image>();
    if (!image->Load(m_imageName, true) || image->IsEmpty()) {
        LogFatalText(L"Eye image not found!");
    }
    m_imageWidth = image->GetWidth();
    m_imageHeight = image->GetHeight();
    m_window = CreateEffectWindow(m_layerWindow,
                                  Vector2(static_cast<f32>(m_imageWidth), static_cast<f32>(m_imageHeight)));
    SetEffectTexture(m_window, m_imageName, image.release());
    if (m_window != nullptr) {
        // The position taken right after creation is the centre the image circles around.
        m_basePosition = m_window->GetAbsolutePosition();
    }
    m_ready = true;
}

void Eye::Release()
{
    if (!m_ready) {
        return;
    }
    DestroyEffectWindow(m_window);
    m_ready = false;
}

void Eye::Update(bool)
{
    if (IsEffectLayerHidden(m_layerWindow)) {
        Release();
        return;
    }
    Init();
    GUIManager* gui = GUIManager::Instance();
    if (m_window == nullptr || gui == nullptr) {
        return;
    }
    Vector2 d = gui->GetCursorPosition(0) - m_basePosition;
    const f32 length = d.Length();
    // A cursor on the centre gives angle 0 instead of dividing by a zero length.
    const f32 angle = length < 0.0001f ? 0.0f : std::atan2(d.y / length, d.x / length);
    // The image is centred on the point of the circle. With radius 10 and a 20x20 image, a cursor
    // straight to the right gives offset (10 - 10, 0 - 10) = (0, -10).
    const Vector2 offset(std::cos(angle) * m_radius - static_cast<f32>(m_imageWidth) * 0.5f,
                         std::sin(angle) * m_radius - static_cast<f32>(m_imageHeight) * 0.5f);
    m_window->SetPosition(offset);
}

} // namespace SceneTools
