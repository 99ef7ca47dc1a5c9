#pragma once

#include <string>

#include "engine/core/Types.h"

namespace GameFramework {

class GameBase;

// The first object of the program and the last one to go: gathers what must be known before the
// engine exists (locale, installed version, install folder, distributor), lets only one copy of
// the game run, and creates, runs and destroys the game under a guard. A thrown error that escapes
// ends the run with a message; a processor fault writes "error_report.txt" into the per-user folder
// and then ends the process by its signal, without running any more of the game.
class GameLoaderBase {
public:
    GameLoaderBase(void* instance, void* previousInstance, const char* commandLine, int showFlag,
                   const std::wstring& company, const std::wstring& title, LumoraEngine::i32 defaultVersion);
    GameLoaderBase(const GameLoaderBase&) = delete;
    GameLoaderBase& operator=(const GameLoaderBase&) = delete;
    virtual ~GameLoaderBase();

    // The whole life of the program. True after a normal end or when another copy runs (it was
    // asked to come to the front and answered); false when an error reached the guard, another copy
    // holds the lock but does not answer, or a user folder that can be written takes no lock. The
    // program's exit status is 0 for true and 1 for false. A crash does not return.
    virtual bool Run();
    virtual bool IsGameCreated() const { return m_gameCreated; }
    // The derived loader creates its game object, stores it with SetGame and returns it.
    virtual GameBase* CreateGame() = 0;
    // Deletes the game object, then releases the single-copy locks.
    virtual void DestroyGame();
    // Runs frames until the game reports that "exit" is pending.
    virtual void MainLoop();
    // Single instance, create, loop, destroy under the exception guard. True after a normal end;
    // false when another copy runs or an error was caught. Another copy is asked to come to the front
    // and takes over the start when it answers within the hand-over wait; when it does not (it hangs),
    // the player is told so and this copy ends without running the game. The lock is taken in the user
    // folder, whatever the session, and in the session's runtime folder where there is one; a user
    // folder that takes no lock but can be written is never run on without one.
    virtual bool RunGuarded();
    // Milliseconds a second start waits for the running copy's answer (5000; tests shorten it).
    void SetHandOverWait(LumoraEngine::u32 milliseconds) { m_handOverWaitMs = milliseconds; }
    // Milliseconds a run may take to end after a stop signal before the process ends by the signal,
    // without saving (8000; tests shorten it).
    void SetStopGrace(LumoraEngine::u32 milliseconds) { m_stopGraceMs = milliseconds; }
    virtual GameBase* GetGame() const { return m_game; }

    const std::wstring& GetCompany() const { return m_company; }
    const std::wstring& GetTitle() const { return m_title; }
    LumoraEngine::i32 GetVersion() const { return m_version; }
    const std::wstring& GetRegistryKey() const { return m_registryKey; }
    const std::wstring& GetInstallFolder() const { return m_installFolder; }
    const std::string& GetDistributor() const { return m_distributor; }
    LumoraEngine::u32 GetRestoreMessage() const { return m_restoreMessage; }
    const std::string& GetCommandLine() const { return m_commandLine; }
    // The per-user folder: application data + "\" + company + "\" + title + "\" + distributor.
    std::wstring GetUserFolder() const;

    // The distributor name as read from the file: lower-cased, only "a" to "z" kept, "default"
    // when nothing is left.
    static std::string CleanDistributorName(const std::string& name);
    // The distributor named by the "distributor" element of an XML file on disk; empty when the
    // file is missing or broken.
    static std::string ReadDistributorName(const std::wstring& path);
    // The trimmed, lower-cased title: the stem of the restore message's and the lock's names.
    static std::wstring InstanceName(const std::wstring& title);

    // The single-copy lock's file in the user folder.
    static constexpr const wchar_t* UserFolderLockName = L".single-copy.lock";

protected:
    // The derived CreateGame hands its game object over here; it also sets the game-created flag.
    void SetGame(GameBase* game);

private:
    // HeldInAnotherSession: the user folder's lock is held while this session's was free, so the
    // copy holding it runs in another session (another runtime folder), which no hand-over reaches.
    enum class LockOutcome { Taken, HeldElsewhere, HeldInAnotherSession, Refused };
    // Takes the session's and the user folder's locks; note says why the user folder's could not be
    // taken (and whether the run goes on without it).
    LockOutcome TakeLocks(const std::wstring& name, std::wstring& note);
    void ReleaseLocks();

    void* m_instance;
    void* m_previousInstance;
    std::string m_commandLine;
    int m_showFlag;
    int m_mutex = -1;      // the session's single-copy lock, -1 while not held
    int m_folderLock = -1; // the user folder's
    LumoraEngine::u32 m_restoreMessage = 0;
    std::wstring m_company;
    std::wstring m_title;
    LumoraEngine::i32 m_version;
    std::wstring m_registryKey;
    std::wstring m_installFolder;
    std::string m_distributor;
    bool m_gameCreated = false;
    bool m_handedOver = false; // RunGuarded found another copy running
    LumoraEngine::u32 m_handOverWaitMs = 5000;
    LumoraEngine::u32 m_stopGraceMs = 8000;
    GameBase* m_game = nullptr;
};

} // namespace GameFramework
