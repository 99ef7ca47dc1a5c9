#pragma once

namespace GameFramework {

// The game object the loader creates, runs frame by frame and destroys. Only what the loader needs
// of it is declared here so far; the start-up and the frame come with the game object itself.
class GameBase {
public:
    GameBase() = default;
    GameBase(const GameBase&) = delete;
    GameBase& operator=(const GameBase&) = delete;
    virtual ~GameBase();

    // One frame of the whole program.
    virtual void Tick() = 0;

    // True while the engine's "exit" command is pending.
    bool IsQuitRequested() const;
};

} // namespace GameFramework
