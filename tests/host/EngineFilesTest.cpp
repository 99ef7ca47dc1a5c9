/*
 * Checks that building an Engine mounts a pack archive found under the base folder's data folder,
 * reads the user settings file at start-up, and writes that file back when the engine is
 * destroyed. The settings file also holds a line for a variable this run never registers, and the
 * test expects that line to be kept in the saved file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Config.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/PackWriter.h"

#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ReadFileText;
using LumoraTest::ScratchFolder;
using LumoraTest::WriteFileBytes;

namespace {

TEST(EngineFiles, FileManagerMountsTheBaseFolderAndSettingsSurviveTheRun)
{
    const ScratchFolder scratch("engine_files");
    const std::filesystem::path& root = scratch.Path();
    std::filesystem::create_directories(root / "base" / "data");
    std::filesystem::create_directories(root / "user");
    {
        // The archive's only entry is x.xml with two bytes, so a size of 2 for data\x.xml shows
        // the manager found it inside the pack.
        const std::vector<u8> archive = BuildPackArchive({{"x.xml", {'p', 'k'}}});
        WriteFileBytes(root / "base" / "data" / "pack0.pak", archive);
        std::ofstream ini(root / "user" / "Files Host.ini", std::ios::binary);
        ini << "v_fullscreen 0\r\ng_later 4\r\n";
    }

    EngineSettings s;
    s.gameName = L"Files Host";
    s.version = 100;
    s.baseFolder = (root / "base").wstring();
    s.userFolder = (root / "user").wstring();
    s.settingsFolder = s.userFolder;
    s.settingsFileName = L"Files Host";
    s.saveSettingsAtExit = true;
    // The default says full screen while the file says 0, so reading "0" back shows the file value
    // wins over the default.
    s.fullScreenDefault = true;
    {
        Engine engine(s);
        FileManager* files = FileManager::Instance();
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->GetBaseFolder(), s.baseFolder);
        std::unique_ptr<FileBinary> packed = files->OpenRead("data\\x.xml", 1024);
        EXPECT_EQ(packed->GetSize(), 2u);
        EXPECT_EQ(Config::Instance()->GetValueText("v_fullscreen"), "0"); // read at start-up
    }
    // Written at exit, with the line of the variable nobody registered in this run.
    const std::string saved = ReadFileText(root / "user" / "Files Host.ini");
    EXPECT_NE(saved.find("v_fullscreen 0\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("g_later 4\r\n"), std::string::npos) << saved;

    // Later tests get a manager whose folders stay valid.
    FileManager::Instance(new FileManager(std::filesystem::temp_directory_path().wstring(), L"", false));
}

} // namespace
