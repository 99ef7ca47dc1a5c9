/*
 * Saves one 21 x 13, 32-bit picture as BMP, TGA, JPG and PNG, then packs those files plus an
 * 18-byte all-zero ".tga" into data/pack0.pak. With the engine running, each packed file is loaded
 * by data-tree name and its pixels are compared with the same loose file decoded from disk. Each
 * is also loaded header-only and saved through a relative wide path that lands under the base
 * folder. The saved file is reloaded both by narrow and by wide name. Finally the bad file must
 * fail with a logged message naming it, and a missing name must fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineSettings.h"
#include "engine/files/PackWriter.h"
#include "engine/render/Image.h"

#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ReadFileBytes;
using LumoraTest::ScratchFolder;
namespace fs = std::filesystem;

namespace {

// An image without data yields an empty vector instead of reading through a null pointer.
std::vector<u8> Pixels(const Image& image)
{
    return image.GetData() == nullptr ? std::vector<u8>()
                                      : std::vector<u8>(image.GetData(), image.GetData() + image.GetByteSize());
}

} // namespace

// Images are read by data-tree name from the archives (decoded in place from the mapped view) and
// from the base folder; relative wide paths are saved under the base folder.
TEST(ImageDataTree, LoadFromArchivesAndSaveUnderTheBaseFolder)
{
    const ScratchFolder scratch("image_tree");
    const fs::path& root = scratch.Path();
    const fs::path base = root / "base";
    const fs::path loose = root / "loose";
    fs::create_directories(base / "data");

    Image picture;
    picture.Create(21, 13, 32, true);
    for (u32 i = 0; i < picture.GetByteSize(); ++i) {
        // Fills the bytes with a repeating pattern; e.g. byte 3 gets 21 / 3 = 7, and larger values
        // wrap in the u8 cast.
        picture.GetData()[i] = static_cast<u8>(i * 7 / 3);
    }
    const char* extensions[] = {"bmp", "tga", "jpg", "png"};
    std::vector<PackSource> sources;
    for (const char* extension : extensions) {
        const fs::path file = loose / (std::string("p.") + extension);
        ASSERT_TRUE(picture.Save(StringToWide(file.string()))) << extension;
        sources.push_back({std::string("img/p.") + extension, ReadFileBytes(file)});
    }
    // An 18-byte all-zero entry stored as a TGA, which must fail to decode.
    sources.push_back({"img/bad.tga", std::vector<u8>(18, 0)});
    WritePackFile(StringToWide((base / "data" / "pack0.pak").string()), BuildPackArchive(sources));

    EngineSettings settings;
    settings.baseFolder = StringToWide(base.string());
    settings.userFolder = StringToWide((root / "user").string());
    settings.mountPacks = true;
    {
        Engine engine(settings);
        for (const char* extension : extensions) {
            Image fromPack;
            ASSERT_TRUE(fromPack.Load(std::string("data\\img\\p.") + extension)) << extension;
            Image fromDisk;
            ASSERT_TRUE(fromDisk.LoadWide(StringToWide((loose / (std::string("p.") + extension)).string())));
            // Compared with the disk decode rather than the original bytes, since JPG is lossy.
            EXPECT_EQ(Pixels(fromDisk), Pixels(fromPack)) << extension;

            Image header;
            // With false, only the header is read, yet its width and bit depth must match the full
            // load.
            ASSERT_TRUE(header.Load(std::string("data\\img\\p.") + extension, false)) << extension;
            EXPECT_EQ(21u, header.GetWidth());
            EXPECT_EQ(fromPack.GetBits(), header.GetBits());

            const std::wstring saved = std::wstring(L"shots\\out.") + StringToWide(extension);
            // The relative wide path is saved under the base folder, as the fs::exists check below
            // confirms.
            ASSERT_TRUE(fromPack.Save(saved)) << extension;
            EXPECT_TRUE(fs::exists(base / "shots" / (std::string("out.") + extension))) << extension;
            Image again;
            ASSERT_TRUE(again.Load(std::string("shots\\out.") + extension)) << extension;
            ASSERT_TRUE(again.LoadWide(saved)) << extension;
        }
        // A packed file's errors name it by its data-tree name.
        Image bad;
        EXPECT_FALSE(bad.Load("data\\img\\bad.tga"));
        MessageManager* log = MessageManager::Instance();
        // Only the newest log message is searched for the data-tree name.
        ASSERT_GT(log->GetMessageCount(), 0u);
        EXPECT_NE(std::wstring::npos,
                  log->GetMessage(log->GetMessageCount() - 1).text.find(L"Unsupported 'data\\img\\bad.tga' file format"));
        Image missing;
        EXPECT_FALSE(missing.Load("data\\img\\none.png"));
    }
}
