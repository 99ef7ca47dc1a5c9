#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "gametools/xml/XMLNode.h"
#include "support/TestFiles.h"

namespace SceneTests {

// A temporary data tree that the file manager reads from: scene files and include lists are small
// XML texts written by the tests.
class SceneFiles {
public:
    explicit SceneFiles(const std::string& name);

    // Writes a file under a relative name ('/' between folders).
    void Write(const std::string& relative, const std::string& text) const;
    const LumoraTest::ScratchFolder& Folder() const { return m_folder; }

private:
    LumoraTest::ScratchFolder m_folder;
};

// A compact, order-stable text of a subtree: name, attributes sorted by name in brackets, the value
// after "=", children in parentheses; nameless text children are left out.
std::string Dump(const GameTools::XMLNode<char>* node);

// An "LMMLF" skeletal model of five frames at one frame a second whose bone moves 10 units along x
// per frame (boneCount 0: a skeleton without bones).
std::vector<LumoraEngine::u8> MovingBoneModel(LumoraEngine::u32 boneCount);

} // namespace SceneTests
