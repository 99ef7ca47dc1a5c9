// Custom wallpaper: the input is the extras' "extras\wallpapers\wallpaper_config_1.xml". The extras
// screen builds the wallpaper of every picture variant from it as the wallpaper button does: the
// variant's text block (text id, font, colour, line spacing, position, scale) is drawn with the
// current profile's name into the variant's picture and saved as the desktop picture.

#include <string>

#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"
#include "game/app/Game.h"
#include "game/app/GameHandlerGameExtras.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TheGame::Game& game = FuzzSupport::StartGame();
    const char* const config = "extras/wallpapers/wallpaper_config_1.xml";
    FuzzSupport::ReplaceFile(config, data, size);
    FuzzSupport::Run([&] {
        FuzzSupport::FreshProfile();
        const std::wstring folder = game.GetInstallFolder() + L"\\extras\\wallpapers\\";
        for (unsigned variant = 0; variant < 4; ++variant) {
            game.GetExtras()->BuildCustomWallpaper(folder + L"wallpaper_" + std::to_wstring(variant) + L"_1.bmp",
                                                   folder + L"wallpaper_config_1.xml", variant);
        }
    });
    FuzzSupport::RestoreFile(config);
    return 0;
}
