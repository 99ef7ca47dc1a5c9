/*
 * Checks QuestEngine::DropZone against a scene built on disk in SetUp: a texture pack with one
 * partly transparent frame, a scene XML holding a zone layer, a window layer in front of it and a
 * layer without the item list, and a ScenePlayer reading that scene. One case covers parsing the
 * '|' separated item list and the fatal text for a layer without the attribute. The other covers
 * hit tests of a dragged 64 x 64 sprite against visible pixels, a layer in front and a disabled
 * layer. TearDown releases the sprite, player, keeper and scratch folder in the reverse order of
 * their creation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIWindow.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"
#include "gui/support/GUIFixture.h"
#include "quest/DropZone.h"
#include "quest/support/QuestFixture.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "support/TestFiles.h"
#include "tools/media/TexturePackWriter.h"

using namespace LumoraEngine;
using QuestEngine::DropZone;
using QuestTest::FatalOf;

namespace {

// A 256 x 256 zone picture at (100, 100) whose left 160 columns are transparent, a window layer in
// front of its right edge, and a zone layer without "accepts_items".
class DropZoneTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        folder = std::make_unique<LumoraTest::ScratchFolder>("drop_zone");
        // The FileManager is rooted at the scratch folder, so the relative "data\\..." paths
        // written and read below all resolve inside it.
        FileManager::Instance(new FileManager(folder->Wide(), L"", false));
        LumoraTools::PackFrame frame = LumoraTools::SolidFrame(256, 256, 200, 50, 50);
        // Byte (y * 256 + x) * 4 + 3 is the alpha of an RGBA pixel; pixel (159, 0) is byte 639.
        // Columns 0 to 159 become transparent, so with the offset of 100 the frame is clear from
        // scene x 100 to 259 and opaque from 260 to 355.
        for (std::uint32_t y = 0; y < 256; ++y) {
            for (std::uint32_t x = 0; x < 160; ++x) {
                frame.rgba[(y * 256 + x) * 4 + 3] = 0;
            }
        }
        frame.offsetX = 100.0f;
        frame.offsetY = 100.0f;
        LumoraTools::PackSpec spec;
        spec.pageSize = 512;
        spec.layers = {LumoraTools::PackLayer{"zone", 0.0f, {frame}}};
        LumoraTools::WriteTexturePack(folder->Path() / "data" / "packs", "data\\packs", "scene", spec);
        services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        keeper = std::make_unique<GameTools::DataKeeper>();
        keeper->DeclareTexturePack("pack", "data\\packs\\scene.tpf", true, true);
        // The table's list ' key | lamp oil |' parses to {"key", "lampoil"}: blanks inside a name
        // are dropped and empty pieces are skipped. The curtain spans x 330 to 430 in front of the
        // table, and the shelf has no accepts_items, which makes a DropZone built on it fatal.
        folder->Write("data/scenes/room.xml",
                      "<room><layers>"
                      "<table texture_pack='pack' texture_name='zone' accepts_items=' key | lamp oil |'/>"
                      "<curtain position='330 0' size='100 600'/>"
                      "<shelf position='0 0' size='10 10'/>"
                      "</layers><maps/></room>");
        player = std::make_unique<SceneTools::ScenePlayer>("data\\scenes\\room.xml", keeper.get(), nullptr, nullptr,
                                                           nullptr, nullptr, nullptr, nullptr, false, false);
        // Messages logged while loading are cleared, so the test body sees only its own.
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        picture.reset();
        player.reset();
        keeper.reset();
        folder.reset();
        GUIFixture::TearDown();
    }

    // A dragged picture of 64 x 64 with its minimum corner there.
    const GameTools::Sprite2D* Picture(const Vector2& corner)
    {
        picture = std::make_unique<GameTools::Sprite2D>(corner, Vector2(64, 64));
        return picture.get();
    }

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    std::unique_ptr<GameTools::DataKeeper> keeper;
    std::unique_ptr<SceneTools::ScenePlayer> player;
    std::unique_ptr<GameTools::Sprite2D> picture;
};

} // namespace

// Per the cases, every whitespace character is removed, even inside a name (a tab included), and
// empty pieces between or around '|' give no name; an empty or blank value gives an empty list.
TEST_F(DropZoneTest, NamesAndFatalText)
{
    const struct {
        const char* value;
        std::vector<std::string> names;
    } cases[] = {
        {" a | b |", {"a", "b"}},
        {"|key|lamp\toil|", {"key", "lampoil"}},
        {"", {}},
        {" | ", {}},
        {"a||b", {"a", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DropZone::ParseItemNames(c.value), c.names) << c.value;
    }
    DropZone zone(player->FindLayer("table"));
    EXPECT_EQ(zone.GetLayerName(), "table");
    // For a top-level layer the path equals the name.
    EXPECT_EQ(zone.GetLayerPath(), "table");
    EXPECT_EQ(zone.GetAcceptedItems(), (std::vector<std::string>{"key", "lampoil"}));
    EXPECT_TRUE(zone.AcceptsItem("key"));
    EXPECT_FALSE(zone.AcceptsItem("lamp"));
    // The expected fatal text is exactly what the constructor reports, with the layer name
    // appended straight after it.
    EXPECT_EQ(FatalOf([&] { DropZone bad(player->FindLayer("shelf")); }),
              "Drop zone xml has no 'accept_items' attributeshelf");
}

TEST_F(DropZoneTest, HitsOnlyVisiblePixelsOfTheFrontMostLayer)
{
    DropZone zone(player->FindLayer("table"));
    // Probes reach 64 units around the corner + (64, 64).
    EXPECT_FALSE(zone.HitTest(Picture(Vector2(500, 500)), player.get())) << "no overlap";
    // From (100, 100) the probes reach at most x 228, all within the transparent columns that end
    // at 259.
    EXPECT_FALSE(zone.HitTest(Picture(Vector2(100, 100)), player.get())) << "transparent pixels only";
    // From (160, 160) the probes reach x 288, which lands on opaque pixels past 260.
    EXPECT_TRUE(zone.HitTest(Picture(Vector2(160, 160)), player.get())) << "a probe on the picture";
    // The curtain lies in front of everything right of 330.
    EXPECT_FALSE(zone.HitTest(Picture(Vector2(330, 160)), player.get())) << "in front";
    // From (240, 160) the probes fall on opaque pixels between 260 and 330, where the curtain does
    // not cover them.
    EXPECT_TRUE(zone.HitTest(Picture(Vector2(240, 160)), player.get()));
    // Only the enabled flag changes here, so the same placement that hit before must now miss.
    player->FindLayer("table")->SetEnabled(false);
    EXPECT_FALSE(zone.HitTest(Picture(Vector2(160, 160)), player.get())) << "disabled";
}
