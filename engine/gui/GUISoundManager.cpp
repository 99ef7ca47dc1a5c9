/*
 * Holds GUI sounds by group name and plays each group's sounds in rotation through the engine
 * sound manager. Each group records the generation of the manager that made its sounds and checks
 * it before destroying, adding or playing them. Pointers left from a replaced manager are
 * therefore dropped, not used.
 */
#include "engine/gui/GUISoundManager.h"

#include "engine/platform/Sound.h"

namespace LumoraEngine {

GUISoundGroup::~GUISoundGroup()
{
    // A sound manager replaced or taken down before the group took its sounds with it.
    if (!IsOwnerCurrent()) {
        return;
    }
    for (Sound* sound : m_sounds) {
        m_owner->DestroySound(sound);
    }
}

void GUISoundGroup::Add(Sound* sound)
{
    // On the first add, or the first after the manager was replaced, the old pointers are dropped
    // and the group is bound to the manager now in force.
    if (!IsOwnerCurrent()) {
        m_sounds.clear();
        m_index = 0;
        m_owner = SoundManager::Instance();
        m_ownerGeneration = SoundManager::Generation();
    }
    m_sounds.push_back(sound);
}

bool GUISoundGroup::IsOwnerCurrent() const
{
    return SoundManager::IsCurrent(m_ownerGeneration);
}

Sound* GUISoundGroup::Next()
{
    if (m_sounds.empty()) {
        return nullptr;
    }
    // Pre-increments: with three sounds, a fresh group gives sounds 1, 2, 0, 1 and so on; with one
    // sound the index wraps to 0 on each call.
    ++m_index;
    if (m_index < 0 || static_cast<u32>(m_index) >= m_sounds.size()) {
        m_index = 0;
    }
    return m_sounds[static_cast<u32>(m_index)];
}

GUISoundManager::~GUISoundManager() = default;

void GUISoundManager::AddSound(const std::string& group, const std::string& fileName, bool storeInMemory)
{
    SoundManager* sounds = SoundManager::Instance();
    if (sounds == nullptr || group.empty() || fileName.empty()) {
        return;
    }
    // operator[] creates an empty slot for a new name, which the next line fills.
    std::unique_ptr<GUISoundGroup>& slot = m_groups[group];
    if (!slot) {
        slot = std::make_unique<GUISoundGroup>();
    }
    slot->Add(sounds->CreateSound(fileName, storeInMemory, false));
}

void GUISoundManager::Play(const std::string& group)
{
    SoundManager* sounds = SoundManager::Instance();
    if (sounds == nullptr) {
        return;
    }
    const auto it = m_groups.find(group);
    // A group whose sounds belong to a replaced manager is skipped, so its pointers are never
    // played.
    if (it == m_groups.end() || !it->second->IsOwnerCurrent()) {
        return;
    }
    if (Sound* sound = it->second->Next()) {
        sounds->Play(sound, false);
    }
}

const GUISoundGroup* GUISoundManager::GetGroup(const std::string& group) const
{
    // Uses find rather than operator[], so looking up an unknown name adds no empty group.
    const auto it = m_groups.find(group);
    return it != m_groups.end() ? it->second.get() : nullptr;
}

} // namespace LumoraEngine
