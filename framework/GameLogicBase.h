#pragma once

#include "engine/core/Types.h"

namespace GameFramework {

class GameBase;
class LevelRecord;

// The object that runs one level: announces it in the log, keeps the level's state word for the
// framework's pause requests, and passes the function keys on while cheat mode is on.
class GameLogicBase {
public:
    enum State : LumoraEngine::i32 { StateRunning = 0, StatePaused = 1, StateLeaving = 2 };

    // Logs an empty line, then "Loading level <stage>-<level> (<place>) ...".
    GameLogicBase(GameBase* game, LevelRecord* level);
    GameLogicBase(const GameLogicBase&) = delete;
    GameLogicBase& operator=(const GameLogicBase&) = delete;
    virtual ~GameLogicBase();

    // With the console enabled, OnFunctionKey for every key "F1" to "F12" pressed in this frame, in
    // that order, with shift held when "LSHIFT" or "RSHIFT" is down.
    virtual void Update();
    virtual void SetState(LumoraEngine::i32 state);
    // Raises the function-key request flag; the game's logic answers the keys.
    virtual void OnFunctionKey(bool shift, LumoraEngine::i32 key);

    // 1 for pause, 0 for resume, unless the logic is in state 2 or 3.
    void RequestPause(bool pause);

    LumoraEngine::i32 GetState() const { return m_state; }
    GameBase* GetGame() const { return m_game; }
    LevelRecord* GetLevel() const { return m_level; }
    bool IsFunctionKeyRequested() const { return m_functionKeyRequest != 0; }

protected:
    void ClearFunctionKeyRequest() { m_functionKeyRequest = 0; }

private:
    GameBase* m_game;
    LevelRecord* m_level;
    LumoraEngine::i32 m_state = StateRunning;
    LumoraEngine::u8 m_functionKeyRequest = 0;
};

} // namespace GameFramework
