#pragma once

// A game on the framework for host tests: a data tree written once (the demo's pictures and console,
// the baked fonts, texts and levels), a user folder per test under its own XDG_DATA_HOME, and a test
// game whose engine opens a small window instead of the full screen.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine/EngineSettings.h"
#include "engine/platform/Controls.h"
#include "framework/GameBase.h"
#include "framework/GameHandlerBase.h"
#include "framework/LevelManagerBase.h"

namespace LumoraTest {

// The levels file's one stage of one level (place "harbour").
class TestLevelManager : public GameFramework::LevelManagerBase {
public:
    TestLevelManager() { Load(); }
    GameFramework::StageRecord* CreateStageRecord() override { return new GameFramework::StageRecord(); }
    GameFramework::LevelRecord* CreateLevelRecord() override { return new GameFramework::LevelRecord(); }
};

class CountingHandler : public GameFramework::GameHandlerBase {
public:
    void Update() override
    {
        GameHandlerBase::Update();
        ++updates;
    }
    int updates = 0;
};

// Keys pressed in this frame, as a back end would report them.
class ScriptedControls : public LumoraEngine::Controls {
public:
    void Press(const std::string& name)
    {
        m_down[name] = true;
        m_pressed[name] = true;
        m_countDirty = true;
    }
    void Hold(const std::string& name, bool down)
    {
        m_down[name] = down;
        m_countDirty = true;
    }
};

class TestGame : public GameFramework::GameBase {
public:
    TestGame(const std::wstring& baseFolder, const std::wstring& title);
    ~TestGame() override;

    void FillEngineSettings(LumoraEngine::EngineSettings& settings) override;
    GameFramework::LevelManagerBase* CreateLevelManager() override;
    GameFramework::ProfileManagerBase* CreateProfileManager() override;
    // Music 0.1, environment 0.2, sound 0.3, voice 0.4.
    LumoraEngine::f32 GetDefaultVolume(LumoraEngine::i32 group) override { return 0.1f * static_cast<LumoraEngine::f32>(group + 1); }
    void PrintCheatBanner() override;

    // The record as the framework filled it, before the test's small window.
    LumoraEngine::EngineSettings filled;
    CountingHandler* counter = nullptr;
    int banners = 0;
};

// The shared data tree (written on first use) and a scratch XDG_DATA_HOME for the test.
class FrameworkGameTest {
public:
    static const std::filesystem::path& BaseFolder();
    // Sets XDG_DATA_HOME to a fresh folder; restores it and the engine singletons on destruction.
    explicit FrameworkGameTest(const std::string& tag);
    ~FrameworkGameTest();
    FrameworkGameTest(const FrameworkGameTest&) = delete;
    FrameworkGameTest& operator=(const FrameworkGameTest&) = delete;

    // The user folder a game of this title gets (application data + company + title + "tester").
    std::filesystem::path UserFolder(const std::wstring& title) const;
    const std::filesystem::path& DataHome() const { return m_dataHome; }

private:
    std::filesystem::path m_dataHome;
    std::string m_oldDataHome;
    bool m_hadDataHome = false;
};

} // namespace LumoraTest
