#pragma once

#include <string>

#include "support/TestFiles.h"

namespace GameToolsTest {

// A scratch base folder with a file manager installed over it for the test's lifetime; afterwards
// a manager over the system's temporary folder is left in place.
class DataFolder {
public:
    explicit DataFolder(const std::string& name);
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Installs a new file manager over the folder that mounts its packs.
    void Mount() const;

    const LumoraTest::ScratchFolder& Scratch() const { return m_scratch; }
    std::filesystem::path Path(const std::string& relative) const { return m_scratch.Path() / relative; }

private:
    LumoraTest::ScratchFolder m_scratch;
};

} // namespace GameToolsTest
