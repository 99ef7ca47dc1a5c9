// Profile list "profiles.pmf" beside one valid profile: the manager reads it at load.

#include <filesystem>

#include "fuzz/FuzzSupport.h"
#include "tests/framework/support/TestProfile.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    const fs::path root = fs::path(FuzzSupport::WorkFolder()) / "user";
    // The valid profile is created once per process. Later inputs only overwrite profiles.pmf
    // beside it.
    static bool laidOut = false;
    if (!laidOut) {
        laidOut = true;
        // With an empty work folder the file manager is rooted at ".", otherwise at the parent of
        // the user folder.
        LumoraTest::UseFileManager(FuzzSupport::WorkFolder().empty() ? L"." : root.parent_path().wstring());
        LumoraTest::TestProfileManager manager(root.wstring());
        manager.Load(true);
        manager.CreateProfile(L"Fuzz");
    }
    FuzzSupport::WriteInput("user/profiles.pmf", data, size);
    FuzzSupport::Run([&] {
        // A fresh manager for each input, so nothing from an earlier Load carries into this one.
        LumoraTest::TestProfileManager manager(root.wstring());
        manager.Load(true);
    });
    return 0;
}
