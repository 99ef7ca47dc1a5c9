#pragma once

namespace QuestEngine {

// The game logic's state of the frame, handed by reference every frame to the subscreen managers,
// the mini-games manager and the UI bar.
struct LogicFrameState {
    bool paused = false;
    bool diaryOpen = false;
    bool mapOpen = false;
};

} // namespace QuestEngine
