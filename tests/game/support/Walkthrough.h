#pragma once

// The demo game's walkthrough (demo/walkthrough.txt): one step a line; "#" starts a comment line.

#include <filesystem>
#include <string>
#include <vector>

namespace GameTest {

struct WalkStep {
    enum Kind { Run, Click, Key, Type, WaitVariable, WaitState } kind = Run;
    int line = 0;
    int run = 0;        // Run: the run's number
    int after = 0;      // Run: the run whose user folder it starts from (0: the one just before)
    float x = 0, y = 0; // Click: GUI position, y up
    std::string target; // Click: "<scene file under data>:<layer path>", or empty
    std::string store;  // WaitVariable: "global" or "gameplay"
    std::string name;   // Key: key name; Type: the text; WaitVariable: the variable; WaitState: the state
    std::string value;  // WaitVariable: the value ("" written as two double quotes)
};

// The walkthrough file of the sources (defined with the player, so the parser stands alone).
std::filesystem::path WalkthroughFile();
// The steps of a walkthrough text; a line that is no step throws std::runtime_error naming the line.
std::vector<WalkStep> ParseWalkthrough(const std::string& text);

} // namespace GameTest
