/*
 * Tests the Pyro scene effect and its device adapter against the particle kit's test build, which
 * logs each kit call as a string. The fixture writes three effect files into a scratch data
 * folder: the sample effect, a one-shot variant and one with no emitters. It builds a single layer
 * "fx" from inline XML and creates the effect through SceneEffectsFactoryBase. Frame advances the
 * GUI clock, updates the effect and returns only that frame's calls. The tests cover start,
 * stepping, prewarm, stop and restart order, the manual loop, errors on bad input, and the
 * device's blend, index, vertex and texture tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compat/pyro/Pyro.h"
#include "compat/pyro/PyroTest.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Image.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureImage.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "scene/Pyro.h"
#include "scene/PyroDevice_Pyro.h"
#include "scene/SceneEffectsFactoryBase.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"
#include "tools/pyro/PyroWriter.h"

using namespace LumoraEngine;
using GameTools::XMLNode;
using SceneTools::Pyro;
using SceneTools::PyroDevice;
namespace Graphics = PyroParticles::PyroGraphics;

namespace {

// A one-shot emitter: 0.1 s of emission, particles living 0.2 s.
std::vector<std::uint8_t> OneShotEffect()
{
    PyroParticles::Data::Effect effect = PyroWriter::MakeSampleEffect();
    auto& emitter = effect.emitters[0];
    // The sample's layer flags are cleared; together with the two curve values below, this gives
    // the effect that ManualLoopRestartsAOneShotEffect expects to run out of particles.
    emitter.layers[0].flags = 0;
    emitter.curves[0].keys[0].value = 0.1f;
    emitter.layers[0].curves[1].keys[0].value = 0.2f;
    return PyroWriter::WriteEffect(effect);
}

class PyroTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before anything here uses its GUI.
        GUIFixture::SetUp();
        folder = std::make_unique<LumoraTest::ScratchFolder>("pyro");
        // FileManager is rooted in the scratch folder, so the effect's
        // data\scenes\common\particles names resolve to the files written next.
        FileManager::Instance(new FileManager(folder->Wide(), L"", false));
        folder->WriteBytes("data/scenes/common/particles/spark.pyro",
                           PyroWriter::WriteEffect(PyroWriter::MakeSampleEffect()));
        folder->WriteBytes("data/scenes/common/particles/once.pyro", OneShotEffect());
        // An effect with its emitters removed, for the kit's empty-name error in BadInput.
        PyroParticles::Data::Effect none = PyroWriter::MakeSampleEffect();
        none.emitters.clear();
        folder->WriteBytes("data/scenes/common/particles/none.pyro", PyroWriter::WriteEffect(none));
        // Logging is on and emptied here, and Frame empties it again at the start of every frame.
        PyroParticles::PyroTest::EnableCallLog(true);
        PyroParticles::PyroTest::ClearCallLog();
    }
    void TearDown() override
    {
        // Teardown runs in reverse: the effect before the layer container it was created from,
        // then logging, the folder and finally the base fixture.
        effect.reset();
        layers.reset();
        PyroParticles::PyroTest::EnableCallLog(false);
        folder.reset();
        GUIFixture::TearDown();
    }

    // One layer "fx" at (100, 80) of size 40 x 30 with the attributes, and its effect.
    Pyro& Make(const std::string& attributes)
    {
        // Attributes are pasted into the fx element; Make("effect_file='spark.pyro'") parses
        // <scene><layers><fx effect='pyro' effect_file='spark.pyro'/></layers></scene>.
        XMLNode<char>* raw = nullptr;
        GameTools::XMLParser().ParseString("<scene><layers><fx effect='pyro' " + attributes + "/></layers></scene>",
                                           raw);
        tree.reset(raw);
        layers = std::make_unique<SceneTools::SceneLayerContainer>(raw, nullptr, nullptr, nullptr, gui->GetRootWindow());
        layer = layers->GetLayer(0);
        // The window is placed at (100, 80), which is why the kit's Emit calls carry 100 -80: y is
        // negated.
        layer->SetWindow(Quad(Vector2(100.0f, 80.0f), Vector2(40.0f, 30.0f)));
        // The factory gets the fixture's variables, so the effect's started flag
        // (fx_already_started) lands where the tests read it.
        SceneTools::SceneEffectsFactoryBase factory(nullptr, &variables);
        // A factory result that is not a Pyro would leave effect null.
        effect.reset(dynamic_cast<Pyro*>(factory.CreateEffect(layer)));
        return *effect;
    }
    // A frame of the milliseconds, the effect updated; the kit calls it made.
    std::vector<std::string> Frame(u32 milliseconds, bool paused = false)
    {
        // The log is cleared first, so the result holds only this frame's calls: the clock step
        // and the effect's Update.
        PyroParticles::PyroTest::ClearCallLog();
        StepFrame(milliseconds);
        // With paused true, the first test expects no kit calls at all.
        effect->Update(paused);
        return PyroParticles::PyroTest::CallLog();
    }
    static size_t Count(const std::vector<std::string>& calls, const std::string& prefix)
    {
        // Counts calls whose text starts with prefix (rfind at 0); "Move" matches "Move 0 0.02".
        return static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                                 [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    SceneTools::SceneVariableManager variables;
    std::unique_ptr<XMLNode<char>> tree;
    std::unique_ptr<SceneTools::SceneLayerContainer> layers;
    SceneTools::SceneLayer* layer = nullptr;
    std::unique_ptr<Pyro> effect;
};

} // namespace

TEST_F(PyroTest, StartsStepsAndStopsWithItsLayer)
{
    // The effect is not started until its first Update, and its started variable is named after
    // the layer.
    Pyro& pyro = Make("effect_file='spark.pyro'");
    EXPECT_FALSE(pyro.IsStarted());
    EXPECT_EQ(pyro.GetStartedVariable(), "fx_already_started");
    // The first frame starts it from time 0 and marks it started; 0.05 s is three steps.
    EXPECT_EQ(Frame(50), (std::vector<std::string>{
                             "CreateParticleLibrary 65807 0", "Init", "LoadPyroFile", "CreateDeviceObjects",
                             "CreateEmitter spark", "Move 0 0.02", "Emit 0 0.02 100 -80 0 1", "Move 0.02 0.02",
                             "Emit 0.02 0.02 100 -80 0 1", "Move 0.04 0.01", "Emit 0.04 0.01 100 -80 0 1"}));
    // The three steps (0.02 + 0.02 + 0.01 = 0.05 s), each a Move then an Emit at the window
    // position, leave the flag at "1" and the time equal to the frame length.
    EXPECT_EQ(variables.GetVariable("fx_already_started"), "1");
    EXPECT_NEAR(pyro.GetTime(), 0.05f, 1e-6f);
    // Emission happened, so the had-particles count is positive.
    EXPECT_GT(pyro.GetHadParticles(), 0);

    // Paused: nothing moves; the model still draws the emitter.
    EXPECT_EQ(Frame(50, true), std::vector<std::string>{});
    // Cleared so the count covers only this Render call: a paused effect still draws once.
    PyroParticles::PyroTest::ClearCallLog();
    pyro.GetDevice()->GetModel()->Render();
    EXPECT_EQ(Count(PyroParticles::PyroTest::CallLog(), "Render"), 1u);

    // Alpha 0 stops it: the kit's objects in the order of their release, time 0.
    layer->GetWindow()->SetAlpha(0.0f);
    // The frame after alpha reaches 0 releases everything in one go.
    EXPECT_EQ(Frame(10), (std::vector<std::string>{"DestroyDeviceObjects", "DeleteFile", "DeleteEmitter spark", "Done",
                                                   "DeleteLibrary"}));
    EXPECT_FALSE(pyro.IsStarted());
    EXPECT_EQ(pyro.GetEmitter(), nullptr);
    EXPECT_EQ(pyro.GetTime(), 0.0f);
    EXPECT_EQ(pyro.GetHadParticles(), 0);
    // A second hidden frame makes no kit calls, so the release happens once.
    EXPECT_EQ(Frame(10), std::vector<std::string>{});

    // Shown again, seen before: the file is read again, without a prewarm at start time 0.
    layer->GetWindow()->SetAlpha(1.0f);
    // Because fx_already_started is now "1", a 10 ms frame after restart gives one load and a
    // single Move, since 10 ms fits in one step of up to 0.02 s.
    const std::vector<std::string> again = Frame(10);
    EXPECT_EQ(Count(again, "LoadPyroFile"), 1u);
    EXPECT_EQ(Count(again, "Move"), 1u);
    // Disabling releases the kit on the next frame, as alpha 0 does.
    pyro.SetEnabled(false);
    EXPECT_EQ(Count(Frame(10), "DeleteLibrary"), 1u);
}

TEST_F(PyroTest, PrewarmFromTheStartTime)
{
    struct Case {
        std::string attributes;
        bool seen;
        size_t prewarm; // Move steps of 0.2 s before the frame's own
        size_t warnings;
    };
    // Prewarm runs when the effect was seen before or hot_start is set. 3 s / 0.2 s gives 15
    // steps, and 0.1 s still takes one step. 1e9 s is capped at kMaxPrewarmSteps with one warning.
    const Case cases[] = {
        {"start_time='3'", true, 15, 0},
        {"start_time='3'", false, 0, 0},
        {"start_time='3' hot_start='1'", false, 15, 0},
        {"start_time='0.1' hot_start='1'", false, 1, 0},
        {"start_time='1e9' hot_start='1'", false, Pyro::kMaxPrewarmSteps, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The flag is set or cleared before Make, and messages are cleared so the warning count
        // belongs to this case only.
        variables.SetVariable("fx_already_started", c.seen ? "1" : "");
        MessageManager::Instance()->ClearMessages();
        Pyro& pyro = Make("effect_file='spark.pyro' " + c.attributes);
        const std::vector<std::string> calls = Frame(10);
        // Minus one for the frame's own 10 ms step; Move and Emit come in pairs.
        EXPECT_EQ(Count(calls, "Move") - 1, c.prewarm);
        EXPECT_EQ(Count(calls, "Emit") - 1, c.prewarm);
        if (c.prewarm > 0) {
            // Index 5 follows the five setup calls (CreateParticleLibrary to CreateEmitter), so
            // prewarm starts at time 0 with a 0.2 s step.
            EXPECT_EQ(calls[5], "Move 0 0.2");
            EXPECT_EQ(calls[6], "Emit 0 0.2 100 -80 0 1");
        }
        // Every case leaves the flag at "1", including the one that did not prewarm.
        EXPECT_EQ(variables.GetVariable("fx_already_started"), "1");
        // For example, 15 x 0.2 = 3 s, less 0.01 of float slack; the frame's own 10 ms comes on
        // top.
        EXPECT_GE(pyro.GetTime(), c.prewarm * 0.2f - 0.01f);
        u32 warnings = 0;
        // Counts warning-level messages; only the capped case is expected to log one.
        for (u32 i = 0; i < MessageManager::Instance()->GetMessageCount(); ++i) {
            warnings += MessageManager::Instance()->GetMessage(i).level == MessageManager::LevelWarning ? 1 : 0;
        }
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST_F(PyroTest, ManualLoopRestartsAOneShotEffect)
{
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop);
        // The flag is cleared so each pass starts the effect afresh.
        variables.SetVariable("fx_already_started", "");
        // offset_movement='1' makes the effect emit at the origin instead of the window position,
        // as checked on frame 0.
        Pyro& pyro = Make(std::string("effect_file='once.pyro' offset_movement='1'") + (loop ? " manual_loop='1'" : ""));
        // Emission for 0.1 s, particles for 0.2 s more: the last one is gone within half a second.
        size_t resets = 0;
        bool emptyAfterwards = true;
        // Ten 50 ms frames are 0.5 s, past the 0.1 s of emission and the 0.2 s of particle life.
        for (int i = 0; i < 10; ++i) {
            const std::vector<std::string> calls = Frame(50);
            resets += Count(calls, "Reset");
            // Only the last two frames (0.45 s and 0.5 s) are checked for emptiness, and only
            // without looping.
            if (i >= 8 && !loop) {
                emptyAfterwards = emptyAfterwards && !pyro.GetEmitter()->HasParticles();
            }
            if (i == 0) {
                // Index 6 is the first Emit, after the five setup calls and "Move 0 0.02".
                EXPECT_EQ(calls[6], "Emit 0 0.02 0 0 0 1") << "offset movement emits at the origin";
            }
        }
        if (loop) {
            // With manual_loop, a Reset restarts the time from 0, so after 0.5 s the time is below
            // 0.5.
            EXPECT_GE(resets, 1u);
            EXPECT_LT(pyro.GetTime(), 0.5f) << "restarted from 0";
        } else {
            EXPECT_EQ(resets, 0u);
            EXPECT_TRUE(emptyAfterwards);
            // Without looping, time accumulates to 10 x 0.05 = 0.5 s.
            EXPECT_NEAR(pyro.GetTime(), 0.5f, 1e-4f);
        }
    }
}

TEST_F(PyroTest, BadInput)
{
    // A missing effect_file and an empty one both throw FatalError from Make, and the empty case
    // names the layer.
    EXPECT_THROW(Make(""), FatalError);
    try {
        Make("effect_file=''");
        ADD_FAILURE() << "no fatal";
    } catch (const FatalError& error) {
        EXPECT_EQ(WideToString(error.GetMessage()), "Pyro effect hasnt effect file_name (fx)");
    }
    // An unreadable file: its error and the path.
    Make("effect_file='missing.pyro'");
    // A missing file fails only when the first frame loads it, not in Make; the message carries
    // the path with backslashes.
    try {
        Frame(10);
        ADD_FAILURE() << "no fatal";
    } catch (const FatalError& error) {
        const std::string text = WideToString(error.GetMessage());
        EXPECT_NE(text.find(" file data\\scenes\\common\\particles\\missing.pyro"), std::string::npos) << text;
    }
    effect.reset();
    // A file without emitters: the kit's own error for the empty name.
    Make("effect_file='none.pyro'");
    try {
        Frame(10);
        ADD_FAILURE() << "no kit error";
    } catch (const PyroParticles::PyroException& error) {
        // Here the kit's own exception type, not FatalError, escapes the frame.
        EXPECT_EQ(error.GetMessage(), "Unable to find Pyro emitter ''");
    }
}

TEST_F(PyroTest, DeviceTables)
{
    Pyro& pyro = Make("effect_file='spark.pyro'");
    Frame(10);
    PyroDevice& device = *pyro.GetDevice();
    // After one frame the device's blend source is 4; the loop below then overwrites it.
    EXPECT_EQ(device.GetBlendSource(), 4u);

    // Blend codes 1 to 10 kept, others 0.
    const std::uint32_t codes[][2] = {{1, 1}, {5, 5}, {10, 10}, {0, 0}, {11, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& code : codes) {
        // Destination 3 passes through every time. Only the source is range-checked, so 11 and
        // 0xFFFFFFFF become 0.
        device.SetBlendMode(code[0], 3);
        EXPECT_EQ(device.GetBlendSource(), code[1]) << code[0];
        EXPECT_EQ(device.GetBlendDestination(), 3u);
    }

    // Indices quad by quad, in 16-bit entries and, past 65535 of them, in 32-bit ones.
    for (std::uint32_t vertices : {8u, 48000u}) {
        // 28 bytes is the seven-float kit vertex used below. Six indices per four vertices: 8
        // vertices give 12 indices and 48000 give 72000. 72000 is past 65535, so 32-bit entries
        // are needed, while 40000 would give 60000.
        SceneTools::PyroVertexBuffer buffer(vertices, 28, 0);
        IndexBuffer* indices = buffer.GetIndices();
        ASSERT_NE(indices, nullptr);
        EXPECT_EQ(indices->GetIndexCount(), vertices * 6 / 4);
        EXPECT_EQ(indices->Is32Bit() != 0, vertices > 40000);
        // For 48000 vertices: last = 72000 - 6 = 71994 and base = 47996, so the last quad is
        // 47996, 47997, 47998, 47998, 47997, 47999; the first quad has the same pattern from 0.
        const u32 last = vertices * 6 / 4 - 6;
        const u32 base = vertices - 4;
        const u32 expected[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
        for (u32 i = 0; i < 6; ++i) {
            EXPECT_EQ(indices->GetIndex(i), expected[i] - base) << vertices;
            EXPECT_EQ(indices->GetIndex(last + i), expected[i]) << vertices;
        }
        EXPECT_EQ(buffer.GetVertices()->GetVertexCount(), vertices);
    }

    // A quad: kit corners k become vertices 0, 2, 3, 1, y negated, alpha times the window's alpha.
    SceneTools::PyroVertexBuffer quad(8, 28, 0);
    // Window alpha 0.5 halves the colour's alpha byte: 0xC8 (200) becomes 0x64 (100), and the RGB
    // bytes are kept.
    layer->GetWindow()->SetAlpha(0.5f);
    // Writes kit vertices straight into the buffer: seven floats per corner, with the packed ARGB
    // colour copied over float 4.
    auto* kit = static_cast<float*>(quad.GetBuffer());
    for (int k = 0; k < 4; ++k) {
        const std::uint32_t argb = 0xC8102030u + static_cast<std::uint32_t>(k);
        const float vertex[7] = {10.0f + k, 20.0f + k, 0, 1, 0, 0.25f * k, 0.5f};
        std::memcpy(kit + 7 * k, vertex, sizeof vertex);
        std::memcpy(kit + 7 * k + 4, &argb, 4);
    }
    // The buffer holds 8 / 4 = 2 quads, so the requested 5 are clamped and 12 indices remain.
    EXPECT_EQ(device.DrawQuads(&quad, 5, 5), Graphics::kOk) << "counts clamped to the buffer's quads";
    EXPECT_EQ(quad.GetIndices()->GetIndexCount(), 12u);
    const auto* engine = quad.GetVertices()->LockVertices<ColouredVertex>(0, 4);
    // Kit corner k lands at engine vertex order[k]: corner 1 at vertex 2, corner 2 at 3 and corner
    // 3 at 1.
    const int order[4] = {0, 2, 3, 1};
    for (int k = 0; k < 4; ++k) {
        const ColouredVertex& v = engine[order[k]];
        EXPECT_EQ(v.position.x, 10.0f + k);
        EXPECT_EQ(v.position.y, -(20.0f + k));
        EXPECT_EQ(v.color, 0x64102030u + static_cast<std::uint32_t>(k)) << k;
        EXPECT_EQ(v.u, 0.25f * k);
    }
    quad.GetVertices()->Unlock();

    // Textures: a 100 x 60 bitmap in a 128 x 64 picture, the rest transparent black; unique names; a
    // bitmap wider than a texture can be refused.
    std::vector<std::uint32_t> pixels(100 * 60, 0xFF336699u);
    // Two textures are made from the same bitmap to check that their generated names differ.
    Graphics::CBitmap bitmap(100, 60, pixels.data(), 0);
    Graphics::ITexture* first = nullptr;
    Graphics::ITexture* second = nullptr;
    ASSERT_EQ(device.CreateTexture(&first, &bitmap, 0), Graphics::kOk);
    ASSERT_EQ(device.CreateTexture(&second, &bitmap, 0), Graphics::kOk);
    // The unique_ptrs delete both textures at the end of the test.
    std::unique_ptr<Graphics::ITexture> own1(first);
    std::unique_ptr<Graphics::ITexture> own2(second);
    auto* texture = static_cast<SceneTools::PyroTexture*>(first);
    // The device keeps the most recently created texture as current.
    EXPECT_EQ(device.GetCurrentTexture(), second);
    EXPECT_NE(texture->GetName(), static_cast<SceneTools::PyroTexture*>(second)->GetName());
    EXPECT_EQ(texture->GetName().rfind("dummy_particle_texture_name_", 0), 0u);
    Texture2D* engineTexture = texture->GetShader()->GetStageTexture(0, 0);
    ASSERT_NE(engineTexture, nullptr);
    Image* picture = engineTexture->GetTextureImage()->GetImage(0);
    // The picture is 128 x 64, the next powers of two above the 100 x 60 bitmap.
    ASSERT_EQ(picture->GetWidth(), 128u);
    ASSERT_EQ(picture->GetHeight(), 64u);
    // Reads the 32-bit pixel at (x, y) with a row pitch of 128 x 4 bytes.
    auto at = [&](u32 x, u32 y) {
        std::uint32_t value = 0;
        std::memcpy(&value, picture->GetData() + (static_cast<std::size_t>(y) * 128 + x) * 4, 4);
        return value;
    };
    EXPECT_EQ(at(0, 0), 0xFF336699u);
    EXPECT_EQ(at(99, 59), 0xFF336699u);
    // Just past the bitmap on the right and below it, and at the far corner, the picture is
    // transparent black (0).
    EXPECT_EQ(at(100, 0), 0u);
    EXPECT_EQ(at(0, 60), 0u);
    EXPECT_EQ(at(127, 63), 0u);

    // A 40000-pixel-wide bitmap is refused: creation reports kFailed and leaves the out pointer
    // null.
    std::vector<std::uint32_t> row(40000, 0xFFFFFFFFu);
    Graphics::CBitmap wide(40000, 1, row.data(), 0);
    Graphics::ITexture* refused = nullptr;
    EXPECT_EQ(device.CreateTexture(&refused, &wide, 0), Graphics::kFailed);
    EXPECT_EQ(refused, nullptr);
    Graphics::ITexture* byName = nullptr;
    // The device answers kFailed when asked to load a texture from a file name.
    EXPECT_EQ(device.CreateTextureFromFile(&byName, "a.png", 0), Graphics::kFailed);
}
