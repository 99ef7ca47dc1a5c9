#include "framework/GameLoaderBase.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/SaveReport.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "engine/files/FileSystem.h"
#include "engine/files/FolderProblems.h"
#include "engine/files/NativePath.h"
#include "engine/platform/MessageBox.h"
#include "framework/GameBase.h"
#include "framework/GameLoaderPlatform.h"
#include "gametools/Registry.h"
#include "gametools/xml/XMLParser.h"

namespace GameFramework {

using LumoraEngine::i32;

namespace {

// A distributor file is a few lines; anything larger is not one.
constexpr std::streamsize MaxDistributorFileSize = 64 * 1024;

constexpr int MessageBoxIconError = 1;
constexpr int MessageBoxButtonsOk = 0;

void ShowFatalError(const std::wstring& text)
{
    LumoraEngine::ShowMessageBox(text, L"Fatal Error", MessageBoxIconError, MessageBoxButtonsOk);
}

} // namespace

GameLoaderBase::GameLoaderBase(void* instance, void* previousInstance, const char* commandLine, int showFlag,
                               const std::wstring& company, const std::wstring& title, i32 defaultVersion)
    : m_instance(instance), m_previousInstance(previousInstance), m_commandLine(commandLine ? commandLine : ""),
      m_showFlag(showFlag), m_company(company), m_title(title), m_version(defaultVersion)
{
    (void)m_instance;
    (void)m_previousInstance;
    (void)m_showFlag;

    LoaderPlatform::SetLocale();

    m_registryKey = L"SOFTWARE\\" + m_company + L"\\" + m_title;

    std::wstring versionText;
    if (!GameTools::ReadRegistryString(m_registryKey, L"Version", versionText)) {
        versionText = std::to_wstring(defaultVersion);
    }
    m_version = LumoraEngine::StringToIntW(versionText, 10);

    const std::wstring exeFolder = LumoraEngine::GetExecutableFolder();
    if (LumoraEngine::FileExists(exeFolder + L"\\data\\pack0.pak")) {
        m_installFolder = exeFolder;
    } else if (!GameTools::ReadRegistryString(m_registryKey, L"InstallPath", m_installFolder)) {
        m_installFolder = exeFolder;
    }

    const std::wstring distributorFile = m_installFolder + L"\\data\\distributor.xml";
    std::string name;
    if (LumoraEngine::FileExists(distributorFile)) {
        name = ReadDistributorName(distributorFile);
    }
    m_distributor = CleanDistributorName(name);
}

GameLoaderBase::~GameLoaderBase()
{
    // The program entry deletes the loader after Run; a game still alive here would leak.
    if (m_game != nullptr) {
        DestroyGame();
    }
    ReleaseLocks();
}

std::string GameLoaderBase::ReadDistributorName(const std::wstring& path)
{
    // Read straight from disk: no file manager exists yet.
    try {
        std::ifstream in(LumoraEngine::ResolveNativePath(path), std::ios::binary);
        if (!in) {
            return {};
        }
        std::string text;
        text.resize(static_cast<size_t>(MaxDistributorFileSize) + 1);
        in.read(text.data(), MaxDistributorFileSize + 1);
        const std::streamsize got = in.gcount();
        if (got > MaxDistributorFileSize) {
            return {};
        }
        text.resize(static_cast<size_t>(got));
        GameTools::XMLNode<char>* rootRaw = nullptr;
        GameTools::XMLParser parser;
        parser.ParseString(text, rootRaw);
        std::unique_ptr<GameTools::XMLNode<char>> root(rootRaw);
        if (!root) {
            return {};
        }
        const GameTools::XMLNode<char>* element = root->GetChildByName("distributor");
        std::string name;
        if (element != nullptr && element->GetAttribute("name", name)) {
            return name;
        }
    } catch (...) {
        // A broken file leaves the default distributor.
    }
    return {};
}

std::string GameLoaderBase::CleanDistributorName(const std::string& name)
{
    std::string clean;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c >= 'a' && c <= 'z') {
            clean.push_back(c);
        }
    }
    return clean.empty() ? std::string("default") : clean;
}

std::wstring GameLoaderBase::InstanceName(const std::wstring& title)
{
    return LumoraEngine::ToLowerCopyW(LumoraEngine::TrimCopyW(title));
}

std::wstring GameLoaderBase::GetUserFolder() const
{
    return LumoraEngine::GetAppDataFolder() + L"\\" + m_company + L"\\" + m_title + L"\\" +
           LumoraEngine::StringToWide(m_distributor);
}

void GameLoaderBase::SetGame(GameBase* game)
{
    m_game = game;
    m_gameCreated = true;
}

void GameLoaderBase::DestroyGame()
{
    delete m_game;
    m_game = nullptr;
    ReleaseLocks();
}

void GameLoaderBase::ReleaseLocks()
{
    for (int* lock : {&m_mutex, &m_folderLock}) {
        if (*lock >= 0) {
            LoaderPlatform::ReleaseLock(*lock);
            *lock = -1;
        }
    }
}

GameLoaderBase::LockOutcome GameLoaderBase::TakeLocks(const std::wstring& name, std::wstring& note)
{
    // The session's lock keeps one copy a session: the one its hand-over messages reach.
    bool heldElsewhere = false;
    std::wstring problem;
    const std::wstring session = LoaderPlatform::SessionFolder();
    if (!session.empty()) {
        m_mutex = LoaderPlatform::AcquireLock(session, name + L"Mutex", heldElsewhere, problem);
    }
    // The user folder's guards what the lock is for, the files there, against a copy of any session
    // (another runtime folder, or none).
    const std::wstring userFolder = GetUserFolder();
    if (!heldElsewhere) {
        LumoraEngine::CreateDirectories(userFolder + L"\\");
        m_folderLock = LoaderPlatform::AcquireLock(userFolder, UserFolderLockName, heldElsewhere, problem, true);
    }
    if (heldElsewhere) {
        const bool sessionFree = m_mutex >= 0;
        ReleaseLocks();
        return sessionFree ? LockOutcome::HeldInAnotherSession : LockOutcome::HeldElsewhere;
    }
    if (m_folderLock >= 0) {
        return LockOutcome::Taken;
    }
    note = L"No lock against a second copy can be made in '" +
           LumoraEngine::StringToWide(LumoraEngine::ToNativePath(userFolder)) + L"' (" + problem + L")";
    if (!LumoraEngine::GetFolderWriteProblem(userFolder).empty()) {
        // A run that cannot save cannot overwrite another's saves.
        note += L"; the folder cannot be written, so this run keeps nothing.";
        return LockOutcome::Taken;
    }
    if (m_mutex >= 0) {
        note += L"; only a second copy in this session is kept out.";
        return LockOutcome::Taken;
    }
    note += L"; a second copy could overwrite this one's saves, so the game does not start.";
    return LockOutcome::Refused;
}

void GameLoaderBase::MainLoop()
{
    for (;;) {
        if (m_game != nullptr) {
            m_game->Tick();
        }
        if (m_game != nullptr && m_game->IsQuitRequested()) {
            break;
        }
    }
}

bool GameLoaderBase::RunGuarded()
{
    const std::wstring name = InstanceName(m_title);
    m_restoreMessage = LoaderPlatform::RegisterMessage(name + L"Restore");
    std::wstring lockNote;
    const LockOutcome lock = TakeLocks(name, lockNote);
    if (lock == LockOutcome::Refused) {
        LoaderPlatform::TellUser(m_title, m_title + L": " + lockNote);
        return false;
    }
    if (!lockNote.empty()) {
        std::fputs((LumoraEngine::WideToString(m_title + L": " + lockNote) + "\n").c_str(), stderr);
    }
    if (lock == LockOutcome::HeldInAnotherSession) {
        LoaderPlatform::TellUser(m_title, m_title + L" is already running on this user folder in another session. "
                                                    L"End it there, then start again.");
        return false;
    }
    if (lock == LockOutcome::HeldElsewhere) {
        if (LoaderPlatform::HandOver(m_restoreMessage, m_handOverWaitMs)) {
            m_handedOver = true;
            return false;
        }
        // The copy holding the lock does not take its messages (it hangs or is stopped). This one
        // never runs beside it: two copies on one user folder would overwrite each other's saves.
        // Without a session of its own, this start cannot tell that from a copy in another session,
        // whose messages go elsewhere.
        LoaderPlatform::TellUser(m_title, LoaderPlatform::SessionFolder().empty()
                                              ? m_title + L" is already running on this user folder but does not "
                                                          L"answer (it hangs, or runs in another session). End it, "
                                                          L"then start again."
                                              : m_title + L" is already running but does not answer. End it, then "
                                                          L"start again.");
        return false;
    }
    try {
        CreateGame();
        if (!lockNote.empty()) {
            LumoraEngine::LogWarningText(lockNote); // the log exists from here on
        }
        MainLoop();
        DestroyGame();
        return true;
    } catch (const LumoraEngine::Error& e) {
        ShowFatalError(e.GetMessage());
    } catch (const std::exception& e) {
        ShowFatalError(LumoraEngine::CStringToWide(e.what()));
    } catch (...) {
        ShowFatalError(L"Unhandled exception!");
    }
    try {
        DestroyGame();
    } catch (...) {
        // The game's teardown failed as well; the run has already failed.
    }
    return false;
}

namespace {

// One line on stderr for every player's file whose last save failed; true when there was one.
bool ReportFailedSaves(const std::wstring& title)
{
    const std::vector<LumoraEngine::SaveReport::Failure> failed = LumoraEngine::SaveReport::Outstanding();
    for (const LumoraEngine::SaveReport::Failure& failure : failed) {
        const std::string line = LumoraEngine::WideToString(title) + ": the last save of '" +
                                 LumoraEngine::ToNativePath(failure.file) + "' failed (" +
                                 LumoraEngine::WideToString(failure.reason) + "); the last complete save is kept.\n";
        std::fputs(line.c_str(), stderr);
    }
    return !failed.empty();
}

} // namespace

bool GameLoaderBase::Run()
{
    LumoraEngine::SaveReport::Clear();
    LoaderPlatform::CrashInfo info;
    info.reportPath = GetUserFolder() + L"\\error_report.txt";
    info.version = m_version;
    info.distributor = m_distributor;
    LoaderPlatform::InstallCrashHandlers(info);
    LoaderPlatform::InstallStopHandlers(m_stopGraceMs);
    m_handedOver = false;
    const bool ended = RunGuarded();
    LoaderPlatform::RemoveStopHandlers();
    LoaderPlatform::RemoveCrashHandlers();
    // A run whose last save of a player's file failed did not end well, whatever ended it.
    const bool savesFailed = ReportFailedSaves(m_title);
    return (ended || m_handedOver) && !savesFailed;
}

} // namespace GameFramework
