#pragma once

#include <string>

#include "engine/core/Types.h"
#include "framework/ProfileManagerBase.h"

namespace TheGame {

class Profile;

// The game's profile list over the user folder: "profiles.pmf" ("QBPMF", version 101, no sums)
// names the current profile; the list is loaded (with the scan of every profile file) when made.
class ProfileManager : public GameFramework::ProfileManagerBase {
public:
    static constexpr const char* kFileMagic = "QBPMF";
    static constexpr LumoraEngine::u32 kFileVersion = 101;

    explicit ProfileManager(const std::wstring& userFolder);
    ~ProfileManager() override;

    // The list built anew from the profile files.
    void Reload();

    using ProfileManagerBase::CreateProfile;
    // A new profile object over the manager's root folder (ModeNew: display name; ModeExisting: file
    // name), neither activated nor loaded.
    Profile* CreateProfile(LumoraEngine::i32 mode, const std::wstring& name, bool restore);
    GameFramework::ProfileBase* CreateProfileObject(LumoraEngine::i32 mode, const std::wstring& name,
                                                    bool restore) override;

    // The body of "profiles.pmf": the current profile's display name as a wide short string.
    void WriteData(LumoraEngine::FileBinary& file);
    void ReadData(LumoraEngine::FileBinary& file);
    void WriteBody(LumoraEngine::FileBinary& file) override { WriteData(file); }
    void ReadBody(LumoraEngine::FileBinary& file) override { ReadData(file); }
};

} // namespace TheGame
