// Player profile: a valid profile is laid out once; each input replaces one of its files (the first
// byte chooses: 0 the ".upf" file, 1 the lock file, 2 the state file, 3 the backup's ".upf") and a
// fresh profile manager loads the user folder: damaged files are restored or quarantined.

#include <filesystem>
#include <string>

#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "fuzz/FuzzSupport.h"
#include "tests/framework/support/TestProfile.h"

namespace fs = std::filesystem;

namespace {

std::string g_stem;

void LayOut(const fs::path& root)
{
    fs::remove_all(root);
    fs::copy(fs::path(FuzzSupport::WorkFolder()) / "pristine", root, fs::copy_options::recursive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    const fs::path work = FuzzSupport::WorkFolder();
    if (g_stem.empty()) {
        LumoraTest::UseFileManager(work.wstring());
        LumoraTest::TestProfileManager manager((work / "pristine").wstring());
        manager.Load(true);
        auto* profile = static_cast<LumoraTest::TestProfile*>(manager.CreateProfile(L"Fuzz"));
        profile->writeState = true;
        profile->counter = 3;
        profile->Save();
        const std::wstring file = profile->GetFileName();
        g_stem = LumoraEngine::WideToString(file.substr(0, file.size() - 4));
    }
    if (size == 0) {
        return 0;
    }
    const fs::path root = work / "user";
    LayOut(root);
    const fs::path targets[] = {
        root / "profiles" / (g_stem + ".upf"),
        root / "profiles" / g_stem / ".lock",
        root / "profiles" / g_stem / "part" / "state.bin",
        root / "profiles_copy" / (g_stem + ".upf"),
    };
    const fs::path& target = targets[data[0] % 4];
    const std::string relative = fs::relative(target, work).string();
    FuzzSupport::WriteInput(relative, data + 1, size - 1);
    FuzzSupport::Run([&] {
        LumoraTest::TestProfileManager manager(root.wstring());
        manager.Load(true);
    });
    return 0;
}
