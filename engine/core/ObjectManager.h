#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace LumoraEngine {

// Registry of the live objects of one type. Remove closes the gap with the last element and does
// not delete; destroying the registry deletes what it still holds.
//
// An index from object to slot makes Remove and Contains constant-time; the order of the list is the
// one the plain scan would leave. Changes made to m_objects directly (clearing it, moving it out) are
// noticed by its size, and the index is built again. While an object is held twice the registry
// scans for the first slot, as the plain list does.
template <class T>
class ObjectManager {
public:
    ObjectManager() = default;
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;
    virtual ~ObjectManager()
    {
        for (T* object : m_objects) {
            delete object;
        }
        m_objects.clear();
    }

    void Add(T* object)
    {
        if (object == nullptr) {
            return;
        }
        Reindex();
        if (!m_twice && !m_slots.emplace(object, m_objects.size()).second) {
            m_twice = true;
            m_slots.clear();
        }
        m_objects.push_back(object);
        m_indexedSize = m_objects.size();
    }

    bool Remove(T* object)
    {
        if (object == nullptr) {
            return false;
        }
        const size_t i = Find(object);
        if (i == kNone) {
            return false;
        }
        T* last = m_objects.back();
        if (i + 1 != m_objects.size()) {
            m_objects[i] = last;
        }
        m_objects.pop_back();
        m_indexedSize = m_objects.size();
        if (m_twice) {
            if (m_objects.empty()) {
                m_twice = false;
            }
        } else {
            m_slots.erase(object);
            if (last != object) {
                m_slots[last] = i;
            }
        }
        return true;
    }

    bool Contains(T* object)
    {
        return object != nullptr && Find(object) != kNone;
    }

    std::vector<T*> m_objects;

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    void Reindex()
    {
        if (m_objects.size() == m_indexedSize) {
            return;
        }
        m_slots.clear();
        m_twice = false;
        for (size_t i = 0; i < m_objects.size() && !m_twice; ++i) {
            m_twice = !m_slots.emplace(m_objects[i], i).second;
        }
        if (m_twice) {
            m_slots.clear();
        }
        m_indexedSize = m_objects.size();
    }

    size_t Find(T* object)
    {
        Reindex();
        if (m_twice) {
            for (size_t i = 0; i < m_objects.size(); ++i) {
                if (m_objects[i] == object) {
                    return i;
                }
            }
            return kNone;
        }
        const auto it = m_slots.find(object);
        return it != m_slots.end() ? it->second : kNone;
    }

    std::unordered_map<T*, size_t> m_slots;
    size_t m_indexedSize = 0;
    // Some object is held twice: the index is left empty and the list is scanned.
    bool m_twice = false;
};

// Deletes every element of a vector of owned pointers, then empties it.
template <class T>
void DeleteAll(std::vector<T*>& objects)
{
    for (T* object : objects) {
        delete object;
    }
    objects.clear();
}

} // namespace LumoraEngine
