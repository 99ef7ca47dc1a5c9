/*
 * Installs a file manager over a named scratch folder for the test's lifetime. `Mount` replaces it
 * with one that mounts packs, and the destructor leaves one over the system temp folder.
 */
#include "gametools/support/DataFolder.h"

#include "engine/files/FileManager.h"

namespace GameToolsTest {

using LumoraEngine::FileManager;

DataFolder::DataFolder(const std::string& name) : m_scratch(name)
{
    FileManager::Instance(new FileManager(m_scratch.Wide(), L"", false));
}

void DataFolder::Mount() const
{
    FileManager::Instance(new FileManager(m_scratch.Wide(), L"", true));
}

DataFolder::~DataFolder()
{
    // Replacing the manager keeps later code from resolving files against the scratch folder after
    // the test ends.
    FileManager::Instance(new FileManager(std::filesystem::temp_directory_path().wstring(), L"", false));
}

} // namespace GameToolsTest
