/*
 * Tests the shader manager and its shaders against a recording render system whose fake textures
 * are counted. Device-side effects show up as log lines, and texture lifetimes as counts. Shaders
 * are built from descriptors. The manager keys shared texture sets by frame count and name, reuses
 * sets and cached textures, and must release each one when shaders are destroyed or the manager is
 * deleted. Update turns a stage's animation frame into a slot and a cell matrix. Apply sends
 * blending, texture, filtering, addressing and that matrix through the render system's setters,
 * skipping what is unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/AnimationControl.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/ShaderTextures.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VertexBuffer.h"
#include "render/support/RecordingRenderSystem.h"

using namespace LumoraEngine;
using RenderTests::FakeTexture;
using RenderTests::RecordingRenderSystem;

namespace {

class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recording system is installed before the manager is made. Its logs are cleared
        // afterwards, so tests do not see what the manager did on construction.
        renderer = new RecordingRenderSystem();
        RenderSystem::Instance(renderer);
        manager = std::make_unique<ShaderManager>();
        renderer->created.clear();
        renderer->log.clear();
    }

    void TearDown() override
    {
        manager.reset();
        // Deleting the manager must release every fake texture, the placeholder included.
        EXPECT_EQ(FakeTexture::LiveCount(), 0);
    }

    // The texture set that the given stage draws from.
    ShaderTextures* SetOf(const Shader* shader, u32 stage = 0) { return shader->GetStageState(stage)->textures; }
    u32 LiveSets() const { return manager->GetTexturesManager()->GetLiveCount(); }
    u32 CachedTextures() const { return manager->GetTextureManager()->GetTextureCount(); }

    RecordingRenderSystem* renderer = nullptr;
    std::unique_ptr<ShaderManager> manager;
};

// One frame-sheet stage of frames frames laid out in columns x rows cells, with rate 0 and both
// flags false.
ShaderDescriptor SheetDescription(const std::string& name, u16 frames, i32 columns, i32 rows)
{
    ShaderDescriptor description;
    description.AddFrameSheet(name, frames, Point(columns, rows), 0.0f, false, false);
    return description;
}

} // namespace

TEST_F(ShaderTest, KeyJoinsFrameCountsAndNames)
{
    ShaderDescriptor description;
    description.AddTexture("a\\b", false, false);
    description.AddNumberedFrames("c", 8, 10.0f, false, false);
    std::string key = "stale";
    ShaderManager::MakeShaderKey(description, key);
    // Each stage adds its frame count, a '%', and its texture name. A plain texture counts as 1
    // frame.
    EXPECT_EQ(key, "1%a\\b8%c");
    ShaderManager::MakeShaderKey(ShaderDescriptor(), key);
    // A descriptor without stages gives an empty key and overwrites what key held.
    EXPECT_EQ(key, "");
}

TEST_F(ShaderTest, SharedSetsCountShadersAndBalanceToZero)
{
    // The built-in material holds one set and the placeholder texture for the manager's life.
    EXPECT_EQ(LiveSets(), 1u);
    EXPECT_EQ(CachedTextures(), 1u);
    EXPECT_EQ(manager->GetShaderCount(), 0u);

    ShaderDescriptor plain;
    plain.AddTexture("tex\\a", false, false);
    ShaderDescriptor blended(plain);
    blended.SetAlphaBlend();

    Shader* first = manager->CreateShader(plain, ShaderManager::ShareManaged, true, false, -1);
    Shader* second = manager->CreateShader(blended, ShaderManager::ShareManaged, true, false, -1);
    // Blending is off unless SetAlphaBlend was called on the descriptor.
    EXPECT_FALSE(first->blending);
    EXPECT_TRUE(second->blending);
    // 4 is the source factor SetAlphaBlend sets; it shows later in the log as Blend 4 5.
    EXPECT_EQ(second->sourceFactor, 4);
    // Blending is not part of the sharing rule, so both shaders draw from one set holding two
    // references, and the texture is created only once.
    ASSERT_EQ(SetOf(first), SetOf(second));
    EXPECT_EQ(SetOf(first)->GetRefCount(), 2u);
    EXPECT_EQ(LiveSets(), 2u);
    EXPECT_EQ(renderer->created, std::vector<std::string>{"tex\\a"});
    EXPECT_EQ(manager->GetShaderCount(), 2u);
    EXPECT_EQ(manager->GetManagedShaderCount(), 2u);

    // Destroying the first erases exactly its own entry; the second keeps the set and its texture.
    ShaderTextures* set = SetOf(second);
    manager->DestroyShader(first);
    EXPECT_EQ(manager->GetShaderCount(), 1u);
    EXPECT_EQ(manager->GetManagedShaderCount(), 1u);
    EXPECT_EQ(set->GetRefCount(), 1u);
    ASSERT_NE(second->GetStageTexture(0, 0), nullptr);
    EXPECT_EQ(second->GetStageTexture(0, 0)->GetName(), "tex\\a");
    // The texture's one remaining reference belongs to the set.
    EXPECT_EQ(second->GetStageTexture(0, 0)->GetRefCount(), 1);

    // A later shader of the key shares with the one that remains.
    Shader* third = manager->CreateShader(plain, ShaderManager::ShareUnmanaged, true, false, -1);
    EXPECT_EQ(SetOf(third), set);
    EXPECT_EQ(set->GetRefCount(), 2u);
    EXPECT_TRUE(third->IsUnmanaged());
    EXPECT_EQ(manager->GetManagedShaderCount(), 1u);

    manager->DestroyShader(second);
    manager->DestroyShader(third);
    EXPECT_EQ(manager->GetShaderCount(), 0u);
    EXPECT_EQ(manager->GetManagedShaderCount(), 0u);
    EXPECT_EQ(LiveSets(), 1u);
    EXPECT_EQ(CachedTextures(), 1u);
    // Only the placeholder fake texture is still alive.
    EXPECT_EQ(FakeTexture::LiveCount(), 1);
}

TEST_F(ShaderTest, SharingRequiresTheSameSlotsCellsAndMipMaps)
{
    // Every case below has the same key as base, 8%fx\s00. Each states whether it may share base's
    // set and how many slots its set has.
    const ShaderDescriptor base = SheetDescription("fx\\s00", 8, 4, 2);
    Shader* original = manager->CreateShader(base, ShaderManager::ShareManaged, true, false, -1);
    ASSERT_EQ(SetOf(original)->GetSlotCount(), 1u);

    struct Case {
        const char* name;
        ShaderDescriptor description;
        bool shares;
        u32 slots;
    };
    std::vector<Case> cases;
    {
        ShaderDescriptor d;
        d.AddNumberedFrames("fx\\s00", 8, 0.0f, false, false);
        // Numbered frames load one texture per frame, giving 8 slots, so they cannot reuse the
        // one-slot sheet set.
        cases.push_back({"numbered frames", d, false, 8});
    }
    cases.push_back({"other cells", SheetDescription("fx\\s00", 8, 8, 1), false, 1});
    {
        ShaderDescriptor d;
        d.AddFrameSheet("fx\\s00", 8, Point(4, 2), 0.0f, true, false);
        cases.push_back({"mip-maps", d, false, 1});
    }
    {
        ShaderDescriptor d;
        d.AddFrameSheet("fx\\s00", 8, Point(4, 2), 25.0f, false, true);
        d.SetAlphaBlend();
        d.filtering = false;
        // Frame rate, clamping, blending and filtering all differ here, yet none of them blocks
        // sharing.
        cases.push_back({"rate, clamp, blend and filter", d, true, 1});
    }

    std::vector<Shader*> made;
    for (const Case& c : cases) {
        std::string key;
        ShaderManager::MakeShaderKey(c.description, key);
        EXPECT_EQ(key, "8%fx\\s00") << c.name;
        Shader* shader = manager->CreateShader(c.description, ShaderManager::ShareManaged, true, false, -1);
        EXPECT_EQ(SetOf(shader) == SetOf(original), c.shares) << c.name;
        EXPECT_EQ(SetOf(shader)->GetSlotCount(), c.slots) << c.name;
        made.push_back(shader);
    }
    // Every shader made here is counted, all of them under the one key.
    EXPECT_EQ(manager->GetShaderCount(), 1u + cases.size());
    // A kind that matches an entry further down the key's list shares with that one.
    Shader* numbered = manager->CreateShader(cases[0].description, ShaderManager::ShareManaged, true, false, -1);
    EXPECT_EQ(SetOf(numbered), SetOf(made[0]));
    made.push_back(numbered);

    for (Shader* shader : made) {
        manager->DestroyShader(shader);
    }
    manager->DestroyShader(original);
    EXPECT_EQ(manager->GetShaderCount(), 0u);
    // Back to the built-in material's set and the placeholder.
    EXPECT_EQ(LiveSets(), 1u);
    EXPECT_EQ(CachedTextures(), 1u);
}

TEST_F(ShaderTest, OwnTexturesAndStagelessShadersStayOutOfTheMap)
{
    ShaderDescriptor description;
    description.AddTexture("tex\\own", false, false);
    Shader* shared = manager->CreateShader(description, ShaderManager::ShareManaged, true, false, -1);
    Shader* own = manager->CreateShader(description, ShaderManager::ShareNone, true, false, -1);
    // 7 is none of the named share modes; the shader behaves as under ShareNone.
    Shader* odd = manager->CreateShader(description, 7, true, false, -1);
    Shader* empty = manager->CreateShader(ShaderDescriptor(), ShaderManager::ShareManaged, true, false, -1);
    EXPECT_NE(SetOf(own), SetOf(shared));
    EXPECT_NE(SetOf(odd), SetOf(shared));
    EXPECT_TRUE(own->IsUnmanaged());
    EXPECT_TRUE(odd->IsUnmanaged());
    EXPECT_FALSE(empty->IsUnmanaged());
    EXPECT_EQ(empty->GetStageCount(), 0u);
    // Only the ShareManaged shader with stages is counted. The own-set, odd-mode and stageless
    // shaders are not.
    EXPECT_EQ(manager->GetShaderCount(), 1u);
    EXPECT_EQ(manager->GetManagedShaderCount(), 1u);
    // One texture per name, whatever set asks for it.
    EXPECT_EQ(own->GetStageTexture(0, 0), shared->GetStageTexture(0, 0));
    // Three references, one for each of the three shaders with stages.
    EXPECT_EQ(shared->GetStageTexture(0, 0)->GetRefCount(), 3);

    for (Shader* shader : {shared, own, odd, empty}) {
        manager->DestroyShader(shader);
    }
    // A null shader is accepted and leaves the counts unchanged.
    manager->DestroyShader(nullptr);
    EXPECT_EQ(manager->GetShaderCount(), 0u);
    EXPECT_EQ(LiveSets(), 1u);
    EXPECT_EQ(CachedTextures(), 1u);
}

TEST_F(ShaderTest, CopiesShareTexturesAndAreUpdated)
{
    const ShaderDescriptor description = SheetDescription("fx\\sheet", 8, 4, 2);
    // ShareNone keeps the original out of the manager's count.
    Shader* original = manager->CreateShader(description, ShaderManager::ShareNone, true, false, -1);
    original->GetStageAnimation(0)->SetFrame(5.0f);
    original->Update();

    // The copy reuses the original's set and carries its animation frame and cell offset. It is
    // registered as managed even though the original was not.
    Shader* copy = manager->CreateShaderCopy(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_FALSE(copy->IsUnmanaged());
    EXPECT_EQ(SetOf(copy), SetOf(original));
    EXPECT_EQ(SetOf(copy)->GetRefCount(), 2u);
    EXPECT_FLOAT_EQ(copy->GetStageAnimation(0)->GetFrame(), 5.0f);
    EXPECT_FLOAT_EQ(copy->GetStageState(0)->offset.x, original->GetStageState(0)->offset.x);
    EXPECT_EQ(manager->GetShaderCount(), 1u);
    EXPECT_EQ(manager->GetManagedShaderCount(), 1u);

    // A plain description makes a shader with textures of its own, registered the same way.
    Shader* fromDescription = manager->CreateShaderCopy(&description);
    EXPECT_NE(SetOf(fromDescription), SetOf(original));
    EXPECT_EQ(manager->GetManagedShaderCount(), 2u);
    // A null source gives no shader.
    EXPECT_EQ(manager->CreateShaderCopy(nullptr), nullptr);

    manager->DestroyShader(copy);
    // Destroying the copy drops only its own reference to the set.
    EXPECT_EQ(SetOf(original)->GetRefCount(), 1u);
    manager->DestroyShader(fromDescription);
    manager->DestroyShader(original);
    EXPECT_EQ(manager->GetShaderCount(), 0u);
    EXPECT_EQ(LiveSets(), 1u);
}

TEST_F(ShaderTest, FrameSheetCellMatrix)
{
    Shader* shader = manager->CreateShader(SheetDescription("fx\\sheet", 8, 4, 2), ShaderManager::ShareNone, true,
                                           false, -1);
    AnimationControl* animation = shader->GetStageAnimation(0);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetKind(), AnimationControl::TextureFrames);
    EXPECT_EQ(animation->GetFrameCount(), 8);
    EXPECT_TRUE(animation->IsPlaying());

    // Frame 5 of 4 x 2 cells: column 1 of the bottom row of the picture.
    animation->SetFrame(5.0f);
    shader->Update();
    const ShaderStageState* state = shader->GetStageState(0);
    // A sheet is one texture, so the slot stays 0 while the cell moves.
    EXPECT_EQ(state->frame, 0);
    // Scale is 0.999 / cells on each axis: 0.999 / 4 = 0.24975 and 0.999 / 2 = 0.4995.
    EXPECT_EQ(state->scale.x, 0.24975f);
    EXPECT_EQ(state->scale.y, 0.4995f);
    // Offset is (cell + 0.0005) / cells, with rows counted from the bottom. Column 1 gives 1.0005
    // / 4 = 0.250125. Row 1 from the top of 2 is row 0 from the bottom, giving 0.0005 / 2 =
    // 0.00025.
    EXPECT_EQ(state->offset.x, 0.250125f);
    EXPECT_EQ(state->offset.y, 0.00025f);

    // Frame 0 is the top-left cell.
    animation->SetFrame(0.0f);
    shader->Update();
    EXPECT_FLOAT_EQ(state->offset.x, 0.000125f);
    // Row 0 from the top is row 1 from the bottom: 1.0005 / 2 = 0.50025.
    EXPECT_FLOAT_EQ(state->offset.y, 0.50025f);

    // The matrix reaches the device with the half-texel shift of the 256 x 128 texture.
    shader->Apply();
    const f32* matrix = renderer->GetTextureMatrix(0);
    EXPECT_FLOAT_EQ(matrix[0], 0.24975f);
    EXPECT_FLOAT_EQ(matrix[1], 0.4995f);
    // Entries 0 and 1 are the scale; 2 and 3 are the offset shifted by +0.5/256 in u and -0.5/128
    // in v.
    EXPECT_FLOAT_EQ(matrix[2], 0.000125f + 0.5f / 256.0f);
    EXPECT_FLOAT_EQ(matrix[3], 0.50025f - 0.5f / 128.0f);
    manager->DestroyShader(shader);
}

TEST_F(ShaderTest, StageShowsTheFrameSetAtOnce)
{
    // A frame sheet: the cell follows without an update, and a stopped animation stays on it.
    Shader* sheet = manager->CreateShader(SheetDescription("fx\\cells", 8, 4, 2), ShaderManager::ShareNone, true,
                                          false, -1);
    // Stopped, so any frame shown comes from SetCurrentFrame alone.
    sheet->GetStageAnimation(0)->Stop();
    // The cell offset is recomputed at once and matches frame 5 in FrameSheetCellMatrix.
    TextureStage(*sheet, 0).SetCurrentFrame(5);
    const ShaderStageState* cell = sheet->GetStageState(0);
    EXPECT_EQ(sheet->GetStageAnimation(0)->GetFrameIndex(), 5);
    EXPECT_EQ(cell->offset.x, 0.250125f);
    EXPECT_EQ(cell->offset.y, 0.00025f);
    sheet->Update();
    EXPECT_EQ(cell->offset.x, 0.250125f);
    // Another stage index does nothing.
    TextureStage(*sheet, 1).SetCurrentFrame(2);
    EXPECT_EQ(cell->offset.x, 0.250125f);
    manager->DestroyShader(sheet);

    // Numbered frames: the frame picks the slot; a negative frame is the first.
    ShaderDescriptor numbered;
    numbered.AddNumberedFrames("fx\\n00", 10, 0.0f, false, false);
    Shader* shader = manager->CreateShader(numbered, ShaderManager::ShareNone, true, false, -1);
    TextureStage stage(*shader, 0);
    stage.SetCurrentFrame(7);
    EXPECT_EQ(shader->GetStageState(0)->frame, 7);
    stage.SetCurrentFrame(-3);
    // -3 gives slot 0.
    EXPECT_EQ(shader->GetStageState(0)->frame, 0);
    manager->DestroyShader(shader);
}

TEST_F(ShaderTest, EveryStageDrawsFromASlotItHas)
{
    struct Case {
        const char* name;
        ShaderDescriptor description;
        f32 frame;
        i32 slot;
        Vector2 scale;
        Vector2 offset;
    };
    // k is the 0.999 shrink of a cell; offsets add 0.0005 of a cell.
    const f32 k = 1.0f - 0.001f;
    std::vector<Case> cases;
    // Four cells in one row, frame 2: offset x is 2.0005 / 4, and the single row sits at 0.0005.
    cases.push_back({"one row", SheetDescription("row", 4, 4, 1), 2.0f, 0, {k / 4, k}, {2.0005f / 4, 0.0005f}});
    // Four cells in one column, frame 1: row 1 from the top is row 2 from the bottom of 4, so
    // offset y is 2.0005 / 4.
    cases.push_back({"one column", SheetDescription("column", 4, 1, 4), 1.0f, 0, {k, k / 4}, {0.0005f, 2.0005f / 4}});
    {
        ShaderDescriptor d;
        d.AddTexture("single", false, false);
        // A frame count on a plain texture adds no cells and no slots, so the whole picture is
        // drawn from slot 0.
        d.GetStage(0)->frameCount = 5;
        cases.push_back({"single image, five frames", d, 3.0f, 0, {1, 1}, {0, 0}});
    }
    // A sheet of one cell draws the whole picture without the shrink.
    cases.push_back({"one-cell sheet", SheetDescription("cell", 3, 1, 1), 2.0f, 0, {1, 1}, {0, 0}});
    {
        ShaderDescriptor d;
        d.AddNumberedFrames("fx\\f00", 10, 0.0f, false, false);
        cases.push_back({"numbered frames", d, 7.0f, 7, {1, 1}, {0, 0}});
    }
    {
        ShaderDescriptor d;
        d.AddNumberedFrames("fx\\g00", 10, 0.0f, false, false);
        d.GetStage(0)->columns = 5;
        d.GetStage(0)->rows = 2;
        // Cell counts on numbered frames have no effect: the frame picks the slot and the picture
        // stays whole.
        cases.push_back({"numbered frames with cells", d, 6.0f, 6, {1, 1}, {0, 0}});
    }

    for (const Case& c : cases) {
        Shader* shader = manager->CreateShader(c.description, ShaderManager::ShareNone, true, false, -1);
        shader->GetStageAnimation(0)->SetFrame(c.frame);
        shader->Update();
        const ShaderStageState* state = shader->GetStageState(0);
        EXPECT_EQ(state->frame, c.slot) << c.name;
        // The chosen slot must lie within the set's slot count.
        EXPECT_LT(static_cast<u32>(state->frame), SetOf(shader)->GetSlotCount()) << c.name;
        EXPECT_FLOAT_EQ(state->scale.x, c.scale.x) << c.name;
        EXPECT_FLOAT_EQ(state->scale.y, c.scale.y) << c.name;
        EXPECT_FLOAT_EQ(state->offset.x, c.offset.x) << c.name;
        EXPECT_FLOAT_EQ(state->offset.y, c.offset.y) << c.name;
        shader->Apply();
        // Apply binds the set's texture for that slot.
        EXPECT_EQ(renderer->GetTexture(0), SetOf(shader)->GetTexture(c.slot)) << c.name;
        EXPECT_NE(renderer->GetTexture(0), nullptr) << c.name;
        manager->DestroyShader(shader);
    }

    // Numbered frames without frames have no slot at all: nothing is bound.
    ShaderDescriptor none;
    none.AddNumberedFrames("fx\\h00", 0, 0.0f, false, false);
    Shader* shader = manager->CreateShader(none, ShaderManager::ShareNone, true, false, -1);
    EXPECT_EQ(SetOf(shader)->GetSlotCount(), 0u);
    shader->Update();
    shader->Apply();
    EXPECT_EQ(renderer->GetTexture(0), nullptr);
    // Asking for slot 0 of an empty set returns null.
    EXPECT_EQ(shader->GetStageTexture(0, 0), nullptr);
    manager->DestroyShader(shader);
}

TEST_F(ShaderTest, ApplyGoesThroughTheCachedSetters)
{
    ShaderDescriptor description;
    description.AddTexture("tex\\clamped", false, true);
    description.SetAlphaBlend();
    description.filtering = false;
    Shader* shader = manager->CreateShader(description, ShaderManager::ShareManaged, true, false, -1);

    shader->Apply();
    // Blending on with factors 4 and 5, then the texture, filtering off, and clamping on both
    // axes. Last comes the matrix with scale 1 and the half-texel shift of the 256 x 128 fake:
    // 0.5/256 and -0.5/128.
    const std::vector<std::string> expected{
        "AlphaBlend 1",      "Blend 4 5",   "Texture 0 tex\\clamped", "TextureFilter 0 0",
        "AdressU 0 0",       "AdressV 0 0", "TextureMatrix 0 1 1 0.00195312 -0.00390625",
    };
    EXPECT_EQ(renderer->log, expected);

    // The same material again costs no state change.
    renderer->log.clear();
    shader->Apply();
    EXPECT_TRUE(renderer->log.empty());

    // A material without stages turns blending off and clears the units that held textures.
    Shader* empty = manager->LoadShader("no\\such\\file.srf", ShaderManager::ShareManaged, true, false, -1);
    EXPECT_EQ(empty->GetStageCount(), 0u);
    empty->Apply();
    EXPECT_EQ(renderer->log, (std::vector<std::string>{"AlphaBlend 0", "Texture 0 none"}));
    // The loaded stageless shader is not counted; only shader is.
    EXPECT_EQ(manager->GetShaderCount(), 1u);
    manager->DestroyShader(empty);
    manager->DestroyShader(shader);
}

TEST_F(ShaderTest, StagesBeyondTheDeviceUnitsAreNotBound)
{
    // A render system with one texture unit replaces the installed instance.
    RecordingRenderSystem* small = new RecordingRenderSystem(1);
    RenderSystem::Instance(small);
    ShaderDescriptor description;
    description.AddTexture("first", false, false);
    description.AddTexture("second", false, false);
    Shader* shader = manager->CreateShader(description, ShaderManager::ShareNone, true, false, -1);
    shader->Apply();
    // Only stage 0 is bound and given a matrix; stage 1 has no unit to go to.
    EXPECT_EQ(small->log, (std::vector<std::string>{"Texture 0 first", "TextureMatrix 0 1 1 0.00195312 -0.00390625"}));
    manager->DestroyShader(shader);
}

TEST_F(ShaderTest, StageTexturesHandedInAreCountedOnce)
{
    ShaderDescriptor description;
    description.AddTexture("video", false, true);
    // With the fourth argument true, the stage gets no texture at creation and nothing is created;
    // the caller hands one in.
    Shader* shader = manager->CreateShader(description, ShaderManager::ShareManaged, false, true, -1);
    EXPECT_EQ(shader->GetStageTexture(0, 0), nullptr);
    EXPECT_TRUE(renderer->created.empty());

    TextureManager* textures = manager->GetTextureManager();
    // These come straight from the texture cache with one reference each.
    Texture2D* first = textures->CreateTexture(false, "frame_a", true, false, -1);
    Texture2D* second = textures->CreateTexture(false, "frame_b", true, false, -1);
    ASSERT_NE(first, nullptr);
    shader->SetStageTexture(first, 0, 0);
    EXPECT_EQ(shader->GetStageTexture(0, 0), first);

    // Replacing gives the previous texture back to the cache.
    shader->SetStageTexture(second, 0, 0);
    EXPECT_EQ(shader->GetStageTexture(0, 0), second);
    // frame_a's reference was given back and it left the cache, leaving the placeholder and
    // frame_b.
    EXPECT_EQ(CachedTextures(), 2u);

    // The same texture handed in again keeps one reference for the set.
    second->AddRef();
    shader->SetStageTexture(second, 0, 0);
    // The extra reference taken above is dropped, because the set already holds second.
    EXPECT_EQ(second->GetRefCount(), 1);

    // A slot or stage the shader does not have gives the reference straight back.
    Texture2D* stray = textures->CreateTexture(false, "stray", true, false, -1);
    // Slot 3 does not exist on this one-slot stage.
    shader->SetStageTexture(stray, 3, 0);
    EXPECT_EQ(CachedTextures(), 2u);
    stray = textures->CreateTexture(false, "stray", true, false, -1);
    // Stage 5 does not exist either.
    shader->SetStageTexture(stray, 0, 5);
    EXPECT_EQ(CachedTextures(), 2u);

    manager->DestroyShader(shader);
    // Destroying the shader releases frame_b, leaving only the placeholder.
    EXPECT_EQ(CachedTextures(), 1u);
}

TEST_F(ShaderTest, LazyNumberedFramesLoadOnlyWhatIsDrawn)
{
    ShaderDescriptor description;
    description.AddNumberedFrames("fx\\f00", 10, 0.0f, false, false);
    // Third argument false: the set gets a slot for each of the ten frames, but no texture is
    // created yet.
    Shader* lazy = manager->CreateShader(description, ShaderManager::ShareNone, false, false, -1);
    EXPECT_EQ(SetOf(lazy)->GetSlotCount(), 10u);
    EXPECT_TRUE(renderer->created.empty());

    lazy->GetStageAnimation(0)->SetFrame(3.0f);
    lazy->Update();
    lazy->Apply();
    // Drawing frame 3 creates only that frame's texture, named with 03 in place of 00, and binds
    // it while it is still deferred.
    EXPECT_EQ(renderer->created, std::vector<std::string>{"fx\\f03"});
    EXPECT_TRUE(renderer->GetTexture(0)->IsDeferred());
    // Asking for a slot's texture also creates it on demand.
    ASSERT_NE(lazy->GetStageTexture(5, 0), nullptr);
    EXPECT_EQ(renderer->created, (std::vector<std::string>{"fx\\f03", "fx\\f05"}));
    manager->DestroyShader(lazy);

    renderer->created.clear();
    // Third argument true loads all ten at once. The last argument, 30, becomes the textures' idle
    // limit, checked here on the last one.
    Shader* eager = manager->CreateShader(description, ShaderManager::ShareNone, true, false, 30);
    EXPECT_EQ(renderer->created.size(), 10u);
    EXPECT_EQ(renderer->created.back(), "fx\\f09");
    EXPECT_EQ(eager->GetStageTexture(9, 0)->GetIdleLimit(), 30);
    EXPECT_FALSE(eager->GetStageTexture(9, 0)->IsDeferred());
    manager->DestroyShader(eager);
    EXPECT_EQ(CachedTextures(), 1u);
}

TEST_F(ShaderTest, StageNamingBadTextureGetsThePlaceholder)
{
    ShaderDescriptor description;
    description.AddTexture("bad_texture", false, false);
    Shader* shader = manager->CreateShader(description, ShaderManager::ShareManaged, true, false, -1);
    Texture2D* texture = shader->GetStageTexture(0, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), "bad_texture");
    EXPECT_EQ(texture->GetWidth(), 64u);
    // Two references: the built-in material's and this shader's set.
    EXPECT_EQ(texture->GetRefCount(), 2);
    // The placeholder is reused, so the render system creates nothing.
    EXPECT_TRUE(renderer->created.empty());
    manager->DestroyShader(shader);
    EXPECT_EQ(CachedTextures(), 1u);
}

TEST_F(ShaderTest, ManagerDeletesWhatIsStillRegistered)
{
    ShaderDescriptor description;
    description.AddTexture("left\\over", false, false);
    // Four shaders are left registered: two ShareManaged, one ShareUnmanaged and a copy. Only the
    // unmanaged one is outside the managed count.
    manager->CreateShader(description, ShaderManager::ShareManaged, true, false, -1);
    manager->CreateShader(description, ShaderManager::ShareUnmanaged, true, false, -1);
    Shader* copy = manager->CreateShaderCopy(manager->CreateShader(description, ShaderManager::ShareManaged, true,
                                                                   false, -1));
    EXPECT_NE(copy, nullptr);
    EXPECT_EQ(manager->GetShaderCount(), 4u);
    EXPECT_EQ(manager->GetManagedShaderCount(), 3u);
    // The fixture's tear-down deletes the manager and checks that no texture is left alive.
}

namespace {

// Vertices in memory only, for the half-texel rule.
class MemoryVertices : public VertexBuffer {
public:
    // Passes its arguments to VertexBuffer. The overrides do nothing, since only the stored vertex
    // data is read.
    MemoryVertices(i32 coloured, u32 count) : VertexBuffer(0, coloured, count) {}
    void Use() override {}
    Color UnpackColor(u32) const override { return Color(); }
    u32 PackColor(const Color&) const override { return 0; }
    u32 SetPackedAlpha(u32 packed, f32) const override { return packed; }
};

// The GUI's unit quad, corners (1, 0), (1, 1), (0, 0), (0, 1), with the texture coordinates of a
// picture mapped onto it by the function.
std::unique_ptr<MemoryVertices> Quad(i32 coloured, Vector2 (*uv)(f32 x, f32 y), u32 count = 4)
{
    auto vertices = std::make_unique<MemoryVertices>(coloured, count);
    const f32 corners[4][2] = {{1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}};
    // Texture coordinates sit at byte 24 of each record, or at 28 when a colour is stored.
    const std::size_t uvOffset = coloured != 0 ? 28 : 24;
    u8* data = vertices->Lock(0, count);
    for (u32 i = 0; i < count; ++i) {
        u8* record = data + static_cast<std::size_t>(i) * vertices->GetStride();
        // Corners repeat every four vertices, so an eight-vertex buffer holds the quad twice.
        const Vector2 t = uv(corners[i % 4][0], corners[i % 4][1]);
        // Only the position's x and y are written.
        std::memcpy(record, &corners[i % 4][0], 4);
        std::memcpy(record + 4, &corners[i % 4][1], 4);
        std::memcpy(record + uvOffset, &t.x, 4);
        std::memcpy(record + uvOffset + 4, &t.y, 4);
    }
    vertices->Unlock();
    return vertices;
}

} // namespace

TEST_F(ShaderTest, HalfTexelOffsetFollowsThePicturesTurn)
{
    struct Row {
        const char* name;
        Vector2 (*uv)(f32 x, f32 y);
        i32 coloured;
        i32 u;
        i32 v;
    };
    // Upright gives u +1 and v -1, the same as the default. Mirroring an axis flips that axis's
    // sign, and the two quarter turns give -1, -1 and +1, +1.
    const Row rows[] = {
        {"upright", [](f32 x, f32 y) { return Vector2(x, y); }, 0, 1, -1},
        {"upright, coloured", [](f32 x, f32 y) { return Vector2(x, y); }, 1, 1, -1},
        {"a cell of a sheet", [](f32 x, f32 y) { return Vector2(0.25f + 0.25f * x, 0.5f * y); }, 1, 1, -1},
        {"mirrored left-right", [](f32 x, f32 y) { return Vector2(1.0f - x, y); }, 1, -1, -1},
        {"mirrored top-bottom", [](f32 x, f32 y) { return Vector2(x, 1.0f - y); }, 1, 1, 1},
        {"turned one way", [](f32 x, f32 y) { return Vector2(y, 1.0f - x); }, 1, -1, -1},
        {"turned the other way", [](f32 x, f32 y) { return Vector2(1.0f - y, x); }, 1, 1, 1},
        {"one texel everywhere", [](f32, f32) { return Vector2(0.5f, 0.5f); }, 1, 1, -1},
    };
    for (const Row& row : rows) {
        const Shader::HalfTexelSigns signs = Shader::HalfTexelSignsOf(Quad(row.coloured, row.uv).get());
        EXPECT_EQ(signs.u, row.u) << row.name;
        EXPECT_EQ(signs.v, row.v) << row.name;
    }
    // Anything but a quad of four vertices draws upright.
    const Shader::HalfTexelSigns many =
        Shader::HalfTexelSignsOf(Quad(1, [](f32 x, f32 y) { return Vector2(1.0f - x, y); }, 8).get());
    EXPECT_EQ(many.u, 1);
    EXPECT_EQ(many.v, -1);
    // A null buffer also gives the default.
    EXPECT_EQ(Shader::HalfTexelSignsOf(nullptr).u, 1);

    // The signs move the texture matrix's offset (a 256 x 128 texture: half a texel is 1/512, 1/256).
    ShaderDescriptor description;
    description.AddTexture("tex\\turned", false, true);
    Shader* shader = manager->CreateShader(description, ShaderManager::ShareManaged, true, false, -1);
    Shader::HalfTexelSigns turned;
    turned.u = -1;
    turned.v = 1;
    // The signs multiply the half-texel terms: u -1 gives -0.5/256 and v +1 gives +0.5/128, the
    // reverse of the default matrix in ApplyGoesThroughTheCachedSetters.
    shader->Apply(turned);
    EXPECT_EQ(renderer->log.back(), "TextureMatrix 0 1 1 -0.00195312 0.00390625");
    manager->DestroyShader(shader);
}
