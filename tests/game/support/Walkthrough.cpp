/*
 * Turns walkthrough text into WalkStep records, one per line, skipping empty lines and lines that
 * start with '#'. Each step stores its 1-based line in the text and the number of the latest run
 * line. An unknown first word, a missing or bad field, or trailing words throws std::runtime_error
 * naming the line.
 */
#include "game/support/Walkthrough.h"

#include <sstream>
#include <stdexcept>

namespace GameTest {

std::vector<WalkStep> ParseWalkthrough(const std::string& text)
{
    std::vector<WalkStep> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    int run = 0;
    while (std::getline(lines, line)) {
        // Skipped lines are counted too, so step.line and error messages match the text's own line
        // numbers.
        ++number;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string word;
        words >> word;
        WalkStep step;
        step.line = number;
        bool ok = true;
        if (word == "run") {
            step.kind = WalkStep::Run;
            ok = static_cast<bool>(words >> step.run);
            std::string after;
            if (ok && words >> after) {
                // The base run must lie strictly between 0 and this run: "run 3 after 1" passes,
                // while "run 3 after 3" or "run 3 after 0" throws.
                ok = after == "after" && static_cast<bool>(words >> step.after) && step.after > 0 && step.after < step.run;
            }
            run = step.run;
        } else if (word == "click") {
            step.kind = WalkStep::Click;
            ok = static_cast<bool>(words >> step.x >> step.y);
            // The target is optional; if it is absent, the read fails and the later trailing-word
            // check finds nothing.
            words >> step.target;
        } else if (word == "key") {
            step.kind = WalkStep::Key;
            ok = static_cast<bool>(words >> step.name);
        } else if (word == "type") {
            step.kind = WalkStep::Type;
            std::getline(words >> std::ws, step.name);
            ok = !step.name.empty();
        } else if (word == "wait") {
            std::string first;
            words >> first;
            if (first == "state") {
                step.kind = WalkStep::WaitState;
                std::getline(words >> std::ws, step.name);
                ok = !step.name.empty();
            } else {
                step.kind = WalkStep::WaitVariable;
                step.store = first;
                ok = (first == "global" || first == "gameplay") && static_cast<bool>(words >> step.name >> step.value);
                // Two double quotes stand for an empty value.
                if (step.value == "\"\"") {
                    step.value.clear();
                }
            }
        } else {
            ok = false;
        }
        std::string rest;
        if (!ok || (step.kind != WalkStep::Type && step.kind != WalkStep::WaitState && (words >> rest))) {
            throw std::runtime_error("walkthrough line " + std::to_string(number) + ": " + line);
        }
        // Every step carries the latest run number, and steps before any run line get 0.
        step.run = run;
        steps.push_back(step);
    }
    return steps;
}

} // namespace GameTest
