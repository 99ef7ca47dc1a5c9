#pragma once

namespace LumoraEngine {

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
            delete old;
        }
        return slot.held;
    }

    // Deletes the held object and holds none (tests take a service away again, as on a machine
    // without it).
    static void Reset()
    {
        Slot& slot = GetSlot();
        T* old = slot.held;
        slot.held = nullptr;
        delete old;
    }

private:
    struct Slot {
        T* held = nullptr;
        ~Slot()
        {
            T* old = held;
            held = nullptr;
            delete old;
        }
    };

    static Slot& GetSlot()
    {
        static Slot slot;
        return slot;
    }
};

} // namespace LumoraEngine
