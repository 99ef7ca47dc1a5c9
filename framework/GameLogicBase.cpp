/*
 * Runs the per-level basics for a derived game logic. The constructor logs a one-based stage-level
 * heading with the level's place. Update polls F1 to F12 each frame, but only while the console is
 * enabled. RequestPause moves the state word between running and paused through the virtual
 * SetState, so a derived logic sees each change.
 */
#include "framework/GameLogicBase.h"

#include <string>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/engine/Console.h"
#include "engine/platform/Controls.h"
#include "framework/LevelManagerBase.h"
#include "gametools/xml/XMLNode.h"

using namespace LumoraEngine;

namespace GameFramework {

GameLogicBase::GameLogicBase(GameBase* game, LevelRecord* level) : m_game(game), m_level(level)
{
    // A level element without "place" is a data fault: announced with an empty place.
    const char* place = nullptr;
    if (level != nullptr && level->element != nullptr) {
        place = level->element->GetAttribute("place");
    }
    // Indices are zero-based: stageIndex 0 with levelIndex 2 logs as "1-3", and a missing level
    // record logs "0-0".
    const i32 stageNumber = level != nullptr ? level->stageIndex + 1 : 0;
    const i32 levelNumber = level != nullptr ? level->levelIndex + 1 : 0;
    LogText(L"");
    LogText(L"Loading level " + std::to_wstring(stageNumber) + L"-" + std::to_wstring(levelNumber) + L" (" +
            StringToWide(place != nullptr ? place : "") + L") ...");
}

GameLogicBase::~GameLogicBase() = default;

void GameLogicBase::Update()
{
    const Console* console = Console::Instance();
    const Controls* controls = Controls::Instance();
    if (console == nullptr || !console->IsEnabled() || controls == nullptr) {
        return;
    }
    const bool shift = controls->IsKeyDown("LSHIFT") || controls->IsKeyDown("RSHIFT");
    for (i32 key = 1; key <= 12; ++key) {
        // Appended rather than "F" + ...: GCC 12 warns falsely (-Wrestrict) about the prepend.
        std::string name(1, 'F');
        name += std::to_string(key);
        if (controls->IsKeyPressed(name)) {
            OnFunctionKey(shift, key);
        }
    }
}

void GameLogicBase::SetState(i32 state)
{
    m_state = state;
}

// The base ignores shift and key. The flag stays raised until a derived class calls
// ClearFunctionKeyRequest.
void GameLogicBase::OnFunctionKey(bool, i32)
{
    m_functionKeyRequest = 1;
}

void GameLogicBase::RequestPause(bool pause)
{
    // A logic in state 2 (StateLeaving) or 3 keeps that state, so a pause or resume request cannot
    // pull it back to running or paused.
    if (m_state == 2 || m_state == 3) {
        return;
    }
    SetState(pause ? StatePaused : StateRunning);
}

} // namespace GameFramework
