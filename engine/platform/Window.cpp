/*
 * Base window state shared by every back end: title, display-mode and client sizes, the
 * full-screen and minimised flags, and a bounded queue of typed keys. The base versions of the
 * virtual methods only record values or return fixed answers (a 0 by 0 desktop, always focused),
 * and back ends override them. A full-screen toggle request waits for Update, which flips
 * "v_fullscreen" through SwitchFullScreen. Typed input is pushed by the key handlers, read at the
 * queue's front and popped once per frame by ClearTypedKey.
 */
#include "engine/platform/Window.h"

#include "engine/core/Config.h"

namespace LumoraEngine {

Window::Window(const std::wstring& title, i32 width, i32 height, bool fullScreen, bool centre, i32 x, i32 y)
    : m_title(title), m_modeWidth(width), m_modeHeight(height), m_centre(centre), m_x(x), m_y(y), m_width(width),
      m_height(height), m_fullScreen(fullScreen)
{
    // Without a config m_video stays null, and FullScreenVariable then falls back to m_fullScreen.
    if (Config* config = Config::Instance()) {
        m_video = config->GetVideoVariables();
    }
}

Window::~Window() = default;

void Window::Update()
{
    if (!m_toggleRequested) {
        return;
    }
    m_toggleRequested = false;
    // The toggle flips the stored setting, not m_fullScreen, which only ChangeDisplayMode changes.
    SwitchFullScreen(!FullScreenVariable());
}

void Window::SetWallpaper(const std::wstring&) {}

void Window::SetTitle(const std::wstring& title)
{
    m_title = title;
}

void Window::Minimize()
{
    m_minimized = true;
}

void Window::Restore() {}

void Window::ChangeDisplayMode(i32 width, i32 height, bool fullScreen, bool)
{
    m_width = width;
    m_height = height;
    m_fullScreen = fullScreen;
}

void Window::GetDesktopSize(u32& width, u32& height)
{
    width = 0;
    height = 0;
}

bool Window::HasFocus()
{
    return true;
}

f32 Window::GetModeAspect() const
{
    // Uses the size given at construction, which ChangeDisplayMode leaves alone; 1280 by 720 gives
    // about 1.778.
    return static_cast<f32>(m_modeWidth) / static_cast<f32>(m_modeHeight);
}

f32 Window::GetDesktopAspect()
{
    u32 width = 0;
    u32 height = 0;
    GetDesktopSize(width, height);
    return static_cast<f32>(width) / static_cast<f32>(height);
}

bool Window::IsDesktopWider()
{
    // Differences up to 0.01 count as equal: a 1.77 desktop against a 1.778 mode is neither wider
    // nor narrower.
    return GetDesktopAspect() > GetModeAspect() + 0.01f;
}

bool Window::IsDesktopNarrower()
{
    return GetDesktopAspect() < GetModeAspect() - 0.01f;
}

bool Window::GetLastKey(u16& key) const
{
    if (m_typed.empty()) {
        return false;
    }
    key = m_typed.front().key;
    return true;
}

bool Window::GetLastChar(u16& character) const
{
    if (m_typed.empty()) {
        return false;
    }
    character = m_typed.front().character;
    return true;
}

void Window::ClearTypedKey()
{
    if (!m_typed.empty()) {
        m_typed.pop_front();
    }
}

void Window::TypedKeyDown(u16 key)
{
    // Cleared before the size check, so when the queue is full the next character cannot attach to
    // an older entry.
    m_charExpected = false;
    if (m_typed.size() >= kMaxTyped) {
        return; // nobody is reading: keep the oldest
    }
    m_typed.push_back(Typed{key, 0});
    m_charExpected = true;
}

void Window::TypedCharacter(u16 character)
{
    // A character fills the newest entry only straight after its key-down; otherwise it becomes
    // its own entry, also capped at kMaxTyped.
    if (m_charExpected && !m_typed.empty()) {
        m_typed.back().character = character;
        m_charExpected = false;
        return;
    }
    if (m_typed.size() < kMaxTyped) {
        m_typed.push_back(Typed{0, character});
    }
}

bool Window::FullScreenVariable() const
{
    if (m_video != nullptr && m_video->fullScreen != nullptr) {
        return *m_video->fullScreen;
    }
    return m_fullScreen;
}

void Window::SwitchFullScreen(bool fullScreen)
{
    // m_fullScreen is not changed here; only the registry slot, when there is one, is written.
    if (m_video != nullptr && m_video->fullScreen != nullptr) {
        *m_video->fullScreen = fullScreen;
    }
    if (Config* config = Config::Instance()) {
        // The settings are saved before the mode-change command is marked pending.
        config->SaveIni();
        config->SetCommandState("v_window_change_mode", CommandPending);
    }
}

} // namespace LumoraEngine
