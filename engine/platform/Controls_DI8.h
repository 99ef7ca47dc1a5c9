#pragma once

#include <map>
#include <string>
#include <vector>

#include "compat/dinput8/dinput8.h"
#include "engine/platform/Controls.h"

namespace LumoraEngine {

// The input over a DirectInput 8 keyboard and mouse, read once per frame, buffered (every event of the
// frame in order) or immediate (the state at the read).
class Controls_DI8 : public Controls {
public:
    // Creates both devices for the window; a failure to set them up is fatal. A device whose event
    // buffer cannot be set up is read in immediate mode.
    explicit Controls_DI8(bool buffered);
    ~Controls_DI8() override;

    // Reads both devices, then the base bookkeeping. After Block it only releases the devices.
    void Update() override;
    void EndFrame() override;

    // No effect for a name not in the table. Going down from up sets the pressed flag too.
    void SetKeyState(const std::string& name, bool isDown);

    bool IsKeyboardBuffered() const { return m_keyboardBuffered; }
    bool IsMouseBuffered() const { return m_mouseBuffered; }

private:
    // The device's whole event buffer, in order. The result is that of the reads: DI_OK,
    // DI_BUFFEROVERFLOW (the events read are still valid; later ones were lost) or a failure.
    static HRESULT ReadBuffer(IDirectInputDevice8W* device, DWORD chunk, std::vector<DIDEVICEOBJECTDATA>& events);
    static void Reacquire(IDirectInputDevice8W* device);
    void ReadKeyboard();
    void ReadMouse();
    void ReadKeyboardState();
    // clientOnly: a button that goes down counts only over the client area.
    void ReadMouseState(bool clientOnly);
    bool IsPointerInClientArea() const;
    void SetMouseButton(u32 button, bool isDown, bool clientOnly);

    IDirectInput8W* m_input = nullptr;
    IDirectInputDevice8W* m_keyboard = nullptr;
    IDirectInputDevice8W* m_mouse = nullptr;
    std::map<std::string, i32> m_codeByName;
    std::map<i32, std::string> m_nameByCode;
    bool m_keyboardBuffered = false;
    bool m_mouseBuffered = false;
};

} // namespace LumoraEngine
