#include "demo/DemoGUI.h"

#include "demo/DemoData.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/ShaderDescriptor.h"

using namespace LumoraEngine;

namespace Demo {

DemoGUI::DemoGUI()
{
    GUIManager* gui = GUIManager::Instance();
    gui->SetResolution(kWidth, kHeight);

    ShaderDescriptor panelMaterial;
    panelMaterial.AddTexture(kGuiPanelTexture, false, true);
    m_panel = gui->CreateWindow(Vector2(kPanelX, kPanelY), Vector2(kPanelW, kPanelH), nullptr, &panelMaterial,
                                gui->GetMiddleLayerWindow());

    ShaderDescriptor buttonMaterial;
    buttonMaterial.AddNumberedFrames(kGuiButtonFrames, 3, 0.0f, false, true);
    m_button = gui->CreateButton(Vector2(kButtonX, kButtonY), Vector2(kButtonW, kButtonH), nullptr, &buttonMaterial,
                                 m_panel);
}

DemoGUI::~DemoGUI()
{
    if (GUIManager* gui = GUIManager::Instance()) {
        gui->DestroyButton(m_button);
        gui->DestroyWindow(m_panel);
    }
}

} // namespace Demo
