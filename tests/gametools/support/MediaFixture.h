#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "support/TestFiles.h"

namespace GameToolsTests {

// A data tree in a scratch folder, installed as the file manager's base folder, with a fake
// millisecond clock for every timer.
class MediaDataTree {
public:
    explicit MediaDataTree(const std::string& tag);
    ~MediaDataTree();
    MediaDataTree(const MediaDataTree&) = delete;
    MediaDataTree& operator=(const MediaDataTree&) = delete;

    const LumoraTest::ScratchFolder& Folder() const { return m_folder; }
    // Writes a file under a relative data-tree name ("\" or "/" between names).
    void Write(const std::string& name, const std::vector<LumoraEngine::u8>& bytes) const;
    void WriteText(const std::string& name, const std::string& text) const;

private:
    LumoraTest::ScratchFolder m_folder;
};

// The fake clock read by every timer while a test runs (milliseconds).
void SetFakeMs(LumoraEngine::u32 ms);
LumoraEngine::u32 GetFakeMs();
void InstallFakeClock();
void RemoveFakeClock();

// Log lines since the last call that contain the text.
int CountLogLines(const std::wstring& text);
void ClearLog();

} // namespace GameToolsTests
