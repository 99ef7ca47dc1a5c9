/*
 * Answers, from the text table given at construction, whether a path has texts under it and what a
 * random one of them says. Both methods list the ids under the path afresh on each call; nothing
 * is cached.
 */
#include "quest/CommentManager.h"

#include <vector>

#include "engine/core/Random.h"
#include "guitools/GUITextTool.h"
#include "quest/QuestGraph.h"

namespace QuestEngine {

CommentManager::~CommentManager() = default;

bool CommentManager::HasComments(const std::string& path) const
{
    std::vector<std::string> ids;
    m_texts->GetTextIdsUnder(path, ids);
    return !ids.empty();
}

std::wstring CommentManager::GetRandomComment(const std::string& path) const
{
    std::vector<std::string> ids;
    m_texts->GetTextIdsUnder(path, ids);
    if (ids.empty()) {
        QuestFatal("Can't find random texts at '" + path + "'!");
    }
    const LumoraEngine::u32 index = LumoraEngine::RandomInt(static_cast<LumoraEngine::u32>(ids.size()));
    // The listed ids are joined back onto the path with "/" to form the full text id.
    return m_texts->GetText(path + "/" + ids[index]);
}

} // namespace QuestEngine
