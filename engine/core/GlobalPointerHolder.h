#pragma once

#include <cstdint>
#include <vector>

namespace LumoraEngine {

class SingletonScope;

// The next installation's identity, counted across every holder of the process and never handed out
// twice.
std::uint64_t NextSingletonGeneration();

// Holder of one engine singleton. Instance(nullptr) answers the held object; Instance(obj) replaces
// (and deletes) a different held object. The holder registers its exit-time deletion at its first
// call, so singletons are deleted in the reverse order of their holders' first use.
template <class T>
class GlobalPointerHolder {
public:
    static T* Instance(T* object = nullptr)
    {
        Slot& slot = GetSlot();
        if (object != nullptr && object != slot.held) {
            T* old = slot.held;
            slot.held = object;
            slot.generation = NextSingletonGeneration();
            delete old;
        }
        return slot.held;
    }

    // The held object's identity: a number given to it when it was installed, 0 while the holder is
    // empty. An object that keeps a manager remembers this number to learn later whether that manager
    // is still the one in force; an address cannot tell, since a new manager may be made where a
    // deleted one lay.
    static std::uint64_t Generation() { return GetSlot().generation; }
    static bool IsCurrent(std::uint64_t generation) { return generation != 0 && generation == Generation(); }

private:
    friend class SingletonScope;

    struct Slot {
        T* held = nullptr;
        std::uint64_t generation = 0;
        ~Slot()
        {
            T* old = held;
            held = nullptr;
            generation = 0;
            delete old;
        }
    };

    static Slot& GetSlot()
    {
        static Slot slot;
        return slot;
    }
};

// Installs singletons and takes them down again. Install sets aside what the holder held (an empty
// holder in the program; a service a test installed around the scope) and holds the object, or holds
// none for a null object. TakeDown, also run by the destructor, goes back through the installations in
// reverse order: each holder is emptied, the object this scope installed is deleted while the holder
// answers null, and the holder gets back what it held before. An object that something else installed
// over this scope's in the meantime stays; what this scope set aside then goes, as a replacement would
// have deleted it.
class SingletonScope {
public:
    SingletonScope() = default;
    SingletonScope(const SingletonScope&) = delete;
    SingletonScope& operator=(const SingletonScope&) = delete;
    ~SingletonScope() { TakeDown(); }

    // T is the holder's class: Install<Window>(new Window_WinOS(...)). Over an object this scope
    // installed and the holder still holds, the new one replaces it (deleting it, as Instance does) and
    // keeps its place in the order.
    template <class T>
    T* Install(T* object)
    {
        auto& slot = GlobalPointerHolder<T>::GetSlot();
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
            if (it->takeDown == &TakeDownEntry<T> && it->generation == slot.generation) {
                if (object != slot.held) {
                    T* old = slot.held;
                    slot.held = object;
                    slot.generation = object != nullptr ? NextSingletonGeneration() : 0;
                    it->generation = slot.generation;
                    delete old;
                }
                return object;
            }
        }
        Entry entry;
        entry.takeDown = &TakeDownEntry<T>;
        entry.previous = slot.held;
        entry.previousGeneration = slot.generation;
        slot.held = object;
        slot.generation = object != nullptr ? NextSingletonGeneration() : 0;
        entry.generation = slot.generation;
        m_entries.push_back(entry);
        return object;
    }

    void TakeDown()
    {
        while (!m_entries.empty()) {
            const Entry entry = m_entries.back();
            m_entries.pop_back();
            entry.takeDown(entry);
        }
    }

    bool IsEmpty() const { return m_entries.empty(); }

private:
    struct Entry {
        void (*takeDown)(const Entry&) = nullptr;
        void* previous = nullptr;
        std::uint64_t previousGeneration = 0;
        std::uint64_t generation = 0;
    };

    template <class T>
    static void TakeDownEntry(const Entry& entry)
    {
        auto& slot = GlobalPointerHolder<T>::GetSlot();
        T* previous = static_cast<T*>(entry.previous);
        if (slot.generation != entry.generation) {
            delete previous;
            return;
        }
        T* mine = slot.held;
        slot.held = nullptr;
        slot.generation = 0;
        delete mine;
        slot.held = previous;
        slot.generation = entry.previousGeneration;
    }

    std::vector<Entry> m_entries;
};

} // namespace LumoraEngine
