// "data\texts\texts_config.xml": the input is the list of text files. A text table is made as at
// start-up: the files the list names are read from the demo tree (a list without a root names
// none), then the texts the game looks up are asked for, with the ids below a few prefixes.

#include <string>
#include <vector>

#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"
#include "guitools/GUITextTool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::StartGame();
    const char* const config = "data/texts/texts_config.xml";
    FuzzSupport::ReplaceFile(config, data, size);
    FuzzSupport::Run([] {
        GUITools::GUITextTool texts;
        for (const char* id : {"game_title", "game_title/survey", "", "gameplay/ui/items_list"}) {
            texts.GetText(id);
            texts.HasText(id);
        }
        for (const char* prefix : {"credits", "gameplay", ""}) {
            std::vector<std::string> ids;
            texts.GetTextIdsUnder(prefix, ids);
            for (const std::string& id : ids) {
                texts.GetText(std::string(prefix) + "/" + id);
            }
        }
        texts.GetHardLineBreak();
    });
    FuzzSupport::RestoreFile(config);
    return 0;
}
