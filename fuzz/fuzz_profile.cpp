// Player profile: a saved game profile is laid out once; each input replaces one of its files (the
// first byte chooses: 0 the ".upf" file, 1 the lock file, 2 a side file of the main part, 3 the
// backup's ".upf", 4 the achievements file) and a fresh game profile list loads the user folder:
// damaged profiles are restored or quarantined. The backup is read only when the profile fails, so
// with an input for the backup the profile's own ".upf" is emptied.

#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/GameProfileLayout.h"

namespace fs = std::filesystem;

namespace {

std::string g_stem;

void LayOut(const fs::path& root)
{
    fs::remove_all(root);
    fs::copy(fs::path(FuzzSupport::WorkFolder()) / "pristine" / "user", root, fs::copy_options::recursive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    const fs::path work = FuzzSupport::WorkFolder();
    if (g_stem.empty()) {
        g_stem = FuzzSupport::LayOutGameProfile(work / "pristine");
        LumoraEngine::FileManager::Instance(new LumoraEngine::FileManager(work.wstring(), L"", false));
        fs::copy(work / "pristine" / "data", work / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    if (size == 0) {
        return 0;
    }
    const fs::path root = work / "user";
    LayOut(root);
    const unsigned file = data[0] % 5;
    FuzzSupport::WriteInput(fs::relative(FuzzSupport::GameProfileFile(root, g_stem, file), work).string(), data + 1,
                            size - 1);
    if (file == 3) {
        FuzzSupport::WriteInput(fs::relative(FuzzSupport::GameProfileFile(root, g_stem, 0), work).string(), data, 0);
    }
    FuzzSupport::Run([&] { TheGame::ProfileManager manager(root.wstring()); });
    return 0;
}
