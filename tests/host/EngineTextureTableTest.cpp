/*
 * Checks that an Engine built over a scratch base folder loads the texture table written there as
 * data/textures.tsf. It then checks that a table name resolves to its full image and alpha file
 * names and its stored width. The table file is written before the engine is made, and every check
 * runs while the engine is alive.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/MessageManager.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineSettings.h"
#include "engine/render/TextureFileWriters.h"
#include "engine/render/TextureInfoBox.h"

#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;
using LumoraTest::WriteFileBytes;

// The engine reads the texture table of its base folder at start-up; the names of the table are
// then resolved without touching the disk.
TEST(EngineTextureTable, ReadFromTheBaseFolderAtStartUp)
{
    const ScratchFolder scratch("engine_tsf");
    const std::filesystem::path& base = scratch.Path();
    std::filesystem::create_directories(base / "data");
    {
        // Two entries: the first has no alpha suffix, and the second pairs ".jpg" with
        // "_alpha.tga", so looking up the second yields both file names.
        const std::vector<u8> table = BuildTextureTable({
            {"data\\gui\\button", ".png", "", 128, 64, 32, 3, 0},
            {"data\\gui\\panel", ".jpg", "_alpha.tga", 256, 256, 24, 1, 0},
        });
        WriteFileBytes(base / "data" / "textures.tsf", table);
    }
    EngineSettings settings;
    settings.baseFolder = base.wstring();
    settings.userFolder = (base / "user").wstring();
    // Pack mounting is off here, so the table under test is the loose file written above.
    settings.mountPacks = false;
    {
        Engine engine(settings);
        TextureInfoBox* box = TextureInfoBox::Instance();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(2u, box->GetEntryCount());
        std::string image;
        std::string alpha;
        // Per the expectations below, image and alpha come back as the looked-up name with each
        // stored suffix appended, e.g. "data\\gui\\panel" + ".jpg".
        const TextureInfoEntry* entry = box->FindTexture("data\\gui\\panel", image, alpha);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ("data\\gui\\panel.jpg", image);
        EXPECT_EQ("data\\gui\\panel_alpha.tga", alpha);
        EXPECT_EQ(256, entry->GetWidth());
    }
}
