#pragma once

#include <string>

#include "quest/MiniGameBase.h"

namespace TheGame::ScriptStubMiniGame {

// A mini-game played entirely by the scene scripts: it completes once a script writes anything
// into its completion variable, named by the configuration's "complete_mini_game_variable".
class Gameplay : public QuestEngine::MiniGameBase {
public:
    static constexpr const char* kVariableAttribute = "complete_mini_game_variable";

    // A configuration without the variable's name is fatal.
    explicit Gameplay(const QuestEngine::MiniGameSetup& setup);
    ~Gameplay() override;

    void Update(bool paused) override;
    // Out of play, and the completion variable reads "1".
    void Complete(bool skipped) override;

    const std::string& GetCompletionVariable() const { return *m_completion; }

private:
    std::string* m_completion = nullptr;
};

} // namespace TheGame::ScriptStubMiniGame
