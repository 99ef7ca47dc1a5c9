/*
 * Reads a DirectInput 8 keyboard and mouse once per frame and turns what they report into the key
 * states of the base Controls, by key name. The constructor creates the DirectInput object, then
 * sets up each device in turn: data format, cooperative level, an optional event buffer, then
 * Acquire. It also builds the name/code maps from the key name table. Update reads the keyboard,
 * then the mouse, then runs the base bookkeeping. Buffered events and whole-state reads both end
 * in SetKeyState, which raises the pressed flag only on a change from up to down. A buffer
 * overflow or a failed read falls back to reading the device's whole state.
 */
#include "engine/platform/Controls_DI8.h"

#include <algorithm>

#include "engine/core/MessageManager.h"
#include "engine/platform/KeyNameTable.h"
#include "engine/platform/Window_WinOS.h"

namespace LumoraEngine {

namespace {

// Counted in events. Each size is also the chunk ReadBuffer asks GetDeviceData for, so a read that
// fills a whole chunk leads to another read.
constexpr DWORD kKeyboardBufferSize = 8;
constexpr DWORD kMouseBufferSize = 16;
// Non-exclusive, foreground: the devices hold input only while the window is active.
constexpr DWORD kCooperativeLevel = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
// Bounds the reads of one buffer per frame and the re-acquire attempts, whatever the device answers.
constexpr int kMaxBufferReads = 64;
constexpr int kMaxAcquireAttempts = 16;

// Text is dropped when no MessageManager instance exists.
void Log(const wchar_t* text)
{
    if (MessageManager* log = MessageManager::Instance()) {
        log->Log(text);
    }
}

// Nulls the pointer after Release, so a second call, or a call on an interface never created, does
// nothing.
template <class T>
void ReleaseInterface(T*& object)
{
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

} // namespace

Controls_DI8::Controls_DI8(bool buffered) : m_keyboardBuffered(buffered), m_mouseBuffered(buffered)
{
    Window* window = Window::Instance();
    // Without a window the handle is null; this handle is the one later given to
    // SetCooperativeLevel.
    HWND handle = window != nullptr ? window->GetHandle() : nullptr;
    auto* winOS = dynamic_cast<Window_WinOS*>(window);
    // Any window that is not a Window_WinOS falls back to the module handle of the running
    // executable.
    HINSTANCE instance = winOS != nullptr ? winOS->GetInstance() : GetModuleHandleW(nullptr);

    // Releases every interface created so far before the fatal log, so none is still held on that
    // path.
    auto fatal = [this](const wchar_t* message) {
        ReleaseInterface(m_keyboard);
        ReleaseInterface(m_mouse);
        ReleaseInterface(m_input);
        LogFatalText(message);
    };

    Log(L"Initialization of DirectInput devices...");
    Log(L"...Creating a DirectInput object...");
    void* created = nullptr;
    // A success code that still leaves the out pointer null is treated as a failure too.
    if (FAILED(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8W, &created, nullptr)) ||
        created == nullptr) {
        fatal(L"Failed to create a DirectInput object");
    }
    m_input = static_cast<IDirectInput8W*>(created);

    // One row per device. slot and buffered point at members, so the loop below fills in the
    // member interface and can clear the member flag.
    struct Setup {
        const wchar_t* title;
        const wchar_t* obtaining;
        const wchar_t* obtainFailed;
        const GUID* device;
        const DIDATAFORMAT* format;
        DWORD bufferSize;
        IDirectInputDevice8W** slot;
        bool* buffered;
    };
    const Setup setups[] = {
        {L"...Keyboard:", L"......Obtaining an interface to the system keyboard device...",
         L"Failed to obtain an interface to the system keyboard device", &GUID_SysKeyboard, &c_dfDIKeyboard,
         kKeyboardBufferSize, &m_keyboard, &m_keyboardBuffered},
        {L"...Mouse:", L"......Obtaining an interface to the system mouse device...",
         L"Failed to obtain an interface to the system mouse device", &GUID_SysMouse, &c_dfDIMouse2,
         kMouseBufferSize, &m_mouse, &m_mouseBuffered},
    };
    for (const Setup& s : setups) {
        Log(s.title);
        Log(s.obtaining);
        // CreateDevice writes the new interface straight into the member through slot.
        if (FAILED(m_input->CreateDevice(*s.device, s.slot, nullptr)) || *s.slot == nullptr) {
            fatal(s.obtainFailed);
        }
        IDirectInputDevice8W* device = *s.slot;
        Log(L"......Setting the data format...");
        if (FAILED(device->SetDataFormat(s.format))) {
            fatal(L"Failed to set the data format");
        }
        Log(L"......Setting the cooperativity level...");
        if (FAILED(device->SetCooperativeLevel(handle, kCooperativeLevel))) {
            fatal(L"Failed to set the cooperativity level");
        }
        if (*s.buffered) {
            Log(L"......Setting the buffered mode...");
            DIPROPDWORD property{};
            property.diph.dwSize = sizeof(DIPROPDWORD);
            property.diph.dwHeaderSize = sizeof(DIPROPHEADER);
            property.diph.dwObj = 0;
            property.diph.dwHow = DIPH_DEVICE;
            property.dwData = s.bufferSize;
            // On failure the member flag is cleared, so ReadKeyboard or ReadMouse read whole
            // states instead, and IsKeyboardBuffered or IsMouseBuffered reports immediate mode.
            if (FAILED(device->SetProperty(DIPROP_BUFFERSIZE, &property.diph))) {
                *s.buffered = false;
                if (MessageManager* log = MessageManager::Instance()) {
                    log->LogError(L"Failed to set the buffered mode, switching to the immediate mode");
                }
            }
        }
        // The result is not checked. A device that is not acquired fails its first read, and that
        // read path calls Reacquire.
        device->Acquire();
    }

    // Name to code covers every entry, mouse names included.
    for (const KeyNameEntry& entry : KeyNameTable) {
        m_codeByName[entry.name] = entry.code;
    }
    // Only keyboard entries go into the code to name map. Mouse codes are button indices that
    // collide with scan codes: "MOUSE2" has code 1, and so does "ESCAPE".
    for (std::size_t i = MouseNameCount; i < KeyNameCount; ++i) {
        m_nameByCode[KeyNameTable[i].code] = KeyNameTable[i].name;
    }
}

Controls_DI8::~Controls_DI8()
{
    Log(L"\nDirectInput devices destroying:");
    Log(L"...Keyboard...");
    if (m_keyboard != nullptr) {
        // Each device is unacquired before its interface is released.
        m_keyboard->Unacquire();
        ReleaseInterface(m_keyboard);
    }
    Log(L"...Mouse...");
    if (m_mouse != nullptr) {
        m_mouse->Unacquire();
        ReleaseInterface(m_mouse);
    }
    Log(L"...DirectInput object...");
    ReleaseInterface(m_input);
    // Shows the cursor again, whatever state the game left it in.
    SetCursorVisible(true);
}

void Controls_DI8::SetKeyState(const std::string& name, bool isDown)
{
    // Only names already present in m_down are tracked; unknown names are ignored.
    auto it = m_down.find(name);
    if (it == m_down.end()) {
        return;
    }
    // Going up always clears the key. Going down acts only from up, so a key reported down twice
    // (an event and then a state read) sets pressed and calls NoteKeyWentDown once.
    if (!isDown) {
        it->second = false;
    } else if (!it->second) {
        it->second = true;
        m_pressed[name] = true;
        NoteKeyWentDown(name);
    }
}

void Controls_DI8::Update()
{
    if (m_blocked) {
        // Nothing is read this frame; the next read finds the devices released and takes their whole
        // current state, so keys still held count as down but not as pressed again.
        if (m_keyboard != nullptr) {
            m_keyboard->Unacquire();
        }
        if (m_mouse != nullptr) {
            m_mouse->Unacquire();
        }
        // The block lasts a single Update.
        m_blocked = false;
        return;
    }
    // Devices are read before the base Update, so the base bookkeeping sees this frame's key
    // states.
    ReadKeyboard();
    ReadMouse();
    Controls::Update();
}

void Controls_DI8::EndFrame()
{
    Controls::EndFrame();
}

// Reads chunks of up to chunk events until a read returns fewer than a full chunk. kMaxBufferReads
// caps this at 64 reads, so at most 8 × 64 = 512 keyboard events per frame.
HRESULT Controls_DI8::ReadBuffer(IDirectInputDevice8W* device, DWORD chunk, std::vector<DIDEVICEOBJECTDATA>& events)
{
    events.clear();
    HRESULT result = DI_OK;
    std::vector<DIDEVICEOBJECTDATA> part(chunk);
    for (int round = 0; round < kMaxBufferReads; ++round) {
        DWORD count = chunk;
        HRESULT hr = device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), part.data(), &count, 0);
        // Returns the failure at once; events already appended stay in events for the caller.
        if (FAILED(hr)) {
            return hr;
        }
        // An overflow is remembered, but reading goes on so the events still queued are collected.
        if (hr == DI_BUFFEROVERFLOW) {
            result = DI_BUFFEROVERFLOW;
        }
        // Keeps insert within part even if the device reports more than was asked for.
        count = std::min(count, chunk);
        events.insert(events.end(), part.begin(), part.begin() + count);
        if (count < chunk) {
            break;
        }
    }
    return result;
}

void Controls_DI8::Reacquire(IDirectInputDevice8W* device)
{
    // Retries only while Acquire answers DIERR_INPUTLOST. Success or any other error ends the
    // loop, and there are at most 16 tries.
    for (int attempt = 0; attempt < kMaxAcquireAttempts && device->Acquire() == DIERR_INPUTLOST; ++attempt) {
    }
}

void Controls_DI8::ReadKeyboard()
{
    // Immediate mode always reads the whole state.
    bool readState = !m_keyboardBuffered;
    if (m_keyboardBuffered) {
        std::vector<DIDEVICEOBJECTDATA> events;
        HRESULT hr = ReadBuffer(m_keyboard, kKeyboardBufferSize, events);
        // Events read before an overflow or a failure are real: they are applied in order.
        for (const DIDEVICEOBJECTDATA& event : events) {
            // With c_dfDIKeyboard, dwOfs is the scan code. Codes that are not in the table are
            // skipped.
            auto it = m_nameByCode.find(static_cast<i32>(event.dwOfs));
            if (it != m_nameByCode.end()) {
                // The high bit of dwData (0x80) marks the key as down.
                SetKeyState(it->second, (event.dwData & 0x80) != 0);
            }
        }
        if (hr == DI_BUFFEROVERFLOW) {
            readState = true; // later events were lost: the current state settles every key
        } else if (hr != DI_OK) {
            // After a failed read, re-acquire and then settle every key from the whole state.
            Reacquire(m_keyboard);
            readState = true;
        }
    }
    if (readState) {
        ReadKeyboardState();
    }
}

void Controls_DI8::ReadKeyboardState()
{
    BYTE state[256] = {};
    if (FAILED(m_keyboard->GetDeviceState(sizeof(state), state))) {
        // GetDeviceState may have partly written the array before failing, hence the refill below.
        Reacquire(m_keyboard);
        std::fill(std::begin(state), std::end(state), BYTE{0}); // every key reads as up
    }
    for (std::size_t i = MouseNameCount; i < KeyNameCount; ++i) {
        const KeyNameEntry& entry = KeyNameTable[i];
        // The u8 cast keeps the index within 0 to 255; for example, RALT's code 184 reads
        // state[184].
        SetKeyState(entry.name, state[static_cast<u8>(entry.code)] != 0);
    }
}

bool Controls_DI8::IsPointerInClientArea() const
{
    Window* window = Window::Instance();
    if (window == nullptr) {
        return false;
    }
    // Client coordinates: a pointer above or to the left of the window gives negative values.
    Vector2 p = GetCursorPosition(0);
    return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<f32>(window->GetWidth()) &&
           p.y < static_cast<f32>(window->GetHeight());
}

void Controls_DI8::SetMouseButton(u32 button, bool isDown, bool clientOnly)
{
    // Only eight buttons are read, so "MOUSE9" to "MOUSE11" are never set here.
    if (button >= 8) {
        return;
    }
    const std::string& name = m_mouseNames[button];
    // Release is always applied, so a button released outside the window cannot stay down.
    if (!isDown) {
        SetKeyState(name, false);
    } else if (!clientOnly || IsPointerInClientArea()) {
        SetKeyState(name, true);
    }
}

void Controls_DI8::ReadMouse()
{
    bool readState = !m_mouseBuffered;
    bool clientOnly = false;
    if (m_mouseBuffered) {
        std::vector<DIDEVICEOBJECTDATA> events;
        HRESULT hr = ReadBuffer(m_mouse, kMouseBufferSize, events);
        for (const DIDEVICEOBJECTDATA& event : events) {
            // The axes carry nothing kept here: the pointer position comes from the system cursor.
            if (event.dwOfs >= DIMOFS_BUTTON0 && event.dwOfs <= DIMOFS_BUTTON7) {
                // Buffered presses always require the pointer inside the client area.
                // DIMOFS_BUTTON0 to DIMOFS_BUTTON7 map to buttons 0 to 7.
                SetMouseButton(event.dwOfs - DIMOFS_BUTTON0, (event.dwData & 0x80) != 0, true);
            }
        }
        if (hr == DI_BUFFEROVERFLOW) {
            readState = true;
            // After an overflow the state read applies the same client-area rule as the buffered
            // events.
            clientOnly = true;
        } else if (hr != DI_OK) {
            Reacquire(m_mouse);
            readState = true;
        }
    }
    if (readState) {
        ReadMouseState(clientOnly);
    }
}

void Controls_DI8::ReadMouseState(bool clientOnly)
{
    DIMOUSESTATE2 state{};
    if (FAILED(m_mouse->GetDeviceState(sizeof(state), &state))) {
        Reacquire(m_mouse);
        // A failed read leaves every button up.
        state = DIMOUSESTATE2{};
    }
    for (u32 i = 0; i < 8; ++i) {
        SetMouseButton(i, state.rgbButtons[i] != 0, clientOnly);
    }
}

} // namespace LumoraEngine
