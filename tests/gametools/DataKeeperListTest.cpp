/*
 * Tests DataKeeper through several cases: parsing an XML resource list into queued declarations
 * with their defaults, and the split of a queue over load steps with rising progress. Further
 * cases cover the step counts of an empty queue, and where generated per-frame texture records
 * land in the queue. The rest cover refused duplicates, fallbacks and log lines for unknown names,
 * and errors from a missing pack or list. The fixture adds a ParticleSystemManager singleton to
 * the GUI fixture and a media data tree that the tests write files into.
 */
#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "gametools/DataKeeper.h"
#include "gametools/TexturePack.h"
#include "gametools/support/MediaFixture.h"
#include "gui/support/GUIFixture.h"
#include "tools/media/TexturePackWriter.h"

using namespace GameTools;
using namespace GameToolsTests;
using namespace LumoraEngine;

namespace {

// The list mixes nested groups, every resource kind and one unknown element; ten elements, of
// which nine become declarations.
const char* const kList = R"(<resources>
  <ui><buttons><shader name="ok" texture_name="ok_tex" alpha_blend="1"/></buttons></ui>
  <resources><model name="self"/></resources>
  <model name="crate" file_name="crate.mdl" color_verticies="0" animation_speed="-0.00005" temporary_textures="0"/>
  <model name="still" file_name="\data\models\still.mdl" animation_speed="-0.0002"/>
  <particles name="fx" file_name="fx.psf" temporary_textures="0"/>
  <texture_pack name="pack" file_name="..\packs\ui.tpf"/>
  <shader name="anim" texture_name="frame00" frame_count="3" animation_speed="5" mip_map="1" border_clamp="0"
          life_time="7" do_not_skip_frames="1" temporary_textures="0"/>
  <shader name="sheet" texture_name="sheet" frame_count="4" net_size="2 2"/>
  <shader name="bare"/>
  <unknown name="x"/>
</resources>)";

} // namespace

class DataKeeperTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        ParticleSystemManager::Instance(new ParticleSystemManager());
        tree = std::make_unique<MediaDataTree>("data_keeper");
    }
    void TearDown() override
    {
        // The data tree goes before the base teardown, the reverse of SetUp's order.
        tree.reset();
        GUIFixture::TearDown();
    }
    // Linear search of the queue by declaration name; nullptr when no declaration has that name.
    const DataKeeper::Declaration* Find(const DataKeeper& keeper, const std::string& name)
    {
        for (u32 i = 0; i < keeper.GetQueueLength(); ++i) {
            if (keeper.GetDeclaration(i).name == name) {
                return &keeper.GetDeclaration(i);
            }
        }
        return nullptr;
    }
    std::unique_ptr<MediaDataTree> tree;
};

TEST_F(DataKeeperTest, ResourceListGrammarAndDefaults)
{
    tree->WriteText("data\\lists\\res.xml", kList);
    DataKeeper keeper;
    keeper.LoadResourcesFile("data\\lists\\res.xml", false);
    ASSERT_EQ(9u, keeper.GetQueueLength());
    // Nested group elements join into the declared name: ui, buttons and ok give "ui/buttons/ok".
    const auto* ok = Find(keeper, "ui/buttons/ok");
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ(DataKeeper::KindShader, ok->kind);
    EXPECT_TRUE(ok->material->blending);
    ASSERT_EQ(1u, ok->material->GetStageCount());
    EXPECT_EQ(ShaderTextureStage::KindSingle, ok->material->GetStage(0)->kind);
    // A texture name is taken relative to the list's own folder.
    EXPECT_EQ("data\\lists\\ok_tex", ok->material->GetStage(0)->fileName);
    EXPECT_EQ(0, ok->material->GetStage(0)->wrap); // clamped by default
    EXPECT_TRUE(ok->temporaryTextures);
    EXPECT_EQ(-1, ok->lifeTime);

    const auto* self = Find(keeper, "self");
    ASSERT_NE(nullptr, self);
    EXPECT_EQ("data\\lists\\res.xml", self->path); // no file name: the list itself
    EXPECT_TRUE(self->colouredVertices);
    EXPECT_FALSE(self->animated);

    const auto* crate = Find(keeper, "crate");
    EXPECT_EQ("data\\lists\\crate.mdl", crate->path);
    EXPECT_FALSE(crate->colouredVertices);
    EXPECT_TRUE(crate->animated);
    EXPECT_FLOAT_EQ(-0.00005f, crate->animationSpeed);
    EXPECT_FALSE(crate->temporaryTextures);
    const auto* still = Find(keeper, "still");
    EXPECT_EQ("data\\models\\still.mdl", still->path);
    EXPECT_FALSE(still->animated);

    EXPECT_TRUE(Find(keeper, "fx")->temporaryTextures); // particles always declare temporary textures
    // The "..\packs" file name, resolved from data\lists, lands in data\packs.
    EXPECT_EQ("data\\packs\\ui.tpf", Find(keeper, "pack")->path);
    EXPECT_EQ(DataKeeper::KindTexturePack, Find(keeper, "pack")->kind);

    const auto* anim = Find(keeper, "anim");
    const ShaderTextureStage& numbered = *anim->material->GetStage(0);
    EXPECT_EQ(ShaderTextureStage::KindNumberedFrames, numbered.kind);
    EXPECT_EQ(3u, numbered.frameCount);
    EXPECT_EQ(5.0f, numbered.frameRate);
    EXPECT_TRUE(numbered.mipMaps);
    // border_clamp="0" gives a non-zero wrap, the reverse of the clamped default seen for "ok".
    EXPECT_NE(0, numbered.wrap);
    EXPECT_EQ(7, anim->lifeTime);
    EXPECT_TRUE(anim->noFrameSkip);
    const ShaderTextureStage& sheet = *Find(keeper, "sheet")->material->GetStage(0);
    EXPECT_EQ(ShaderTextureStage::KindFrameSheet, sheet.kind);
    // net_size "2 2" gives two columns and two rows.
    EXPECT_EQ(2, sheet.columns);
    EXPECT_EQ(2, sheet.rows);
    EXPECT_EQ(0u, Find(keeper, "bare")->material->GetStageCount());
    // The unknown element is skipped rather than queued.
    EXPECT_EQ(nullptr, Find(keeper, "x"));
}

TEST_F(DataKeeperTest, SharesOfTheQueueAndProgress)
{
    DataKeeper keeper;
    const ShaderDescriptor plain;
    for (int i = 0; i < 250; ++i) {
        keeper.DeclareShader("s" + std::to_string(i), plain, true, false, -1, false, false);
    }
    // With 250 declarations, the load runs as step 0 and then steps 1 to 100 that each take a
    // share of the queue.
    EXPECT_FALSE(keeper.LoadStep()); // step 0: the temporary-texture pass
    EXPECT_EQ(1u, keeper.GetStepCounter());
    f32 progress = keeper.GetProgress();
    while (keeper.GetStepCounter() <= 37) {
        keeper.LoadStep();
        // Progress rises strictly with every step through step 37.
        EXPECT_GT(keeper.GetProgress(), progress);
        progress = keeper.GetProgress();
    }
    EXPECT_EQ(92u, keeper.GetResourceCount()); // trunc(250 / 100 x 37)
    // Steps up to 100 load the rest, so all 250 are counted once the counter passes 100.
    while (keeper.GetStepCounter() <= 100) {
        keeper.LoadStep();
    }
    EXPECT_EQ(250u, keeper.GetResourceCount());
    EXPECT_EQ(0, keeper.GetExtraStepIndex());
    // After the queue's steps, one extra step at index 0 completes the load and brings progress to
    // exactly 1.
    EXPECT_TRUE(keeper.LoadStep()); // the base's extra step
    EXPECT_EQ(1.0f, keeper.GetProgress());
}

TEST_F(DataKeeperTest, EmptyQueueStepsWithAndWithoutContinuing)
{
    for (bool continuing : {false, true}) {
        DataKeeper keeper;
        keeper.SetContinueWithinFrame(continuing);
        int calls = 0;
        while (!keeper.LoadStep() && calls < 200) {
            ++calls;
        }
        // With continuing on, the first call runs every step within the frame; without it, 101
        // calls return false before the completing one.
        EXPECT_EQ(continuing ? 1 : 101, calls) << continuing; // + the completing call
        // Both modes end at the same step counter, 102, for an empty queue.
        EXPECT_EQ(102u, keeper.GetStepCounter());
    }
    DataKeeper all;
    all.DeclareShader("one", ShaderDescriptor(), true, false, -1, false, false);
    all.LoadAll();
    EXPECT_TRUE(all.HasShader("one"));
    // One declared shader leaves the counter at 103, one past the empty queue's 102, once LoadAll
    // has finished.
    EXPECT_EQ(103u, all.GetStepCounter());
    EXPECT_EQ(1.0f, all.GetProgress());
    EXPECT_TRUE(all.IsLoadComplete());
}

TEST_F(DataKeeperTest, TemporaryTextureRecordsComeFirst)
{
    DataKeeper keeper;
    ShaderDescriptor frames;
    frames.AddNumberedFrames("data\\fx\\spark00", 3, 10.0f, true, false);
    keeper.DeclareShader("plain", ShaderDescriptor(), false, false, -1, false, false);
    keeper.DeclareShader("spark", frames, false, false, -1, false, false);
    keeper.DeclareShader("kept", frames, true, false, -1, false, false); // temporary: nothing generated
    keeper.LoadStep();
    // Three declarations plus one generated record for each of spark's three frames; "kept" gets
    // none.
    ASSERT_EQ(6u, keeper.GetQueueLength());
    // The generated records sit just before the declaration they came from, after "plain".
    const char* names[] = {"plain", "tl_1_0_0", "tl_1_0_1", "tl_1_0_2", "spark", "kept"};
    for (u32 i = 0; i < 6; ++i) {
        EXPECT_EQ(names[i], keeper.GetDeclaration(i).name) << i;
    }
    const DataKeeper::Declaration& frame = keeper.GetDeclaration(2);
    EXPECT_FALSE(frame.temporaryTextures);
    EXPECT_TRUE(frame.separateInstance);
    ASSERT_EQ(1u, frame.material->GetStageCount());
    // Record 2 holds spark's second frame, so its file is spark01, one past the spark00 base.
    EXPECT_EQ("data\\fx\\spark01", frame.material->GetStage(0)->fileName);
    EXPECT_TRUE(frame.material->GetStage(0)->mipMaps);
}

TEST_F(DataKeeperTest, DuplicateAndMissingNames)
{
    LumoraTools::PackSpec spec;
    spec.layers.push_back({"a", 0.0f, {LumoraTools::SolidFrame(4, 4, 1, 2, 3)}});
    LumoraTools::WriteTexturePack(tree->Folder().Path() / "data" / "packs", "data\\packs", "ui", spec);
    DataKeeper keeper;
    ShaderManager& shaders = *ShaderManager::Instance();
    ShaderDescriptor own;
    own.AddTexture("data\\nothing", false, true);
    // The second identical declaration is refused, and the shader count stays the same.
    keeper.DeclareShader("s", own, true, true, -1, false, true);
    const u32 count = shaders.GetShaderCount();
    keeper.DeclareShader("s", own, true, true, -1, false, true);
    EXPECT_EQ(count, shaders.GetShaderCount()); // the refused twin was given back
    keeper.DeclareTexturePack("p", "data\\packs\\ui.tpf", true, true);
    keeper.DeclareTexturePack("p", "data\\packs\\ui.tpf", true, true);
    // A null model is not registered, as HasModel below shows.
    keeper.AddModel("m", nullptr);
    const struct {
        const char* what;
        std::wstring message;
    } duplicates[] = {{"shader", L"(DataKeeper::AddModel): Shader 's' is duplicated"},
                      {"pack", L"(DataKeeper::AddModel): Texture Pack 'p' is duplicated"}};
    // Each duplicate is logged once, and both under the AddModel prefix.
    for (const auto& d : duplicates) {
        EXPECT_EQ(1, CountLogLines(d.message)) << d.what;
    }
    EXPECT_FALSE(keeper.HasModel("m"));
    // The log is cleared so that the counts below see only the missing-name lookups.
    ClearLog();
    // Each lookup of a missing name returns a non-null fallback and logs one line; the pack's
    // fallback has the path "default".
    EXPECT_NE(nullptr, keeper.GetShader("zz"));
    EXPECT_NE(nullptr, keeper.GetModel("zz"));
    EXPECT_NE(nullptr, keeper.GetParticleSystem("zz"));
    EXPECT_EQ("default", keeper.GetTexturePack("zz")->GetPath());
    for (const wchar_t* where : {L"(DataKeeper::GetShader): ", L"(DataKeeper::GetModel): ",
                                 L"(DataKeeper::GetParticleSystem): ", L"(DataKeeper::GetTexturePack): "}) {
        EXPECT_EQ(1, CountLogLines(std::wstring(where) + L"There is no 'zz' resource")) << where;
    }
    // The const char* and std::string lookups return the same pack.
    EXPECT_EQ(keeper.GetTexturePack("p"), keeper.GetTexturePack(std::string("p")));
}

TEST_F(DataKeeperTest, BrokenPacksAndListsReachTheCaller)
{
    DataKeeper keeper;
    keeper.DeclareTexturePack("bad", "data\\packs\\none.tpf", true, false);
    // A declared pack whose file is missing makes LoadAll throw Error; a missing list loaded with
    // true throws FatalError.
    EXPECT_THROW(keeper.LoadAll(), Error);
    EXPECT_THROW(keeper.LoadResourcesFile("data\\lists\\none.xml", true), FatalError);
}
