/*
 * Builds the demo GUI through the GUIManager singleton: a panel window in the middle layer, a
 * button parented to the panel, and a centred text label parented to the button. The label's text
 * comes either from a text tool owned here or from one the caller passes in. Both constructors
 * only choose that text source and then share Build. The destructor gives the widgets back child
 * first and drops the owned tools, and CreateDemoConsole makes the engine's console and enables
 * it.
 */
#include "demo/DemoGUI.h"

#include "demo/DemoData.h"
#include "engine/engine/Console.h"
#include "engine/engine/Engine.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "guitools/GUIFontTool.h"
#include "guitools/GUITextTool.h"

using namespace LumoraEngine;

namespace Demo {

DemoGUI::DemoGUI()
{
    m_texts = std::make_unique<GUITools::GUITextTool>();
    m_fonts = std::make_unique<GUITools::GUIFontTool>();
    // m_textsUsed is the one pointer Build reads, whether the tool is owned here or the caller's,
    // so it must be set before Build runs.
    m_textsUsed = m_texts.get();
    Build();
}

DemoGUI::DemoGUI(const GUITools::GUITextTool& texts) : m_textsUsed(&texts)
{
    Build();
}

void DemoGUI::Build()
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

    // The label sits at (0, 0) with the button's own size, so the centring flags centre the text
    // on the button itself.
    m_label = gui->CreateTextLabel(Vector2(0.0f, 0.0f), Vector2(kButtonW, kButtonH), nullptr, nullptr, m_button);
    m_label->SetFont("demo");
    m_label->SetAlignment(GUITextLabel::AlignCenter | GUITextLabel::AlignVCenter);
    m_label->SetText(m_textsUsed->GetText(kButtonTextId));
}

DemoGUI::~DemoGUI()
{
    if (GUIManager* gui = GUIManager::Instance()) {
        // The label goes before the fonts it is set in, and the button goes before its parent
        // panel.
        gui->DestroyTextLabel(m_label);
        m_fonts.reset();
        gui->DestroyButton(m_button);
        gui->DestroyWindow(m_panel);
    }
    m_texts.reset();
}

Console* CreateDemoConsole(Engine& engine)
{
    Console* console = engine.CreateConsole(engine.GetTitle(), kConsoleMaterial, "console", L']', L'^', "~", 0.95f,
                                            308.0f, 1000.0f);
    console->SetEnabled(true);
    return console;
}

} // namespace Demo
