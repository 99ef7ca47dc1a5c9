// DirectInput 8 keyboard and mouse devices over the SDL events of the Win32 stand-in's pump.
//
// One process-wide record keeps the physical state of the keyboard and the mouse buttons, fed by
// every event the pump takes from SDL. Acquired devices add each change to their event buffer. A
// device set to the foreground level is acquired only while its window (or that window's top-level
// ancestor) is the foreground window; losing the foreground unacquires it, its next read answers
// DIERR_INPUTLOST once and later reads DIERR_NOTACQUIRED. Acquire never answers DIERR_INPUTLOST.

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "compat/dinput8/dinput8.h"
#include "compat/dinput8/dinput8_ext.h"
#include "compat/win32/win32_ext.h"

// The interface and device identifiers are matched by value through the field-by-field operator==,
// so callers can pass copies and do not need these exact objects.
const GUID IID_IDirectInput8W = {0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID IID_IDirectInputDevice8W = {0x54D41081, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// Only the property identity is compared. GetProperty and SetProperty answer DIERR_UNSUPPORTED for
// every other GUID.
const GUID DIPROP_BUFFERSIZE = {0x00000001, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}};

// SetDataFormat accepts these formats by address, so besides identity only dwDataSize is read: it
// is the exact size GetDeviceState demands. The object tables are empty because no per-object
// layout is consulted.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, sizeof(DIMOUSESTATE), 0,
                                  nullptr};
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, sizeof(DIMOUSESTATE2), 0,
                                   nullptr};

// GetDeviceState copies dwDataSize bytes out of a DIMOUSESTATE2. The 16-byte format then gets the
// three axes and buttons 0 to 3 only because both layouts start with the same fields (3 × 4 + 4 =
// 16).
static_assert(sizeof(DIMOUSESTATE) == 16 && sizeof(DIMOUSESTATE2) == 20, "mouse state layouts");

namespace {

// Buffer sizes above this are cut to it.
constexpr DWORD kMaxBufferSize = 1024;
// One wheel notch reported by SDL becomes 120 units on the Z axis, so a wheel.y of -2 yields -240.
constexpr LONG kWheelDelta = 120;

class Device;

// Process-wide physical input state shared by every device. Observe writes it, and devices read it
// when a state is requested.
struct Hub {
    // Indexed by DIK_ code, 0x80 while the key is down. Index 0 is never written because
    // KeyCodeFromSdl answers 0 for keys it does not map.
    BYTE keys[256] = {};
    // Indexed by the 0-based number from ButtonFromSdl, so only slots 0 to 4 ever change.
    BYTE buttons[8] = {};
    // Every live Device, registered by its constructor and removed by Release, so broadcasts reach
    // only existing objects.
    std::vector<Device*> devices;
    bool observing = false;
    // One counter for all devices, raised once per physical change. The X and Y parts of a single
    // motion event share one value.
    DWORD sequence = 0;
    // When set, SetProperty of the buffer size fails with DIERR_UNSUPPORTED after its argument and
    // acquisition checks pass.
    bool failBufferSize = false;
    // Set once any mouse event has given an absolute position. Until then motion without relative
    // values cannot be turned into a delta.
    bool havePosition = false;
    int lastX = 0;
    int lastY = 0;
};

// Never destroyed: devices may be released by singletons that go down at program exit.
Hub& GetHub()
{
    // Allocated on first use and never freed, so the hub and its device list still exist when a
    // device is released during static destruction.
    static Hub* hub = new Hub;
    return *hub;
}

// QueryInterface of an object that offers its own interface and no other.
template <typename Object>
HRESULT QueryOwnInterface(Object* self, REFIID riid, REFIID own, void** object)
{
    // A null out-pointer is rejected before any reference is taken.
    if (object == nullptr) {
        return E_INVALIDARG;
    }
    // A successful query hands out a new reference, so the caller owns one Release for it.
    if (riid == own) {
        self->AddRef();
        *object = self;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// Climbs GetParent links to the outermost window, which is what GetForegroundWindow and the focus
// events are compared against.
HWND TopLevel(HWND window)
{
    HWND top = window;
    // The climb is capped at 64 steps. A deeper chain yields the 64th ancestor instead of looping
    // on.
    for (int depth = 0; depth < 64; ++depth) {
        HWND up = GetParent(top);
        if (up == nullptr) {
            break;
        }
        top = up;
    }
    return top;
}

// One keyboard or mouse device. Its acquisition state, event buffer, latched presses and
// accumulated motion are private, and the physical key and button state comes from the hub.
class Device final : public IDirectInputDevice8W {
public:
    // The reference count starts at 1 for the creator. Registration makes the device receive
    // Record calls from now on, even before it is acquired; Record ignores them until then.
    explicit Device(bool keyboard) : m_keyboard(keyboard) { GetHub().devices.push_back(this); }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryOwnInterface(this, riid, IID_IDirectInputDevice8W, object);
    }

    ULONG AddRef() override { return ++m_refs; }

    // Unregisters before deleting so that no later broadcast walks a dangling pointer. The
    // returned count is computed first because the object is gone afterwards.
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0) {
            auto& list = GetHub().devices;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
            delete this;
        }
        return left;
    }

    // Reports the stored, already clamped size. After setting 5000, this answers 1024.
    HRESULT GetProperty(REFGUID property, DIPROPHEADER* header) override
    {
        if (!(property == DIPROP_BUFFERSIZE)) {
            return DIERR_UNSUPPORTED;
        }
        if (!ValidDwordHeader(header)) {
            return DIERR_INVALIDPARAM;
        }
        reinterpret_cast<DIPROPDWORD*>(header)->dwData = m_bufferSize;
        return DI_OK;
    }

    // The buffer size can change only while unacquired. Every accepted call empties the buffer and
    // clears its overflow flag, even if the size stays the same.
    HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) override
    {
        if (!(property == DIPROP_BUFFERSIZE)) {
            return DIERR_UNSUPPORTED;
        }
        if (!ValidDwordHeader(header)) {
            return DIERR_INVALIDPARAM;
        }
        if (m_acquired) {
            return DIERR_ACQUIRED;
        }
        if (GetHub().failBufferSize) {
            return DIERR_UNSUPPORTED;
        }
        // The size is capped at kMaxBufferSize; 0 turns buffering off and makes GetDeviceData
        // answer DIERR_NOTBUFFERED.
        m_bufferSize = std::min(reinterpret_cast<const DIPROPDWORD*>(header)->dwData, kMaxBufferSize);
        m_buffer.clear();
        m_overflow = false;
        return DI_OK;
    }

    // SetDataFormat must come first. With a foreground level, SetCooperativeLevel must have named
    // a window that is currently foreground.
    HRESULT Acquire() override
    {
        if (m_format == nullptr) {
            return DIERR_INVALIDPARAM;
        }
        // A pending one-time DIERR_INPUTLOST is dropped: whatever Acquire answers, the next read
        // will not report it.
        m_lost = false;
        if (!MayHoldInput()) {
            if (m_acquired) {
                // An acquired device whose window is no longer foreground is released here.
                // Resetting m_lost right after Lose makes its next read answer DIERR_NOTACQUIRED
                // rather than DIERR_INPUTLOST.
                Lose();
                m_lost = false;
            }
            return DIERR_OTHERAPPHASPRIO;
        }
        // A repeated Acquire keeps the buffer and latched state intact and answers DI_NOEFFECT,
        // which SUCCEEDED accepts.
        if (m_acquired) {
            return DI_NOEFFECT;
        }
        // Only input arriving after this point is reported: anything collected earlier is
        // discarded.
        m_acquired = true;
        ClearCollected();
        return DI_OK;
    }

    // Unacquire also clears a pending lost report, and it discards the buffer, latches and motion
    // on the acquired-to-unacquired change.
    HRESULT Unacquire() override
    {
        m_lost = false;
        if (!m_acquired) {
            return DI_NOEFFECT;
        }
        m_acquired = false;
        ClearCollected();
        return DI_OK;
    }

    // Keyboard: 256 bytes, each the hub's current key state ORed with presses latched since the
    // last read. Mouse: accumulated relative motion since the last read plus button states.
    // Reading resets the latches and the motion.
    HRESULT GetDeviceState(DWORD size, void* data) override
    {
        if (data == nullptr) {
            return DIERR_INVALIDPARAM;
        }
        if (m_format == nullptr) {
            return DIERR_NOTINITIALIZED;
        }
        // The size must match the chosen format exactly: 256 for the keyboard, 16 or 20 for the
        // mouse.
        if (size != m_format->dwDataSize) {
            return DIERR_INVALIDPARAM;
        }
        // Foreground loss is checked here and not only when events arrive, so a read after losing
        // focus reports DIERR_INPUTLOST even if no input came in between.
        HRESULT access = CheckAcquired();
        if (FAILED(access)) {
            return access;
        }
        const Hub& hub = GetHub();
        if (m_keyboard) {
            auto* out = static_cast<BYTE*>(data);
            for (int i = 0; i < 256; ++i) {
                // A key held now or pressed and released since the last read both show 0x80.
                // Latches are only set while the device is unbuffered.
                out[i] = static_cast<BYTE>(hub.keys[i] | m_latched[i]);
            }
        } else {
            DIMOUSESTATE2 state{};
            state.lX = m_moved[0];
            state.lY = m_moved[1];
            state.lZ = m_moved[2];
            for (int i = 0; i < 8; ++i) {
                state.rgbButtons[i] = static_cast<BYTE>(hub.buttons[i] | m_latched[i]);
            }
            std::memcpy(data, &state, size); // the 16-byte format is the first part of the 20-byte one
            // Motion is consumed by each state read, so lX, lY and lZ are deltas between two
            // reads.
            std::fill(std::begin(m_moved), std::end(m_moved), 0);
        }
        // Clears all 256 latch bytes, including button latches 4 to 7 that a 16-byte read did not
        // show.
        std::fill(std::begin(m_latched), std::end(m_latched), BYTE{0});
        return DI_OK;
    }

    // Hands out up to *inOut of the oldest buffered events and writes the count back. With
    // DIGDD_PEEK the events stay in the buffer.
    HRESULT GetDeviceData(DWORD objectDataSize, DIDEVICEOBJECTDATA* data, DWORD* inOut, DWORD flags) override
    {
        if (inOut == nullptr || objectDataSize != sizeof(DIDEVICEOBJECTDATA)) {
            return DIERR_INVALIDPARAM;
        }
        if (m_format == nullptr) {
            return DIERR_NOTINITIALIZED;
        }
        HRESULT access = CheckAcquired();
        if (FAILED(access)) {
            *inOut = 0;
            return access;
        }
        // A device with buffer size 0 collects no events, so it answers DIERR_NOTBUFFERED even
        // when acquired.
        if (m_bufferSize == 0) {
            *inOut = 0;
            return DIERR_NOTBUFFERED;
        }
        // With 5 buffered events and *inOut of 3, three are copied and removed, and 3 is written
        // back. *inOut of 0 removes nothing.
        auto count = static_cast<std::size_t>(std::min<std::uint64_t>(*inOut, m_buffer.size()));
        // A null array still counts and, without DIGDD_PEEK, removes those events, which discards
        // them unread.
        if (data != nullptr) {
            std::copy_n(m_buffer.begin(), count, data);
        }
        // DI_BUFFEROVERFLOW equals S_FALSE, so it is a success code. Without DIGDD_PEEK the flag
        // is cleared even if events remain after this read.
        HRESULT result = m_overflow ? DI_BUFFEROVERFLOW : DI_OK;
        if ((flags & DIGDD_PEEK) == 0) {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(count));
            m_overflow = false;
        }
        *inOut = static_cast<DWORD>(count);
        return result;
    }

    // Allowed only while unacquired. The format must be one of the standard objects for this
    // device kind, compared by address.
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override
    {
        if (format == nullptr) {
            return DIERR_INVALIDPARAM;
        }
        if (m_acquired) {
            return DIERR_ACQUIRED;
        }
        // A keyboard takes only c_dfDIKeyboard; a mouse takes either mouse format.
        bool fits = m_keyboard ? format == &c_dfDIKeyboard : (format == &c_dfDIMouse || format == &c_dfDIMouse2);
        if (!fits) {
            return DIERR_INVALIDPARAM;
        }
        m_format = format;
        return DI_OK;
    }

    // Exactly one of exclusive or non-exclusive and exactly one of foreground or background is
    // required. With flags 0x5 (exclusive, foreground) the call passes; with 0x3 it fails.
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        if (m_acquired) {
            return DIERR_ACQUIRED;
        }
        bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
        bool nonExclusive = (flags & DISCL_NONEXCLUSIVE) != 0;
        bool foreground = (flags & DISCL_FOREGROUND) != 0;
        bool background = (flags & DISCL_BACKGROUND) != 0;
        if (exclusive == nonExclusive || foreground == background) {
            return DIERR_INVALIDPARAM;
        }
        if ((flags & ~(DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY)) !=
            0) {
            return DIERR_INVALIDPARAM;
        }
        // Only a foreground level needs a live window. A background device may name none and then
        // always holds input.
        if (foreground && (window == nullptr || !IsWindow(window))) {
            return DIERR_INVALIDPARAM;
        }
        m_window = window;
        m_foregroundOnly = foreground;
        return DI_OK;
    }

    // Lets Broadcast route keyboard events to keyboards and mouse events to mice.
    bool IsKeyboard() const { return m_keyboard; }

    // A change of the physical state (a key, a button, an axis movement) while this device listens.
    void Record(DWORD offset, DWORD value, DWORD time, DWORD sequence, bool axis)
    {
        // Unacquired devices ignore input entirely, so nothing from before Acquire appears later.
        if (!m_acquired) {
            return;
        }
        // Each event rechecks the foreground. This catches loss without a focus event, and the
        // triggering event is dropped.
        if (!MayHoldInput()) {
            Lose();
            return;
        }
        // Axis offsets are 0, 4 and 8, so offset / 4 picks X, Y or Z. The value is a signed delta
        // carried in a DWORD.
        if (axis) {
            m_moved[offset / 4] += static_cast<LONG>(value);
        } else if (m_bufferSize == 0 && (value & 0x80) != 0) {
            // Without a buffer the next state read still shows a press that is over by then, so a
            // key tapped between two polls is not missed.
            m_latched[m_keyboard ? offset : offset - DIMOFS_BUTTON0] = 0x80;
        }
        // Unbuffered devices keep only latches and motion.
        if (m_bufferSize == 0) {
            return;
        }
        if (axis) {
            // Movement since the last button event is one event per axis: a burst of motion takes a
            // few slots and never pushes a click out of the buffer.
            for (auto it = m_buffer.rbegin(); it != m_buffer.rend() && it->dwOfs <= DIMOFS_Z; ++it) {
                // The search goes back only over trailing axis events. For a buffer of [BUTTON0
                // down, X +3, Y -1] and a new X +2, X becomes +5 and takes the new time and
                // sequence. If BUTTON0 were last, a new event would be added.
                if (it->dwOfs == offset) {
                    it->dwData = static_cast<DWORD>(static_cast<LONG>(it->dwData) + static_cast<LONG>(value));
                    it->dwTimeStamp = time;
                    it->dwSequence = sequence;
                    return;
                }
            }
        }
        // A full buffer keeps its oldest events, and the overflow flag tells the next read that
        // later ones were dropped.
        if (m_buffer.size() >= m_bufferSize) {
            m_overflow = true; // the oldest events are kept; this one is lost
            return;
        }
        // uAppData stays 0 because no application data is attached.
        DIDEVICEOBJECTDATA event{};
        event.dwOfs = offset;
        event.dwData = value;
        event.dwTimeStamp = time;
        event.dwSequence = sequence;
        m_buffer.push_back(event);
    }

    // The device's window lost the foreground.
    void WindowDeactivated(HWND topLevel)
    {
        // Only devices on the foreground level whose window shares the deactivated top-level
        // window are lost. Background devices keep listening.
        if (m_acquired && m_foregroundOnly && TopLevel(m_window) == topLevel) {
            Lose();
        }
    }

private:
    // Private so that only Release can destroy a device, which keeps the hub registry in step.
    ~Device() = default;

    // Only a device-wide DWORD property with correctly sized header fields is accepted.
    static bool ValidDwordHeader(const DIPROPHEADER* header)
    {
        return header != nullptr && header->dwSize == sizeof(DIPROPDWORD) &&
               header->dwHeaderSize == sizeof(DIPROPHEADER) && header->dwHow == DIPH_DEVICE && header->dwObj == 0;
    }

    // A foreground device holds input only while its window is the active, not minimised window.
    bool MayHoldInput() const
    {
        // Devices on the background level are never lost through the window state.
        if (!m_foregroundOnly) {
            return true;
        }
        if (!IsWindow(m_window)) {
            return false;
        }
        // A child window counts as foreground when its top-level ancestor is; a minimised top
        // level does not hold input.
        HWND top = TopLevel(m_window);
        return GetForegroundWindow() == top && !IsIconic(top);
    }

    // Shared by both read methods: it answers DI_OK, DIERR_INPUTLOST once after a loss, or
    // DIERR_NOTACQUIRED.
    HRESULT CheckAcquired()
    {
        if (m_acquired && !MayHoldInput()) {
            Lose();
        }
        if (m_lost) {
            m_lost = false; // answered once; then the device is simply not acquired
            return DIERR_INPUTLOST;
        }
        return m_acquired ? DI_OK : DIERR_NOTACQUIRED;
    }

    // Unacquires, marks the single lost report and discards everything collected, so nothing from
    // before the loss is delivered after a new Acquire.
    void Lose()
    {
        m_acquired = false;
        m_lost = true;
        ClearCollected();
    }

    // Empties the buffer and overflow flag, the latches and the motion, so a fresh acquisition
    // starts clean.
    void ClearCollected()
    {
        m_buffer.clear();
        m_overflow = false;
        std::fill(std::begin(m_latched), std::end(m_latched), BYTE{0});
        std::fill(std::begin(m_moved), std::end(m_moved), 0);
    }

    bool m_keyboard;
    ULONG m_refs = 1;
    const DIDATAFORMAT* m_format = nullptr;
    HWND m_window = nullptr;
    bool m_foregroundOnly = false;
    bool m_acquired = false;
    bool m_lost = false;
    DWORD m_bufferSize = 0;
    std::deque<DIDEVICEOBJECTDATA> m_buffer;
    bool m_overflow = false;
    // Presses seen since the last state read on an unbuffered device. It is indexed by DIK_ code
    // for the keyboard and by button number for the mouse.
    BYTE m_latched[256] = {};
    // X, Y and Z motion summed since the last state read or acquisition.
    LONG m_moved[3] = {};
};

// Delivers one change to every device of the given kind. Each device decides for itself whether to
// record, latch or drop it.
void Broadcast(bool keyboard, DWORD offset, DWORD value, DWORD time, DWORD sequence, bool axis)
{
    auto devices = GetHub().devices; // a device may not go away during the walk, but stay safe
    for (Device* device : devices) {
        // Keyboard and mouse share the offset space, so the kind must be matched before Record
        // interprets the offset.
        if (device->IsKeyboard() == keyboard) {
            device->Record(offset, value, time, sequence, axis);
        }
    }
}

// Updates one key or button slot in the hub and broadcasts only real transitions, each with a
// fresh sequence number.
void ChangeButton(BYTE& slot, bool keyboard, DWORD offset, bool down, DWORD time)
{
    BYTE value = down ? 0x80 : 0x00;
    // SDL key repeats and releases of keys pressed before the last focus loss stop here, so they
    // create no events.
    if (slot == value) {
        return; // no change (auto-repeat, or a release never pressed)
    }
    slot = value;
    Broadcast(keyboard, offset, value, time, ++GetHub().sequence, false);
}

void Observe(const SDL_Event& e)
{
    Hub& hub = GetHub();
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Keys without a DIK_ mapping return 0 and are ignored.
        int code = dinput8compat::KeyCodeFromSdl(e.key.keysym.scancode);
        if (code != 0) {
            ChangeButton(hub.keys[code], true, static_cast<DWORD>(code), e.type == SDL_KEYDOWN, e.key.timestamp);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Button events also carry an absolute position, which later motion without relative
        // values needs.
        hub.havePosition = true;
        hub.lastX = e.button.x;
        hub.lastY = e.button.y;
        int button = dinput8compat::ButtonFromSdl(e.button.button);
        if (button >= 0) {
            ChangeButton(hub.buttons[button], false, DIMOFS_BUTTON0 + static_cast<DWORD>(button),
                         e.type == SDL_MOUSEBUTTONDOWN, e.button.timestamp);
        }
        break;
    }
    case SDL_MOUSEMOTION: {
        int dx = e.motion.xrel;
        int dy = e.motion.yrel;
        // When SDL gives no relative values, the delta comes from the last known position. From
        // (100, 50) to (103, 50) gives dx 3 and dy 0.
        if (dx == 0 && dy == 0 && hub.havePosition) {
            dx = e.motion.x - hub.lastX; // events without relative motion (synthetic ones)
            dy = e.motion.y - hub.lastY;
        }
        hub.havePosition = true;
        hub.lastX = e.motion.x;
        hub.lastY = e.motion.y;
        if (dx == 0 && dy == 0) {
            break;
        }
        // X and Y of one motion event share a sequence number, and an axis without movement sends
        // no event.
        DWORD sequence = ++hub.sequence;
        if (dx != 0) {
            Broadcast(false, DIMOFS_X, static_cast<DWORD>(dx), e.motion.timestamp, sequence, true);
        }
        if (dy != 0) {
            Broadcast(false, DIMOFS_Y, static_cast<DWORD>(dy), e.motion.timestamp, sequence, true);
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        LONG dz = static_cast<LONG>(e.wheel.y) * kWheelDelta;
        // A flipped wheel direction is reversed so that Z keeps one meaning regardless of the
        // system setting.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dz = -dz;
        }
        if (dz != 0) {
            Broadcast(false, DIMOFS_Z, static_cast<DWORD>(dz), e.wheel.timestamp, ++hub.sequence, true);
        }
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Whatever is held now goes to another program; SDL does not tell us its release.
            std::fill(std::begin(hub.keys), std::end(hub.keys), BYTE{0});
            std::fill(std::begin(hub.buttons), std::end(hub.buttons), BYTE{0});
            // The hub is cleared even when the SDL window has no matching window, but devices are
            // lost only for a known window.
            HWND window = win32compat::FindWindowBySdlId(e.window.windowID);
            if (window != nullptr) {
                auto devices = hub.devices;
                for (Device* device : devices) {
                    // The list is copied so the walk is not affected if it changes. Each
                    // foreground device on that top-level window loses its acquisition.
                    device->WindowDeactivated(TopLevel(window));
                }
            }
        }
        break;
    default:
        break;
    }
}

// The root object. It keeps only a reference count and makes independent devices that outlive it.
class DirectInput final : public IDirectInput8W {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryOwnInterface(this, riid, IID_IDirectInput8W, object);
    }

    ULONG AddRef() override { return ++m_refs; }

    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // Each call makes a new device with one reference, so two keyboards created this way buffer
    // and latch separately.
    HRESULT CreateDevice(REFGUID device, IDirectInputDevice8W** out, IUnknown* outer) override
    {
        if (out == nullptr) {
            return DIERR_INVALIDPARAM;
        }
        *out = nullptr;
        // *out is already null, so every failure below leaves it null.
        if (outer != nullptr) {
            return DIERR_NOAGGREGATION;
        }
        if (device == GUID_SysKeyboard) {
            *out = new Device(true);
        } else if (device == GUID_SysMouse) {
            *out = new Device(false);
        } else {
            return DIERR_DEVICENOTREG;
        }
        return DI_OK;
    }

private:
    ~DirectInput() = default;
    ULONG m_refs = 1;
};

} // namespace

// Checks the arguments in a fixed order. The first call installs the event observer for the rest
// of the run, then a new root object with one reference is returned.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, void** out, IUnknown* outer)
{
    if (out == nullptr) {
        return DIERR_INVALIDPARAM;
    }
    *out = nullptr;
    if (instance == nullptr) {
        return DIERR_INVALIDPARAM;
    }
    // Only DIRECTINPUT_VERSION is accepted: lower values get DIERR_OLDDIRECTINPUTVERSION and
    // higher ones DIERR_BETADIRECTINPUTVERSION.
    if (version < DIRECTINPUT_VERSION) {
        return DIERR_OLDDIRECTINPUTVERSION;
    }
    if (version > DIRECTINPUT_VERSION) {
        return DIERR_BETADIRECTINPUTVERSION;
    }
    if (!(riid == IID_IDirectInput8W)) {
        return DIERR_NOINTERFACE;
    }
    if (outer != nullptr) {
        return DIERR_NOAGGREGATION;
    }
    Hub& hub = GetHub();
    // The observer is added once however many root objects are made. It stays installed because
    // the hub it feeds is never destroyed.
    if (!hub.observing) {
        hub.observing = true; // for the rest of the run: the hub outlives every device
        win32compat::AddEventObserver(&Observe);
    }
    *out = static_cast<IDirectInput8W*>(new DirectInput);
    return DI_OK;
}

namespace dinput8compat {

// Maps an SDL scancode to the DIK_ index of the keyboard state, by physical key position. It
// answers 0 for keys without a mapping.
int KeyCodeFromSdl(int scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_ESCAPE: return DIK_ESCAPE;
    case SDL_SCANCODE_1: return DIK_1;
    case SDL_SCANCODE_2: return DIK_2;
    case SDL_SCANCODE_3: return DIK_3;
    case SDL_SCANCODE_4: return DIK_4;
    case SDL_SCANCODE_5: return DIK_5;
    case SDL_SCANCODE_6: return DIK_6;
    case SDL_SCANCODE_7: return DIK_7;
    case SDL_SCANCODE_8: return DIK_8;
    case SDL_SCANCODE_9: return DIK_9;
    case SDL_SCANCODE_0: return DIK_0;
    case SDL_SCANCODE_MINUS: return DIK_MINUS;
    case SDL_SCANCODE_EQUALS: return DIK_EQUALS;
    case SDL_SCANCODE_BACKSPACE: return DIK_BACK;
    case SDL_SCANCODE_TAB: return DIK_TAB;
    case SDL_SCANCODE_Q: return DIK_Q;
    case SDL_SCANCODE_W: return DIK_W;
    case SDL_SCANCODE_E: return DIK_E;
    case SDL_SCANCODE_R: return DIK_R;
    case SDL_SCANCODE_T: return DIK_T;
    case SDL_SCANCODE_Y: return DIK_Y;
    case SDL_SCANCODE_U: return DIK_U;
    case SDL_SCANCODE_I: return DIK_I;
    case SDL_SCANCODE_O: return DIK_O;
    case SDL_SCANCODE_P: return DIK_P;
    case SDL_SCANCODE_LEFTBRACKET: return DIK_LBRACKET;
    case SDL_SCANCODE_RIGHTBRACKET: return DIK_RBRACKET;
    case SDL_SCANCODE_RETURN: return DIK_RETURN;
    case SDL_SCANCODE_LCTRL: return DIK_LCONTROL;
    case SDL_SCANCODE_A: return DIK_A;
    case SDL_SCANCODE_S: return DIK_S;
    case SDL_SCANCODE_D: return DIK_D;
    case SDL_SCANCODE_F: return DIK_F;
    case SDL_SCANCODE_G: return DIK_G;
    case SDL_SCANCODE_H: return DIK_H;
    case SDL_SCANCODE_J: return DIK_J;
    case SDL_SCANCODE_K: return DIK_K;
    case SDL_SCANCODE_L: return DIK_L;
    case SDL_SCANCODE_SEMICOLON: return DIK_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE: return DIK_APOSTROPHE;
    case SDL_SCANCODE_GRAVE: return DIK_GRAVE;
    case SDL_SCANCODE_LSHIFT: return DIK_LSHIFT;
    case SDL_SCANCODE_BACKSLASH: return DIK_BACKSLASH;
    // Two SDL scancodes lead to DIK_BACKSLASH, so pressing either sets the same state byte.
    case SDL_SCANCODE_NONUSHASH: return DIK_BACKSLASH; // the same position on ISO keyboards
    case SDL_SCANCODE_Z: return DIK_Z;
    case SDL_SCANCODE_X: return DIK_X;
    case SDL_SCANCODE_C: return DIK_C;
    case SDL_SCANCODE_V: return DIK_V;
    case SDL_SCANCODE_B: return DIK_B;
    case SDL_SCANCODE_N: return DIK_N;
    case SDL_SCANCODE_M: return DIK_M;
    case SDL_SCANCODE_COMMA: return DIK_COMMA;
    case SDL_SCANCODE_PERIOD: return DIK_PERIOD;
    case SDL_SCANCODE_SLASH: return DIK_SLASH;
    case SDL_SCANCODE_RSHIFT: return DIK_RSHIFT;
    case SDL_SCANCODE_KP_MULTIPLY: return DIK_MULTIPLY;
    case SDL_SCANCODE_LALT: return DIK_LMENU;
    case SDL_SCANCODE_SPACE: return DIK_SPACE;
    case SDL_SCANCODE_CAPSLOCK: return DIK_CAPITAL;
    case SDL_SCANCODE_F1: return DIK_F1;
    case SDL_SCANCODE_F2: return DIK_F2;
    case SDL_SCANCODE_F3: return DIK_F3;
    case SDL_SCANCODE_F4: return DIK_F4;
    case SDL_SCANCODE_F5: return DIK_F5;
    case SDL_SCANCODE_F6: return DIK_F6;
    case SDL_SCANCODE_F7: return DIK_F7;
    case SDL_SCANCODE_F8: return DIK_F8;
    case SDL_SCANCODE_F9: return DIK_F9;
    case SDL_SCANCODE_F10: return DIK_F10;
    case SDL_SCANCODE_NUMLOCKCLEAR: return DIK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return DIK_SCROLL;
    case SDL_SCANCODE_KP_7: return DIK_NUMPAD7;
    case SDL_SCANCODE_KP_8: return DIK_NUMPAD8;
    case SDL_SCANCODE_KP_9: return DIK_NUMPAD9;
    case SDL_SCANCODE_KP_MINUS: return DIK_SUBTRACT;
    case SDL_SCANCODE_KP_4: return DIK_NUMPAD4;
    case SDL_SCANCODE_KP_5: return DIK_NUMPAD5;
    case SDL_SCANCODE_KP_6: return DIK_NUMPAD6;
    case SDL_SCANCODE_KP_PLUS: return DIK_ADD;
    case SDL_SCANCODE_KP_1: return DIK_NUMPAD1;
    case SDL_SCANCODE_KP_2: return DIK_NUMPAD2;
    case SDL_SCANCODE_KP_3: return DIK_NUMPAD3;
    case SDL_SCANCODE_KP_0: return DIK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return DIK_DECIMAL;
    case SDL_SCANCODE_NONUSBACKSLASH: return DIK_OEM_102;
    case SDL_SCANCODE_F11: return DIK_F11;
    case SDL_SCANCODE_F12: return DIK_F12;
    case SDL_SCANCODE_F13: return DIK_F13;
    case SDL_SCANCODE_F14: return DIK_F14;
    case SDL_SCANCODE_F15: return DIK_F15;
    case SDL_SCANCODE_INTERNATIONAL2: return DIK_KANA;
    case SDL_SCANCODE_INTERNATIONAL1: return DIK_ABNT_C1;
    case SDL_SCANCODE_INTERNATIONAL4: return DIK_CONVERT;
    case SDL_SCANCODE_INTERNATIONAL5: return DIK_NOCONVERT;
    case SDL_SCANCODE_INTERNATIONAL3: return DIK_YEN;
    case SDL_SCANCODE_KP_EQUALS: return DIK_NUMPADEQUALS;
    case SDL_SCANCODE_AUDIOPREV: return DIK_PREVTRACK;
    case SDL_SCANCODE_AUDIONEXT: return DIK_NEXTTRACK;
    case SDL_SCANCODE_KP_ENTER: return DIK_NUMPADENTER;
    case SDL_SCANCODE_RCTRL: return DIK_RCONTROL;
    case SDL_SCANCODE_MUTE: return DIK_MUTE;
    case SDL_SCANCODE_CALCULATOR: return DIK_CALCULATOR;
    case SDL_SCANCODE_AUDIOPLAY: return DIK_PLAYPAUSE;
    case SDL_SCANCODE_AUDIOSTOP: return DIK_MEDIASTOP;
    case SDL_SCANCODE_VOLUMEDOWN: return DIK_VOLUMEDOWN;
    case SDL_SCANCODE_VOLUMEUP: return DIK_VOLUMEUP;
    case SDL_SCANCODE_AC_HOME: return DIK_WEBHOME;
    case SDL_SCANCODE_KP_COMMA: return DIK_NUMPADCOMMA;
    case SDL_SCANCODE_KP_DIVIDE: return DIK_DIVIDE;
    case SDL_SCANCODE_PRINTSCREEN: return DIK_SYSRQ;
    case SDL_SCANCODE_RALT: return DIK_RMENU;
    case SDL_SCANCODE_PAUSE: return DIK_PAUSE;
    case SDL_SCANCODE_HOME: return DIK_HOME;
    case SDL_SCANCODE_UP: return DIK_UP;
    case SDL_SCANCODE_PAGEUP: return DIK_PRIOR;
    case SDL_SCANCODE_LEFT: return DIK_LEFT;
    case SDL_SCANCODE_RIGHT: return DIK_RIGHT;
    case SDL_SCANCODE_END: return DIK_END;
    case SDL_SCANCODE_DOWN: return DIK_DOWN;
    case SDL_SCANCODE_PAGEDOWN: return DIK_NEXT;
    case SDL_SCANCODE_INSERT: return DIK_INSERT;
    case SDL_SCANCODE_DELETE: return DIK_DELETE;
    case SDL_SCANCODE_LGUI: return DIK_LWIN;
    case SDL_SCANCODE_RGUI: return DIK_RWIN;
    case SDL_SCANCODE_APPLICATION: return DIK_APPS;
    case SDL_SCANCODE_POWER: return DIK_POWER;
    case SDL_SCANCODE_SLEEP: return DIK_SLEEP;
    case SDL_SCANCODE_AC_SEARCH: return DIK_WEBSEARCH;
    case SDL_SCANCODE_AC_BOOKMARKS: return DIK_WEBFAVORITES;
    case SDL_SCANCODE_AC_REFRESH: return DIK_WEBREFRESH;
    case SDL_SCANCODE_AC_STOP: return DIK_WEBSTOP;
    case SDL_SCANCODE_AC_FORWARD: return DIK_WEBFORWARD;
    case SDL_SCANCODE_AC_BACK: return DIK_WEBBACK;
    case SDL_SCANCODE_COMPUTER: return DIK_MYCOMPUTER;
    case SDL_SCANCODE_MAIL: return DIK_MAIL;
    case SDL_SCANCODE_MEDIASELECT: return DIK_MEDIASELECT;
    default: return 0;
    }
}

// Maps SDL's mouse buttons to the 0-based button numbers 0 to 4. Any other button answers -1, and
// Observe skips it.
int ButtonFromSdl(int button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

// Makes later SetProperty calls of the buffer size fail until called again with false. Sizes
// already set are kept.
void SetBufferSizeFailure(bool fail)
{
    GetHub().failBufferSize = fail;
}

// Forgets held keys and buttons and the last mouse position without broadcasting releases. Device
// buffers, latches and motion stay as they are.
void ResetPhysicalState()
{
    Hub& hub = GetHub();
    std::fill(std::begin(hub.keys), std::end(hub.keys), BYTE{0});
    std::fill(std::begin(hub.buttons), std::end(hub.buttons), BYTE{0});
    hub.havePosition = false;
}

} // namespace dinput8compat
