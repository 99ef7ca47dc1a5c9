/*
 * These tests exercise the DirectInput 8 layer by injecting SDL-style key, mouse and window events
 * into a real window, pumping the message queue, and reading back through keyboard and mouse
 * devices. SetUp registers, shows and foregrounds the window, resets the layer's switches, then
 * creates the IDirectInput8W. Open sets a device up in the order the layer requires: data format,
 * cooperative level, optional buffer size, then Acquire, because format and buffer size are
 * refused once acquired. TearDown releases every recorded device before the interface, then
 * destroys the window and unregisters the class.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "compat/dinput8/dinput8.h"
#include "compat/dinput8/dinput8_ext.h"
#include "compat/win32/win32_ext.h"

namespace {

// Every message gets the default handling.
LRESULT TestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Drains and dispatches the thread's queue. The tests call it after injecting events and before
// reading a device.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
    }
}

class DInput8Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW wc;
        wc.lpfnWndProc = &TestProc;
        wc.lpszClassName = L"dinput test";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, L"dinput test", L"input", WS_CAPTION, 10, 10, 640, 480, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        // The window is shown and brought to the foreground before any device exists, because
        // devices opened with DISCL_FOREGROUND acquire only while it is in front.
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        Pump();
        dinput8compat::ResetPhysicalState();
        // The buffer-size failure switch is process-wide, so it is turned off in every SetUp in
        // case a test left it on.
        dinput8compat::SetBufferSizeFailure(false);
        void* out = nullptr;
        ASSERT_EQ(DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W, &out,
                                     nullptr),
                  DI_OK);
        input = static_cast<IDirectInput8W*>(out);
    }

    void TearDown() override
    {
        for (IDirectInputDevice8W* device : devices) {
            device->Release();
        }
        if (input != nullptr) {
            input->Release();
        }
        DestroyWindow(window);
        Pump();
        UnregisterClassW(L"dinput test", GetModuleHandleW(nullptr));
    }

    // A device with its format, the foreground level and a buffer of bufferSize events (0: none), acquired.
    IDirectInputDevice8W* Open(bool keyboard, DWORD bufferSize)
    {
        IDirectInputDevice8W* device = nullptr;
        EXPECT_EQ(input->CreateDevice(keyboard ? GUID_SysKeyboard : GUID_SysMouse, &device, nullptr), DI_OK);
        if (device == nullptr) {
            return nullptr;
        }
        devices.push_back(device);
        EXPECT_EQ(device->SetDataFormat(keyboard ? &c_dfDIKeyboard : &c_dfDIMouse2), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        if (bufferSize != 0) {
            EXPECT_EQ(SetBufferSize(device, bufferSize), DI_OK);
        }
        EXPECT_EQ(device->Acquire(), DI_OK);
        return device;
    }

    // dwSize must be the size of the whole DIPROPDWORD; a header-sized dwSize is refused.
    // DIPH_DEVICE with dwObj 0 addresses the device as a whole.
    static HRESULT SetBufferSize(IDirectInputDevice8W* device, DWORD size)
    {
        DIPROPDWORD p{};
        p.diph.dwSize = sizeof(DIPROPDWORD);
        p.diph.dwHeaderSize = sizeof(DIPROPHEADER);
        p.diph.dwHow = DIPH_DEVICE;
        p.dwData = size;
        return device->SetProperty(DIPROP_BUFFERSIZE, &p.diph);
    }

    // count is both the capacity passed in and the number returned, and the vector is shrunk to
    // it. The default of 64 exceeds the 8- and 16-event buffers used here, so one call drains a
    // buffer.
    static HRESULT Read(IDirectInputDevice8W* device, std::vector<DIDEVICEOBJECTDATA>& events, DWORD max = 64)
    {
        events.assign(max, DIDEVICEOBJECTDATA{});
        DWORD count = max;
        HRESULT hr = device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events.data(), &count, 0);
        events.resize(count);
        return hr;
    }

    // A press then a release, which is two buffered events.
    void Tap(int scancode)
    {
        win32compat::InjectKey(window, scancode, true);
        win32compat::InjectKey(window, scancode, false);
    }

    HWND window = nullptr;
    IDirectInput8W* input = nullptr;
    std::vector<IDirectInputDevice8W*> devices;
};

TEST_F(DInput8Test, CreationAndSetUpAnswerTheInterfaceCodes)
{
    // out and device are preset to a non-null value, so the checks that follow prove a failing
    // call writes null.
    void* out = reinterpret_cast<void*>(1);
    HINSTANCE module = GetModuleHandleW(nullptr);
    // Version 0x0700 is too old, 0x0900 is a beta, a device GUID is not an interface, and a null
    // module is refused.
    EXPECT_EQ(DirectInput8Create(module, 0x0700, IID_IDirectInput8W, &out, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(DirectInput8Create(module, 0x0900, IID_IDirectInput8W, &out, nullptr), DIERR_BETADIRECTINPUTVERSION);
    EXPECT_EQ(DirectInput8Create(module, 0x0800, GUID_SysMouse, &out, nullptr), DIERR_NOINTERFACE);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8W, &out, nullptr), DIERR_INVALIDPARAM);

    IDirectInputDevice8W* device = reinterpret_cast<IDirectInputDevice8W*>(1);
    EXPECT_EQ(input->CreateDevice(IID_IDirectInput8W, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);

    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK);
    devices.push_back(device);
    EXPECT_EQ(device->Acquire(), DIERR_INVALIDPARAM); // no data format yet
    EXPECT_EQ(device->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // Refused combinations: no flags, exclusive together with non-exclusive, non-exclusive without
    // a foreground or background choice, and foreground together with background.
    for (DWORD flags : {0u, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DISCL_NONEXCLUSIVE,
                        DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND}) {
        EXPECT_EQ(device->SetCooperativeLevel(window, flags), DIERR_INVALIDPARAM) << flags;
    }
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_INVALIDPARAM);
    // 6 is DISCL_NONEXCLUSIVE (2) | DISCL_FOREGROUND (4).
    EXPECT_EQ(device->SetCooperativeLevel(window, 6), DI_OK);

    DIPROPDWORD bad{};
    bad.diph.dwSize = sizeof(DIPROPHEADER); // not the size of the DWORD property
    bad.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &bad.diph), DIERR_INVALIDPARAM);
    // An oversized request is accepted, and the stored size is capped at 1024.
    EXPECT_EQ(SetBufferSize(device, 100000), DI_OK);
    DIPROPDWORD size{};
    size.diph.dwSize = sizeof(DIPROPDWORD);
    size.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    EXPECT_EQ(device->GetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
    EXPECT_EQ(size.dwData, 1024u); // bounded
    dinput8compat::SetBufferSizeFailure(true);
    EXPECT_EQ(SetBufferSize(device, 8), DIERR_UNSUPPORTED);
    dinput8compat::SetBufferSizeFailure(false);
    EXPECT_EQ(SetBufferSize(device, 8), DI_OK);

    std::vector<DIDEVICEOBJECTDATA> events;
    EXPECT_EQ(Read(device, events), DIERR_NOTACQUIRED);
    // A second Acquire answers DI_NOEFFECT, and changes to buffer size or format are refused while
    // acquired.
    EXPECT_EQ(device->Acquire(), DI_OK);
    EXPECT_EQ(device->Acquire(), DI_NOEFFECT);
    EXPECT_EQ(SetBufferSize(device, 16), DIERR_ACQUIRED);
    EXPECT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    DWORD count = 4;
    // 16 is not sizeof(DIDEVICEOBJECTDATA), so the record size is rejected.
    EXPECT_EQ(device->GetDeviceData(16, events.data(), &count, 0), DIERR_INVALIDPARAM); // record size
    BYTE state[256];
    // The keyboard state must be exactly 256 bytes.
    EXPECT_EQ(device->GetDeviceState(255, state), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->Unacquire(), DI_OK);
    EXPECT_EQ(device->Unacquire(), DI_NOEFFECT);

    // The mouse is opened with no buffer, so buffered reads answer DIERR_NOTBUFFERED.
    IDirectInputDevice8W* unbuffered = Open(false, 0);
    EXPECT_EQ(Read(unbuffered, events), DIERR_NOTBUFFERED);
}

TEST_F(DInput8Test, BufferedKeysInOrderWithABoundedQueueAndOverflowReport)
{
    IDirectInputDevice8W* keyboard = Open(true, 8);
    win32compat::InjectKey(window, SDL_SCANCODE_A, true);
    // The repeated press does not change the key's state, so only the first press and the release
    // are queued.
    win32compat::InjectKey(window, SDL_SCANCODE_A, true, 0, true); // auto-repeat: no change of state
    win32compat::InjectKey(window, SDL_SCANCODE_A, false);
    Pump();
    std::vector<DIDEVICEOBJECTDATA> events;
    EXPECT_EQ(Read(keyboard, events), DI_OK);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].dwOfs, static_cast<DWORD>(DIK_A));
    // Bit 0x80 of dwData marks a press, and sequence numbers grow with arrival.
    EXPECT_EQ(events[0].dwData & 0x80, 0x80u);
    EXPECT_EQ(events[1].dwOfs, static_cast<DWORD>(DIK_A));
    EXPECT_EQ(events[1].dwData & 0x80, 0u);
    EXPECT_LT(events[0].dwSequence, events[1].dwSequence);

    // Twelve events into a buffer of eight: the oldest eight are kept and the loss is reported once.
    const int keys[] = {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_T,
                        SDL_SCANCODE_Y};
    for (int key : keys) {
        Tap(key);
    }
    Pump();
    DWORD peeked = 3;
    // A peek with a null buffer still reports the overflow and the requested count, but it
    // consumes neither. The next real read reports the overflow again, and the read after that
    // answers DI_OK.
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &peeked, DIGDD_PEEK), DI_BUFFEROVERFLOW);
    EXPECT_EQ(peeked, 3u);
    EXPECT_EQ(Read(keyboard, events), DI_BUFFEROVERFLOW);
    ASSERT_EQ(events.size(), 8u);
    // The kept events are the first four taps, Q through R, each as a press then a release. The
    // last two taps are lost.
    const DWORD expected[] = {DIK_Q, DIK_Q, DIK_W, DIK_W, DIK_E, DIK_E, DIK_R, DIK_R};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(events[i].dwOfs, expected[i]) << i;
        EXPECT_EQ((events[i].dwData & 0x80) != 0, i % 2 == 0) << i;
    }
    EXPECT_EQ(Read(keyboard, events), DI_OK);
    EXPECT_TRUE(events.empty());

    // Read in parts: each call takes what it asks for, in order.
    Tap(SDL_SCANCODE_Z);
    Tap(SDL_SCANCODE_X);
    Pump();
    // The two taps give four events. Three are taken first, and the last one left is X's release.
    EXPECT_EQ(Read(keyboard, events, 3), DI_OK);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(Read(keyboard, events, 3), DI_OK);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].dwOfs, static_cast<DWORD>(DIK_X));
}

TEST_F(DInput8Test, ImmediateStateAndTapsBetweenPolls)
{
    // All three devices see the same injected input, so their different answers show the buffered
    // versus immediate rules.
    IDirectInputDevice8W* keyboard = Open(true, 0);
    IDirectInputDevice8W* buffered = Open(true, 8);
    IDirectInputDevice8W* mouse = Open(false, 0);

    win32compat::InjectKey(window, SDL_SCANCODE_LSHIFT, true);
    Tap(SDL_SCANCODE_SPACE);
    win32compat::InjectMouseMotion(window, 100, 100);
    win32compat::InjectMouseMotion(window, 130, 90);
    win32compat::InjectMouseButton(window, SDL_BUTTON_RIGHT, true, 130, 90);
    win32compat::InjectMouseButton(window, SDL_BUTTON_X2, true, 130, 90);
    win32compat::InjectMouseButton(window, SDL_BUTTON_X2, false, 130, 90);
    Pump();

    BYTE keys[256];
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_LSHIFT], 0x80);
    // The tap is latched until the next poll of this unbuffered device, so SPACE reads as held
    // once even though it is already released. LSHIFT stays held across polls.
    EXPECT_EQ(keys[DIK_SPACE], 0x80); // tapped since the last poll: seen once
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_LSHIFT], 0x80);
    EXPECT_EQ(keys[DIK_SPACE], 0);
    // A buffered device reports taps in its buffer; its state is the plain current state.
    ASSERT_EQ(buffered->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_SPACE], 0);

    DIMOUSESTATE2 state{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    // Mouse axes give relative movement since the last poll, measured from the first injected
    // position: 130 - 100 = 30 and 90 - 100 = -10.
    EXPECT_EQ(state.lX, 30);
    EXPECT_EQ(state.lY, -10);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    // Index 1 is the right button and index 4 is X2. X2 was pressed and released between polls, so
    // it is seen once and cleared on the next poll. The held right button stays set.
    EXPECT_EQ(state.rgbButtons[4], 0x80);
    EXPECT_EQ(state.rgbButtons[0], 0);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    EXPECT_EQ(state.rgbButtons[4], 0);
}

TEST_F(DInput8Test, FocusLossUnacquiresAndInputLostIsAnsweredOnce)
{
    IDirectInputDevice8W* keyboard = Open(true, 8);
    // B is pressed before the focus goes, and C after it.
    win32compat::InjectKey(window, SDL_SCANCODE_B, true);
    win32compat::InjectWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    win32compat::InjectKey(window, SDL_SCANCODE_C, true); // arrives while another program is active
    Pump();
    EXPECT_NE(GetForegroundWindow(), window);

    std::vector<DIDEVICEOBJECTDATA> events;
    // The first read after focus loss answers DIERR_INPUTLOST and returns nothing. From then on
    // the device is unacquired, and Acquire answers DIERR_OTHERAPPHASPRIO until the focus returns.
    EXPECT_EQ(Read(keyboard, events), DIERR_INPUTLOST);
    EXPECT_TRUE(events.empty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO); // never an endless input-lost answer
    }
    BYTE keys[256];
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);

    win32compat::InjectWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    Pump();
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    // After the focus returns, B reads as released and the buffer is empty, because input from
    // before and during the loss is dropped.
    EXPECT_EQ(keys[DIK_B], 0); // what was held when the focus went is not held for us any more
    EXPECT_EQ(Read(keyboard, events), DI_OK);
    EXPECT_TRUE(events.empty());

    // Losing the foreground to another of our windows is noticed at the next read too.
    HWND other = CreateWindowExW(0, L"dinput test", L"other", WS_CAPTION, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    // No event is injected here. The change of foreground window is noticed by the read itself,
    // which answers DIERR_INPUTLOST once and DIERR_NOTACQUIRED after that.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    SetForegroundWindow(window);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    DestroyWindow(other);
}

TEST_F(DInput8Test, MotionBurstsTakeOneSlotPerAxisAndKeepClicks)
{
    IDirectInputDevice8W* mouse = Open(false, 16);
    win32compat::InjectMouseMotion(window, 0, 0);
    Pump();
    std::vector<DIDEVICEOBJECTDATA> events;
    // The first position only sets the starting point, and this read drains whatever it queued.
    Read(mouse, events); // the first position gives no movement

    int x = 0;
    // Each step adds 3 to x, wrapping modulo 600, and alternates y between 0 and 5. This gives
    // hundreds of motions, far more than the 16-slot buffer could hold one by one.
    auto burst = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            x = (x + 3) % 600;
            win32compat::InjectMouseMotion(window, x, (i % 2) * 5);
        }
    };
    burst(150);
    win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, true, x, 0);
    burst(150);
    win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, false, x, 0);
    burst(150);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    win32compat::InjectEvent(wheel);
    Pump();

    EXPECT_EQ(Read(mouse, events), DI_OK); // no overflow
    std::vector<DWORD> offsets;
    for (const auto& e : events) {
        offsets.push_back(e.dwOfs);
    }
    // Runs of motion between clicks merge into one X and one Y event each. This gives 9 events in
    // all, inside the 16-slot buffer, with the press at index 2 and the release at index 5.
    const std::vector<DWORD> expected = {DIMOFS_X, DIMOFS_Y, DIMOFS_BUTTON0, DIMOFS_X, DIMOFS_Y,
                                         DIMOFS_BUTTON0, DIMOFS_X, DIMOFS_Y, DIMOFS_Z};
    EXPECT_EQ(offsets, expected);
    ASSERT_EQ(events.size(), expected.size());
    EXPECT_EQ(events[2].dwData & 0x80, 0x80u);
    EXPECT_EQ(events[5].dwData & 0x80, 0u);
    // One wheel step down is reported as -120.
    EXPECT_EQ(static_cast<LONG>(events[8].dwData), -120);
    LONG movedX = 0;
    for (const auto& e : events) {
        if (e.dwOfs == DIMOFS_X) {
            movedX += static_cast<LONG>(e.dwData);
        }
    }
    // The merged deltas sum to the final x minus the starting 0. After 450 steps that is 1350 mod
    // 600 = 150, and the wrap back to 0 counts as a negative delta.
    EXPECT_EQ(movedX, x); // the merged events keep the whole movement
}

TEST_F(DInput8Test, KeyAndButtonMapping)
{
    struct Case {
        int scancode;
        int code;
    };
    const Case cases[] = {
        {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},    {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_GRAVE, 0x29},       {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_KP_ENTER, 0x9C},    {SDL_SCANCODE_PAUSE, 0xC5},   {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
        {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases) {
        // Unknown scancodes map to 0.
        EXPECT_EQ(dinput8compat::KeyCodeFromSdl(c.scancode), c.code) << c.scancode;
    }
    // No two keys share a code, except the ISO hash key at the backslash position.
    std::vector<int> owner(256, -1);
    // Every scancode must map into 0..255. Codes of 0 are unmapped and skipped, and NONUSHASH is
    // left out because it shares its code.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        int code = dinput8compat::KeyCodeFromSdl(sc);
        ASSERT_GE(code, 0);
        ASSERT_LT(code, 256);
        if (code != 0 && sc != SDL_SCANCODE_NONUSHASH) {
            EXPECT_EQ(owner[code], -1) << sc;
            owner[code] = sc;
        }
    }
    EXPECT_EQ(dinput8compat::ButtonFromSdl(SDL_BUTTON_LEFT), 0);
    EXPECT_EQ(dinput8compat::ButtonFromSdl(SDL_BUTTON_RIGHT), 1);
    EXPECT_EQ(dinput8compat::ButtonFromSdl(SDL_BUTTON_MIDDLE), 2);
    EXPECT_EQ(dinput8compat::ButtonFromSdl(SDL_BUTTON_X1), 3);
    EXPECT_EQ(dinput8compat::ButtonFromSdl(SDL_BUTTON_X2), 4);
    // SDL buttons 1 to 5 map to DirectInput buttons 0 to 4, and any other button answers -1.
    EXPECT_EQ(dinput8compat::ButtonFromSdl(9), -1);
}

} // namespace
