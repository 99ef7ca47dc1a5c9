// Script storage file: the input loaded into a storage that already holds a value, then saved and
// loaded again (what a storage accepted it must write and read back).

#include <cstdio>
#include <cstdlib>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "fuzz/FuzzSupport.h"
#include "gametools/ScriptStorage.h"

using namespace LumoraEngine;
using GameTools::ScriptStorage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::InstallFileManager();
    FuzzSupport::WriteInput("in.stor", data, size);
    FuzzSupport::Run([] {
        ScriptStorage storage;
        storage.LoadFromFile(L"in.stor");
        storage.SaveToFile(L"out.stor");
        ScriptStorage again;
        try {
            again.LoadFromFile(L"out.stor");
        } catch (const Error& error) {
            std::fprintf(stderr, "saved storage does not read back: %s\n", WideToString(error.GetMessage()).c_str());
            std::abort();
        }
    });
    return 0;
}
