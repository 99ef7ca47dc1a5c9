/*
 * Test helpers over the engine's message log singleton: LogLines copies each message's text,
 * oldest first, and ClearLog empties the log; both do nothing when no log instance exists.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/MessageManager.h"

namespace LumoraTest {

// The log's messages since the last ClearLog, oldest first.
inline std::vector<std::wstring> LogLines()
{
    std::vector<std::wstring> lines;
    if (const LumoraEngine::MessageManager* log = LumoraEngine::MessageManager::Instance()) {
        for (LumoraEngine::u32 i = 0; i < log->GetMessageCount(); ++i) {
            lines.push_back(log->GetMessage(i).text);
        }
    }
    return lines;
}

inline void ClearLog()
{
    if (LumoraEngine::MessageManager* log = LumoraEngine::MessageManager::Instance()) {
        log->ClearMessages();
    }
}

} // namespace LumoraTest
