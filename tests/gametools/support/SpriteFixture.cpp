/*
 * Sets up sprite tests on top of the GUI fixture. SetUp writes the texture pack that PackSpec
 * describes into a fresh media data tree and installs a sprite manager and a particle system
 * manager. It then registers the pack, its material as a shader and a box model in a data keeper.
 * TearDown releases the keeper, the parsed elements and the tree before handing back to the GUI
 * fixture. Parse keeps every parsed root in nodes, so the element Make hands to a Sprite2D stays
 * alive for the rest of the test, and CornerUV reads texture coordinates back out of a control's
 * vertex buffer.
 */
#include "gametools/support/SpriteFixture.h"

#include "engine/gui/GUIWindow.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"
#include "gametools/SpriteManager.h"
#include "gametools/xml/XMLParser.h"

namespace GameToolsTests {

using namespace LumoraEngine;
using LumoraTools::PackFrame;
using LumoraTools::PackLayer;

LumoraTools::PackSpec SpriteFixture::PackSpec()
{
    LumoraTools::PackSpec spec;
    spec.version = 103;
    spec.pageSize = 32;
    // Three frames on three pages: 30 x 20 (left half opaque), 20 x 30 stored turned, 10 x 10.
    PackLayer walk{"walk", 10.0f, {}};
    PackFrame first = LumoraTools::SolidFrame(30, 20, 255, 0, 0);
    // Zeroes the alpha byte (offset 3 of each four-byte RGBA pixel) for columns 15 to 29 of every
    // row; pixel (15, 1), for example, is byte (1 * 30 + 15) * 4 + 3 = 183.
    for (u32 y = 0; y < 20; ++y) {
        for (u32 x = 15; x < 30; ++x) {
            first.rgba[(y * 30 + x) * 4 + 3] = 0;
        }
    }
    first.offsetX = 100.0f;
    first.offsetY = 50.0f;
    PackFrame second = LumoraTools::SolidFrame(20, 30, 0, 255, 0);
    second.rotated = true;
    second.offsetX = 104.0f;
    second.offsetY = 53.0f;
    PackFrame third = LumoraTools::SolidFrame(30, 30, 0, 0, 255);
    third.offsetX = 90.0f;
    third.offsetY = 40.0f;
    walk.frames = {first, second, third};
    PackLayer still{"still", 0.0f, {LumoraTools::SolidFrame(8, 6, 255, 255, 0)}};
    still.frames[0].offsetX = 7.0f;
    still.frames[0].offsetY = 9.0f;
    PackLayer ghost{"ghost", 1.0f, {LumoraTools::SolidFrame(4, 4, 255, 0, 255), LumoraTools::SolidFrame(4, 4, 0, 0, 0)}};
    ghost.frames[1].noTexture = true;
    spec.layers = {walk, still, ghost};
    return spec;
}

void SpriteFixture::SetUp()
{
    GUIFixture::SetUp();
    ParticleSystemManager::Instance(new ParticleSystemManager());
    tree = std::make_unique<MediaDataTree>("sprites");
    places = LumoraTools::WriteTexturePack(tree->Folder().Path() / "data" / "packs", "data\\packs", "ui", PackSpec());
    services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
    keeper = std::make_unique<GameTools::DataKeeper>();
    keeper->DeclareTexturePack("pack", "data\\packs\\ui.tpf", true, true);
    keeper->DeclareShader("pages", ShaderDescriptor("data\\packs\\ui.srf"), true, false, -1, false, true);
    keeper->AddModel("box", ModelManager::Instance()->CreateBoxModelUnowned(Vector3(3.0f, 4.0f, 0.0f),
                                                                            Vector3(5.0f, 6.0f, 1.0f), nullptr,
                                                                            nullptr, 0));
    // Called after all the loading above, so messages produced during setup are not left for a
    // test's checks.
    ClearLog();
}

void SpriteFixture::TearDown()
{
    // Runs in the reverse order of SetUp: the keeper, which holds what was loaded from the tree,
    // goes before the tree, and the GUI fixture's own teardown comes last.
    keeper.reset();
    nodes.clear();
    tree.reset();
    GUIFixture::TearDown();
}

const GameTools::XMLNode<char>* SpriteFixture::Parse(const std::string& xml)
{
    GameTools::XMLNode<char>* root = nullptr;
    GameTools::XMLParser parser;
    // ParseString fills root, and whatever it yields, null included, is stored in nodes, which
    // owns it until TearDown.
    parser.ParseString(xml, root);
    nodes.emplace_back(root);
    return root;
}

std::unique_ptr<GameTools::Sprite2D> SpriteFixture::Make(const std::string& xml)
{
    return std::make_unique<GameTools::Sprite2D>(keeper.get(), Parse(xml));
}

Vector2 SpriteFixture::CornerUV(const GUIWindow& window, int x, int y)
{
    // The quad's vertices stand at the corners (1, 0), (1, 1), (0, 0), (0, 1).
    const int vertex = x == 1 ? (y == 0 ? 0 : 1) : (y == 0 ? 2 : 3);
    // Locks the first four vertices, copies one corner's u and v, and unlocks before returning so
    // the buffer is not left locked; corner (0, 1), for example, maps to vertex 3.
    VertexBuffer* buffer = window.GetModel()->GetVertexBuffer();
    const ColouredVertex* v = buffer->LockVertices<ColouredVertex>(0, 4);
    const Vector2 uv(v[vertex].u, v[vertex].v);
    buffer->Unlock();
    return uv;
}

} // namespace GameToolsTests
