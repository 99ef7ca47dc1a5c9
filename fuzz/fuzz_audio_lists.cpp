// "audio.xml" and "playlists.xml" bodies: the same input read by the game sound manager and the
// music box without a sound device; every playlist is then played and stepped. Fatal errors of bad
// lists are expected answers.

#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "fuzz/FuzzSupport.h"
#include "gametools/GameSoundManager.h"
#include "gametools/MusicBox.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::InstallFileManager();
    FuzzSupport::WriteInput("data/audio/list.xml", data, size);
    FuzzSupport::Run([] {
        GameTools::GameSoundManager sounds(0.7f, 0.7f, 0.7f, 0.7f);
        try {
            sounds.LoadSounds("data\\audio\\list.xml");
        } catch (const LumoraEngine::Error&) {
        }
        GameTools::MusicBox music(&sounds);
        music.LoadPlaylists("data\\audio\\list.xml");
        GameTools::XMLNode<char>* root = nullptr;
        GameTools::XMLParser().LoadFile("data\\audio\\list.xml", root);
        std::vector<std::string> names;
        for (int i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
            std::string name;
            root->GetChild(i)->GetAttribute("name", name);
            names.push_back(name);
        }
        delete root;
        for (std::size_t i = 0; i < names.size(); ++i) {
            music.PlayPlaylist(names[i], {i % 2 == 0, i % 3 == 0});
            for (int step = 0; step < 4; ++step) {
                sounds.Update();
                music.Update();
            }
        }
    });
    return 0;
}
