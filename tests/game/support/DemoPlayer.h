#pragma once

// The demo's walkthrough (demo/walkthrough.txt) played into a running game: clicks injected at GUI
// points of the 1366 x 768 screen (after the pointer has brought the named layer under it), keys and
// text injected into the window, each wait served within a frame budget.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "game/support/Walkthrough.h"

namespace TheGame {
class Game;
class GameLogic;
} // namespace TheGame

namespace GameTest {

class DemoPlayer {
public:
    DemoPlayer();

    const std::vector<WalkStep>& Steps() const { return m_steps; }
    // The index of the first step of the run (after its "run" line), or the end.
    size_t FirstOf(int run) const;
    // Plays the steps from first while they belong to its run, stopping before the first step for
    // which stop answers true or after the first step that fails (a test failure names its line);
    // the index of the step it stopped at (the failed one, or the end of the run).
    size_t Play(TheGame::Game& game, size_t first, const std::function<bool(const WalkStep&)>& stop = {});
    size_t PlayRun(TheGame::Game& game, int run, const std::function<bool(const WalkStep&)>& stop = {})
    {
        return Play(game, FirstOf(run), stop);
    }
    // Plays one step; false (with a test failure) when its wait ran out or its layer never came under
    // the pointer.
    bool PlayStep(TheGame::Game& game, const WalkStep& step);
    // True when the game is in the named state of the walkthrough; unknown is set for a name this
    // player cannot tell.
    static bool InState(TheGame::Game& game, const std::string& state, bool& unknown);
    // The value of a variable of "global" (the menus' store) or "gameplay" (the running part's; ""
    // without one).
    static std::string Variable(TheGame::Game& game, const std::string& store, const std::string& name);
    // The running level, or null.
    static TheGame::GameLogic* Level(TheGame::Game& game);

    // Frames a wait may take.
    int waitFrames = 300;

private:
    std::vector<WalkStep> m_steps;
    // Where the last click left the pointer (frame pixels).
    int m_pointerX = 683;
    int m_pointerY = 384;
};

} // namespace GameTest
