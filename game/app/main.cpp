// The program's entry: the game's loader runs the whole program (one running copy, the game object
// under a guard, the crash report). Exit status 0 after a normal end or when another copy runs and
// answers, 1 when an error ended the run or another copy runs without answering; a crash ends by its
// signal.

#include <string>

#include "game/app/GameLoader.h"

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            commandLine += ' ';
        }
        commandLine += argv[i];
    }
    auto* loader = new TheGame::GameLoader(nullptr, nullptr, commandLine.c_str(), 1);
    const bool ended = loader->Run();
    delete loader;
    return ended ? 0 : 1;
}
