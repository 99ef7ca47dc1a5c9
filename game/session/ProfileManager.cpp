/*
 * Ties the framework's profile list to the game's own Profile type. The constructor loads the list
 * at once, both factory hooks build game profiles over the manager's root folder, and the body
 * hooks pass straight to the framework's body code.
 */
#include "game/session/ProfileManager.h"

#include "game/session/Profile.h"

namespace TheGame {

ProfileManager::ProfileManager(const std::wstring& userFolder)
    : ProfileManagerBase(userFolder, kFileMagic, kFileVersion)
{
    Load(true);
}

ProfileManager::~ProfileManager() = default;

void ProfileManager::Reload() { Load(true); }

// Made with new and handed to the caller; the manager keeps no pointer to it here.
Profile* ProfileManager::CreateProfile(LumoraEngine::i32 mode, const std::wstring& name, bool restore)
{
    return new Profile(mode, name, GetRootFolder(), restore);
}

GameFramework::ProfileBase* ProfileManager::CreateProfileObject(LumoraEngine::i32 mode, const std::wstring& name,
                                                                bool restore)
{
    return CreateProfile(mode, name, restore);
}

void ProfileManager::WriteData(LumoraEngine::FileBinary& file) { ProfileManagerBase::WriteBody(file); }

void ProfileManager::ReadData(LumoraEngine::FileBinary& file) { ProfileManagerBase::ReadBody(file); }

} // namespace TheGame
