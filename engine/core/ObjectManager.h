#pragma once

#include <cstddef>
#include <vector>

namespace LumoraEngine {

// Registry of the live objects of one type. Remove closes the gap with the last element and does
// not delete; destroying the registry deletes what it still holds.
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
        if (object != nullptr) {
            m_objects.push_back(object);
        }
    }

    bool Remove(T* object)
    {
        if (object == nullptr) {
            return false;
        }
        for (size_t i = 0; i < m_objects.size(); ++i) {
            if (m_objects[i] == object) {
                if (i + 1 != m_objects.size()) {
                    m_objects[i] = m_objects.back();
                }
                m_objects.pop_back();
                return true;
            }
        }
        return false;
    }

    std::vector<T*> m_objects;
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
