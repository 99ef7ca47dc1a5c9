// Settings file: loaded into a fresh registry, saved (held lines included) and loaded again.

#include <memory>

#include "engine/core/Config.h"
#include "engine/core/TextTools.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::WriteInput("settings/game.ini", data, size);
    FuzzSupport::Run([] {
        Config config(StringToWide(FuzzSupport::WorkFolder() + "/settings"), L"game", true, false);
        config.LoadIni();
        std::string* late = nullptr;
        config.RegisterString("fuzz_late", VariableString, false, true, &late, "x", false);
        config.SaveIni();
        config.LoadIni();
    });
    return 0;
}
