#pragma once

#include <cstddef>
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
            Layer* shown = nullptr;
            for (std::size_t i = slot.layers.size(); i-- > 0;) {
                if (slot.layers[i].object == old && slot.layers[i].generation == slot.generation) {
                    shown = &slot.layers[i];
                    break;
                }
            }
            slot.held = object;
            slot.generation = NextSingletonGeneration();
            if (shown != nullptr) {
                shown->object = object;
                shown->generation = slot.generation;
            } else {
                slot.layers.push_back(Layer{object, slot.generation, 0});
            }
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

    // One installation: its object (may be null), its identity and the scope entry that made it (0:
    // Instance).
    struct Layer {
        T* object = nullptr;
        std::uint64_t generation = 0;
        std::uint64_t owner = 0;
    };

    struct Slot {
        // What Instance answers: the top layer's object, except while a scope takes down objects that
        // a later scope had set aside.
        T* held = nullptr;
        std::uint64_t generation = 0;
        // Bottom first; each scope installation sets aside what lies under it.
        std::vector<Layer> layers;
        ~Slot()
        {
            held = nullptr;
            generation = 0;
            while (!layers.empty()) {
                T* old = layers.back().object;
                layers.pop_back();
                delete old;
            }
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
// reverse order: each object this scope installed is deleted while its holder answers null and the
// holders answer what this scope saw, whatever a later scope installed over it in the meantime; then
// every holder answers what stands there once this scope's objects are gone (what it set aside, or
// what a later scope installed). An object that something else installed over this scope's with
// Instance stays; what this scope set aside then goes, as a replacement would have deleted it.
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
        if (!slot.layers.empty()) {
            auto& top = slot.layers.back();
            for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
                if (it->id == top.owner && it->generation == top.generation && top.generation == slot.generation &&
                    top.object == slot.held) {
                    if (object != top.object) {
                        T* old = top.object;
                        top.object = object;
                        top.generation = object != nullptr ? NextSingletonGeneration() : 0;
                        it->generation = top.generation;
                        slot.held = object;
                        slot.generation = top.generation;
                        delete old;
                    }
                    return object;
                }
            }
        }
        Entry entry;
        entry.ops = &kOps<T>;
        entry.id = NextSingletonGeneration();
        entry.generation = object != nullptr ? NextSingletonGeneration() : 0;
        slot.layers.push_back(typename GlobalPointerHolder<T>::Layer{object, entry.generation, entry.id});
        slot.held = object;
        slot.generation = entry.generation;
        m_entries.push_back(entry);
        return object;
    }

    void TakeDown()
    {
        TakeDown([] {});
    }

    // As TakeDown, with last words: first runs before anything goes, while the holders already answer
    // this scope's objects.
    template <class Fn>
    void TakeDown(Fn first)
    {
        if (m_entries.empty()) {
            return;
        }
        for (const Entry& entry : m_entries) {
            entry.ops->bringForward(entry);
        }
        first();
        std::vector<const Ops*> touched;
        touched.reserve(m_entries.size());
        while (!m_entries.empty()) {
            const Entry entry = m_entries.back();
            m_entries.pop_back();
            touched.push_back(entry.ops);
            entry.ops->takeDown(entry);
        }
        for (const Ops* ops : touched) {
            ops->showTop();
        }
    }

    bool IsEmpty() const { return m_entries.empty(); }

private:
    struct Entry;
    struct Ops {
        void (*bringForward)(const Entry&);
        void (*takeDown)(const Entry&);
        void (*showTop)();
    };
    struct Entry {
        const Ops* ops = nullptr;
        std::uint64_t id = 0;         // the owner of its layer
        std::uint64_t generation = 0; // of the object it installed (0: none)
    };

    template <class T>
    static std::size_t FindLayer(const Entry& entry)
    {
        const auto& layers = GlobalPointerHolder<T>::GetSlot().layers;
        for (std::size_t i = layers.size(); i-- > 0;) {
            if (layers[i].owner == entry.id) {
                return i;
            }
        }
        return layers.size();
    }

    // The holder answers the entry's object, wherever its layer lies, unless Instance replaced it.
    template <class T>
    static void BringForward(const Entry& entry)
    {
        auto& slot = GlobalPointerHolder<T>::GetSlot();
        const std::size_t i = FindLayer<T>(entry);
        if (i < slot.layers.size() && slot.layers[i].generation == entry.generation) {
            slot.held = slot.layers[i].object;
            slot.generation = slot.layers[i].generation;
        }
    }

    template <class T>
    static void TakeDownEntry(const Entry& entry)
    {
        auto& slot = GlobalPointerHolder<T>::GetSlot();
        std::size_t i = FindLayer<T>(entry);
        if (i == slot.layers.size()) {
            return; // what this entry set aside went with a replacement of its own object
        }
        if (slot.layers[i].generation != entry.generation) {
            // Replaced through Instance: the replacement stays, what lay under it goes.
            slot.layers[i].owner = 0;
            if (i == 0) {
                return;
            }
            T* below = slot.layers[i - 1].object;
            slot.layers.erase(slot.layers.begin() + static_cast<std::ptrdiff_t>(i - 1));
            if (slot.held == below) {
                slot.held = nullptr;
                slot.generation = 0;
            }
            delete below;
            return;
        }
        T* mine = slot.layers[i].object;
        slot.layers.erase(slot.layers.begin() + static_cast<std::ptrdiff_t>(i));
        slot.held = nullptr;
        slot.generation = 0;
        delete mine;
        // Until the scope is done, the holder answers what this object was installed over.
        if (i > slot.layers.size()) {
            i = slot.layers.size();
        }
        if (i > 0) {
            slot.held = slot.layers[i - 1].object;
            slot.generation = slot.layers[i - 1].generation;
        }
    }

    template <class T>
    static void ShowTop()
    {
        auto& slot = GlobalPointerHolder<T>::GetSlot();
        slot.held = slot.layers.empty() ? nullptr : slot.layers.back().object;
        slot.generation = slot.layers.empty() ? 0 : slot.layers.back().generation;
    }

    template <class T>
    static constexpr Ops kOps{&BringForward<T>, &TakeDownEntry<T>, &ShowTop<T>};

    std::vector<Entry> m_entries;
};

} // namespace LumoraEngine
