// "data\cursors\cursors.xml": the input is the cursor list. A game cursor is made over it with the
// game's pictures (an unreadable list is fatal), every described cursor gets its window, each is
// selected in turn (and a name the list lacks) and the cursor follows the pointer for a few frames,
// drawn, in both forms.

#include <memory>
#include <string>

#include "engine/core/Config.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"
#include "game/app/Game.h"
#include "game/session/GUIGameCursor.h"
#include "game/session/GUIGameUI.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"

namespace {

// Cursors selected at most.
constexpr int kMaxSelected = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TheGame::Game& game = FuzzSupport::StartGame();
    FuzzSupport::ReplaceFile(TheGame::GUIGameCursor::CursorsFile, data, size);
    FuzzSupport::Run([&] {
        auto cursor = std::make_unique<TheGame::GUIGameCursor>(game.GetGameData(), game.GetGUI()->GetCursorWindow());
        cursor->CreateCursorWindows();
        cursor->SetVisible(true);
        GameTools::XMLNode<char>* parsed = nullptr;
        GameTools::XMLParser().ParseString(std::string(reinterpret_cast<const char*>(data), size), parsed);
        std::unique_ptr<GameTools::XMLNode<char>> root(parsed);
        int selected = 0;
        for (int i = 0; root != nullptr && i < root->GetChildCount() && selected < kMaxSelected; ++i) {
            const std::string& name = root->GetChild(i)->GetName();
            if (!name.empty()) {
                cursor->SetCursor(name);
                cursor->Update();
                ++selected;
            }
        }
        cursor->SetCursor("not_a_cursor");
        for (const char* custom : {"0", "1"}) {
            LumoraEngine::Config::Instance()->SetValueText("ui_custom_cursors", custom);
            FuzzSupport::GameFrame(nullptr, true);
            cursor->Update();
        }
    });
    FuzzSupport::RestoreFile(TheGame::GUIGameCursor::CursorsFile);
    return 0;
}
