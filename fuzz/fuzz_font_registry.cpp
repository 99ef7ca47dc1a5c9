// Font registry: the input is cut at its first zero byte into "data\fonts\fonts.xml" (the list of
// fonts: name, folder, colour) and the demo font's "data\fonts\demo\font.xml" (size, virtual size,
// space, shift ratio, line spacing). A font registry over a font manager of its own loads the list
// from the demo tree, and a label of every registered font lays out and prepares a text (wrapped,
// auto-fitted, aligned).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUITextLabelGroupManager.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "guitools/GUIFontTool.h"

using namespace LumoraEngine;

namespace {

// Fonts shown at most.
constexpr int kMaxFonts = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::StartGame();
    const char* const list = "data/fonts/fonts.xml";
    const char* const font = "data/fonts/demo/font.xml";
    const FuzzSupport::Halves input = FuzzSupport::CutAtZero(data, size);
    FuzzSupport::ReplaceFile(list, input.first, input.firstSize);
    FuzzSupport::ReplaceFile(font, input.second, input.secondSize);
    FuzzSupport::Run([&] {
        Camera* camera = GUIManager::Instance()->GetCamera();
        GUIFontManager fonts(camera);
        GUITextLabelGroupManager groups;
        {
            GUITools::GUIFontTool registry(&fonts);
            GameTools::XMLNode<char>* parsed = nullptr;
            GameTools::XMLParser().ParseString(std::string(reinterpret_cast<const char*>(input.first), input.firstSize), parsed);
            const std::unique_ptr<GameTools::XMLNode<char>> root(parsed);
            std::vector<std::unique_ptr<GUITextLabel>> labels;
            for (int i = 0; root != nullptr && i < root->GetChildCount() && static_cast<int>(labels.size()) < kMaxFonts;
                 ++i) {
                std::string name;
                if (!root->GetChild(i)->GetAttribute("name", name) || fonts.GetFont(name) == nullptr) {
                    continue;
                }
                labels.push_back(std::make_unique<GUITextLabel>(&fonts, &groups, camera, Vector2(10.0f, 10.0f),
                                                                Vector2(200.0f, 60.0f), nullptr, nullptr, nullptr));
                GUITextLabel& label = *labels.back();
                label.SetFont(name);
                label.SetWordWrap(labels.size() % 2 == 0);
                label.SetAutoFit(labels.size() % 3 == 0);
                label.SetAlignment(GUITextLabel::AlignCenter | GUITextLabel::AlignVCenter);
                label.SetText(L"Larkmoor \u00e9t\u00e9 AV kerning, a longer line to wrap\nand a second one");
                label.PrepareText();
                label.GetLineCount();
                label.PrepareRender();
            }
        }
    });
    FuzzSupport::RestoreFile(list);
    FuzzSupport::RestoreFile(font);
    return 0;
}
