#pragma once

// The X side of the play-through: a virtual X server of our own (Xvfb), input sent through the XTest
// extension, and the screen read back from the server. Nothing here knows the game.

#include <X11/Xlib.h>

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace XPlay {

// A picture of the screen (or a part of it): 0xRRGGBB pixels, rows top down.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Pixels of exactly that colour inside the rectangle (clipped to the frame).
    int CountExact(std::uint32_t rgb, int x, int y, int w, int h) const;
    // Pixels whose channels are all within tolerance of the colour inside the rectangle.
    int CountNear(std::uint32_t rgb, int tolerance, int x, int y, int w, int h) const;
};

// Writes the frame as an 8-bit RGB PNG; false when the file cannot be written.
bool SavePng(const Frame& frame, const std::string& path);

// Xvfb on a display number it picks itself (-displayfd), one screen of the given size.
class XServer {
public:
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts the server and waits until it takes connections; false (with the reason) when it
    // does not within the budget.
    bool Start(double budgetSeconds, std::string& error);
    // Kills the server at once (SIGKILL) and reaps it.
    void Kill();
    bool Running() const { return m_pid > 0; }
    const std::string& Name() const { return m_name; } // ":<n>"

private:
    int m_width, m_height;
    pid_t m_pid = -1;
    std::string m_name;
};

// One client connection: XTest input and screen read-back.
class XClient {
public:
    XClient() = default;
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool Open(const std::string& display, std::string& error);
    void Close();
    // Drops the connection without talking to the server (after the server died).
    void Abandon();
    bool IsOpen() const { return m_display != nullptr; }

    int Width() const;
    int Height() const;
    Frame Grab();

    // Input. Each call sends its events in one go and flushes; nothing waits between them.
    void Move(int x, int y);
    void Button(int button, bool down);
    // Move, press and release in one burst: what a touchpad's tap with its motion sends.
    void Tap(int x, int y);
    // One key by X key name ("Return", "Escape", "F4", "Alt_L", "a").
    void Key(const std::string& keysym, bool down);
    // Keys held in order, then released in reverse order, all in one burst ("Alt_L", "Return").
    void Chord(const std::vector<std::string>& keysyms);
    // Text typed one key after the other (ASCII letters, digits, blank), shift for capitals.
    void Type(const std::string& text);

    // The game's window: the largest viewable top-level window that is not one of ours, or 0.
    Window FindGameWindow();
    // The window's place on the screen and size; false when it is gone.
    bool Geometry(Window window, int& x, int& y, int& width, int& height);
    // A plain window of our own, mapped at the rectangle; takes the input focus when asked.
    Window MakeWindow(int x, int y, int width, int height);
    void DestroyWindow(Window window);
    void Focus(Window window);
    void Sync();

private:
    unsigned KeyCode(const std::string& keysym);

    Display* m_display = nullptr;
    std::vector<Window> m_own;
};

} // namespace XPlay
