/*
 * Support for media tests: a scratch data tree installed as the file manager's base, a global fake
 * millisecond clock that timers read through the tick source, and helpers that count or clear
 * logged messages.
 */
#include "gametools/support/MediaFixture.h"

#include <algorithm>

#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/files/FileManager.h"

namespace GameToolsTests {

using namespace LumoraEngine;

namespace {

// The value every timer sees while the fake clock is installed; tests advance it with `SetFakeMs`.
u32 g_fakeMs = 0;

// The flag is ignored, and the current fake time is always returned.
u32 FakeTick(bool)
{
    return g_fakeMs;
}

} // namespace

MediaDataTree::MediaDataTree(const std::string& tag) : m_folder(tag)
{
    FileManager::Instance(new FileManager(m_folder.Wide(), L"", false));
    ClearLog();
}

MediaDataTree::~MediaDataTree() = default;

void MediaDataTree::Write(const std::string& name, const std::vector<u8>& bytes) const
{
    std::string relative = name;
    // Backslash-separated data-tree names are turned into forward slashes before writing, so both
    // styles land on the same file.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    m_folder.WriteBytes(relative, bytes);
}

void MediaDataTree::WriteText(const std::string& name, const std::string& text) const
{
    Write(name, std::vector<u8>(text.begin(), text.end()));
}

void SetFakeMs(u32 ms)
{
    g_fakeMs = ms;
}

u32 GetFakeMs()
{
    return g_fakeMs;
}

void InstallFakeClock()
{
    // Resetting to 0 keeps one test's clock value from carrying over into the next.
    g_fakeMs = 0;
    SetTickSource(&FakeTick);
}

void RemoveFakeClock()
{
    SetTickSource(nullptr);
}

int CountLogLines(const std::wstring& text)
{
    MessageManager* log = MessageManager::Instance();
    int count = 0;
    // Returns 0 when no message manager exists. Each message containing the text counts once,
    // however often the text appears in it.
    for (u32 i = 0; log != nullptr && i < log->GetMessageCount(); ++i) {
        if (log->GetMessage(i).text.find(text) != std::wstring::npos) {
            ++count;
        }
    }
    return count;
}

void ClearLog()
{
    if (MessageManager* log = MessageManager::Instance()) {
        log->ClearMessages();
    }
}

} // namespace GameToolsTests
