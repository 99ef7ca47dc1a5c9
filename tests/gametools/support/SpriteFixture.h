#pragma once

// Sprites over the GUI tests' software device: a data tree with a texture pack ("pack": layers "walk"
// of three frames, "still" of one and "ghost" whose second frame has no texture), the pack's own
// material as the shader "pages" (three 32 x 32 pages), a box model "box", a data keeper holding
// them, and a fresh sprite manager for every test.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"
#include "gametools/support/MediaFixture.h"
#include "gametools/xml/XMLNode.h"
#include "gui/support/GUIFixture.h"
#include "tools/media/TexturePackWriter.h"

namespace GameToolsTests {

class SpriteFixture : public GUITest::GUIFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The pack written by SetUp, as the tests check it.
    static LumoraTools::PackSpec PackSpec();

    // A parsed element, kept until the test ends.
    const GameTools::XMLNode<char>* Parse(const std::string& xml);
    std::unique_ptr<GameTools::Sprite2D> Make(const std::string& xml);

    // The texture coordinates of the control's quad at its corner (x, y) of the unit square.
    static LumoraEngine::Vector2 CornerUV(const LumoraEngine::GUIWindow& window, int x, int y);

    std::unique_ptr<MediaDataTree> tree;
    std::unique_ptr<GameTools::DataKeeper> keeper;
    std::vector<LumoraTools::PackFramePlace> places;
    std::vector<std::unique_ptr<GameTools::XMLNode<char>>> nodes;
};

} // namespace GameToolsTests
