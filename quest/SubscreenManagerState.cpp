/*
 * Serializes which subscreen was open as two names and a point, written and read in that order.
 */
#include "quest/SubscreenManagerState.h"

#include "engine/files/FileBinary.h"

namespace QuestEngine {

SubscreenManagerState::SubscreenManagerState() = default;

SubscreenManagerState::~SubscreenManagerState() = default;

void SubscreenManagerState::Save(LumoraEngine::FileBinary& file) const
{
    file.WriteString(currentName);
    file.WriteString(parentName);
    file.WriteVector2(point);
}

void SubscreenManagerState::Load(LumoraEngine::FileBinary& file)
{
    // All three fields are read into locals first, so a read that throws leaves the object
    // unchanged.
    std::string current = file.ReadString();
    std::string parent = file.ReadString();
    const LumoraEngine::Vector2 read = file.ReadVector2();
    currentName = std::move(current);
    parentName = std::move(parent);
    point = read;
}

void SubscreenManagerState::Clear()
{
    // The point is kept.
    currentName.clear();
    parentName.clear();
}

} // namespace QuestEngine
