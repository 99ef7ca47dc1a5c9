// Text-label markup: the input is a label's text (UTF-8), runs of "{rule font(...) scale(...)
// color(...) id(...)}{text}" among plain pieces. Three labels of the game's GUI show it in the demo
// fonts (plain; wrapped and aligned; auto-fitted at a fixed character height); the runs are
// restyled by a few ids, characters faded, the text measured, and two frames are drawn.

#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::StartGame();
    const std::wstring text = StringToWide(std::string(reinterpret_cast<const char*>(data), size));
    GUIManager* gui = GUIManager::Instance();
    GUITextLabel* labels[3] = {};
    FuzzSupport::Run([&] {
        for (int i = 0; i < 3; ++i) {
            labels[i] = gui->CreateTextLabel(Vector2(20.0f, 100.0f + 150.0f * static_cast<f32>(i)),
                                             Vector2(400.0f, 120.0f), nullptr, nullptr, nullptr);
            GUITextLabel& label = *labels[i];
            label.SetFont(i == 1 ? "menu" : "demo");
            label.SetWordWrap(i == 1);
            label.SetAutoFit(i == 2);
            if (i == 1) {
                label.SetAlignment(GUITextLabel::AlignCenter | GUITextLabel::AlignVCenter);
            }
            if (i == 2) {
                label.SetFontSize(18.0f);
            }
            label.SetText(text);
        }
        FuzzSupport::GameFrame(nullptr, true);
        for (GUITextLabel* label : labels) {
            for (const char* id : {"", "a", "name", "1"}) {
                if (label->FindStyle(id) != nullptr) {
                    label->SetStyleColor(id, Color(1.0f, 0.0f, 0.0f, 0.5f));
                    label->SetStyleScale(id, 1.5f);
                    label->SetStyleFont(id, "console");
                }
            }
            label->SetCharacterAlpha(0, 0.5f);
            label->SetCharacterAlpha(3, 0.0f);
            label->MeasureText(text);
            label->GetLineCount();
        }
        FuzzSupport::GameFrame(nullptr, true);
    });
    for (GUITextLabel* label : labels) {
        if (label != nullptr) {
            gui->DestroyTextLabel(label);
        }
    }
    return 0;
}
