#pragma once

// A profile and a profile manager as the game derives them, for tests and fuzz targets: the body
// holds a counter and a padding of a given length before the base fields; with a state file the
// counter is also written, in place, into "part\state.bin" of the profile folder first.

#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/files/DurableFiles.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileSystem.h"
#include "framework/ProfileBase.h"
#include "framework/ProfileManagerBase.h"

namespace LumoraTest {

// The file manager the profile files are opened through, based on the given folder.
inline void UseFileManager(const std::wstring& base)
{
    LumoraEngine::FileManager::Instance(new LumoraEngine::FileManager(base, L"", false));
}

class TestProfile : public GameFramework::ProfileBase {
public:
    TestProfile(LumoraEngine::i32 mode, const std::wstring& name, const std::wstring& root, bool restore)
        : ProfileBase(mode, name, root, restore, "KTWPF", 100)
    {
    }

    void SaveSceneState(SceneTools::ScenePlayer*, const std::wstring&) override {}
    void LoadSceneState(SceneTools::ScenePlayer*, const std::wstring&) override {}
    void StoreSceneStateInMemory(SceneTools::ScenePlayer*, const std::wstring&) override {}
    void RestoreSceneState(SceneTools::ScenePlayer*, const std::wstring&) override {}
    void FlushSceneStates() override {}

    std::wstring StatePath() const { return GetFolderPath() + L"\\part\\state.bin"; }

    void WriteBody(LumoraEngine::FileBinary& file) override
    {
        if (writeState) {
            LumoraEngine::CreateDirectories(StatePath());
            LumoraEngine::NotifyFileOperation();
            LumoraEngine::FileBinary state(StatePath(), 1, 0);
            state.WriteUInt32(counter);
            LumoraEngine::NotifyFileOperation();
            state.WriteUInt32(~counter);
            state.Close();
        }
        file.WriteUInt32(counter);
        file.WriteUInt32(padding);
        const std::vector<LumoraEngine::u8> piece(32768, 0xA5);
        for (LumoraEngine::u32 left = padding; left > 0;) {
            const LumoraEngine::u32 n = left < piece.size() ? left : static_cast<LumoraEngine::u32>(piece.size());
            file.WriteBytes(piece.data(), n);
            left -= n;
        }
        ProfileBase::WriteBody(file);
    }

    void ReadBody(LumoraEngine::FileBinary& file) override
    {
        counter = file.ReadUInt32();
        padding = file.ReadUInt32();
        if (padding > file.GetRemaining()) {
            throw LumoraEngine::FileError(L"Incorrect padding");
        }
        std::vector<LumoraEngine::u8> skipped(padding);
        file.ReadBytes(skipped.data(), padding);
        ProfileBase::ReadBody(file);
    }

    LumoraEngine::u32 counter = 0;
    LumoraEngine::u32 padding = 0;
    bool writeState = false;
};

class TestProfileManager : public GameFramework::ProfileManagerBase {
public:
    explicit TestProfileManager(const std::wstring& root) : ProfileManagerBase(root, "QBPMF", 101) {}

    GameFramework::ProfileBase* CreateProfileObject(LumoraEngine::i32 mode, const std::wstring& name,
                                                    bool restore) override
    {
        return new TestProfile(mode, name, GetRootFolder(), restore);
    }

    TestProfile* Find(const std::wstring& name) const { return static_cast<TestProfile*>(FindProfile(name)); }
};

} // namespace LumoraTest
