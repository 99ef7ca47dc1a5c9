// Text table: the input is "data\texts\texts.xml"; the tool loads it and answers lookups.

#include <vector>

#include "engine/files/FileManager.h"
#include "fuzz/FuzzSupport.h"
#include "guitools/GUITextTool.h"

// Writes the input as data/texts/texts.xml, builds a text tool, and asks it for one text id and
// for the ids under credits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    // The file manager is made on the first input only and reused afterwards.
    static bool files = false;
    if (!files) {
        files = true;
        LumoraEngine::FileManager::Instance(new LumoraEngine::FileManager(L"", L"", false));
    }
    FuzzSupport::WriteInput("data/texts/texts.xml", data, size);
    FuzzSupport::Run([] {
        GUITools::GUITextTool texts;
        texts.GetText("credits/block_00/title");
        std::vector<std::string> ids;
        texts.GetTextIdsUnder("credits", ids);
    });
    return 0;
}
