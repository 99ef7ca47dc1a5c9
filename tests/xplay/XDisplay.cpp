/*
 * A headless X session for driving the game. XServer starts an Xvfb of a given size and learns its
 * display name; XClient connects to that name, fakes pointer and key input through XTest and reads
 * the screen back as a Frame. Grab fills a Frame with 0xRRGGBB pixels row by row, which the
 * counting helpers and SavePng read. Start the server before opening a client on its name; the
 * windows a client makes are remembered so FindGameWindow skips them.
 */
#include "xplay/XDisplay.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace XPlay {

namespace {

// Clips the rectangle to the frame before counting, so parts outside count nothing; e.g. x = -5, w
// = 10 covers columns 0 to 4.
int CountIf(const Frame& frame, int x, int y, int w, int h, auto&& match)
{
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(frame.width, x + w), y1 = std::min(frame.height, y + h);
    int n = 0;
    for (int yy = y0; yy < y1; ++yy) {
        for (int xx = x0; xx < x1; ++xx) {
            n += match(frame.At(xx, yy)) ? 1 : 0;
        }
    }
    return n;
}

// A request on a window that has gone (the game ending between two calls) is no reason to stop.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

} // namespace

// Only the low 24 bits are compared, so a pixel's top byte never matters.
int Frame::CountExact(std::uint32_t rgb, int x, int y, int w, int h) const
{
    return CountIf(*this, x, y, w, h, [rgb](std::uint32_t p) { return (p & 0xFFFFFF) == rgb; });
}

// Each channel must differ by at most tolerance: with rgb 0x804020 and tolerance 4, 0x833F20
// matches (red, green, blue 3, 1, 0 apart) while 0x854020 does not (red 5 apart).
int Frame::CountNear(std::uint32_t rgb, int tolerance, int x, int y, int w, int h) const
{
    return CountIf(*this, x, y, w, h, [rgb, tolerance](std::uint32_t p) {
        for (int shift = 0; shift <= 16; shift += 8) {
            if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > tolerance) {
                return false;
            }
        }
        return true;
    });
}

bool SavePng(const Frame& frame, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(frame.width) * 3);
    bool ok = png != nullptr && info != nullptr;
    // libpng reports errors by longjmp back to this setjmp, which then returns nonzero, so control
    // lands in the else branch with ok false.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const std::uint32_t p = frame.At(x, y);
                // Red comes from bits 16 to 23, green from 8 to 15, blue from 0 to 7; e.g.
                // 0x804020 writes 0x80, 0x40, 0x20.
                row[x * 3] = static_cast<png_byte>(p >> 16);
                row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
                row[x * 3 + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    // True only when the image was written and fclose succeeded.
    return std::fclose(file) == 0 && ok;
}

XServer::XServer(int width, int height) : m_width(width), m_height(height) {}

XServer::~XServer() { Kill(); }

// Through -displayfd Xvfb picks a free display and writes its number to the pipe; it is read a
// byte at a time until a newline, end of file or the budget's end, e.g. "99\n" gives ":99".
// -noreset keeps the server up when its last client leaves.
bool XServer::Start(double budgetSeconds, std::string& error)
{
    int ready[2];
    if (pipe(ready) != 0) {
        error = "pipe failed";
        return false;
    }
    const std::string screen = std::to_string(m_width) + "x" + std::to_string(m_height) + "x24";
    const std::string fd = std::to_string(ready[1]);
    m_pid = fork();
    if (m_pid == 0) {
        close(ready[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop its copy of the write end, or read would never see end of file when
    // Xvfb dies or its exec fails.
    close(ready[1]);
    if (m_pid < 0) {
        close(ready[0]);
        error = "fork failed";
        return false;
    }
    // The server writes its display number once it listens.
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(budgetSeconds);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{ready[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char c;
            const ssize_t n = read(ready[0], &c, 1);
            if (n <= 0 || c == '\n') {
                break;
            }
            number += c;
        }
    }
    close(ready[0]);
    // Nothing read means the server died, the exec failed (status 127) or it stayed silent past
    // the budget; the child is killed.
    if (number.empty()) {
        error = "Xvfb did not start (is the package xvfb installed?)";
        Kill();
        return false;
    }
    m_name = ":" + number;
    return true;
}

void XServer::Kill()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

XClient::~XClient() { Close(); }

// The handler is set for the whole process before connecting, so X errors about vanished windows
// do not end the test. If XTest is missing, the connection stays open until Close.
bool XClient::Open(const std::string& display, std::string& error)
{
    XSetErrorHandler(IgnoreError);
    m_display = XOpenDisplay(display.c_str());
    if (m_display == nullptr) {
        error = "cannot connect to " + display;
        return false;
    }
    int event, errorBase, major, minor;
    if (!XTestQueryExtension(m_display, &event, &errorBase, &major, &minor)) {
        error = "the X server has no XTest";
        return false;
    }
    return true;
}

void XClient::Close()
{
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

// Drops the connection without XCloseDisplay; Close and the destructor then do nothing.
void XClient::Abandon() { m_display = nullptr; }

int XClient::Width() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
int XClient::Height() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }

// If XGetImage fails, the frame keeps the screen's size but every pixel is 0.
Frame XClient::Grab()
{
    Frame frame;
    frame.width = Width();
    frame.height = Height();
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), 0, 0, frame.width, frame.height, AllPlanes, ZPixmap);
    frame.pixels.assign(static_cast<size_t>(frame.width) * frame.height, 0);
    if (image != nullptr) {
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                frame.pixels[static_cast<size_t>(y) * frame.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
            }
        }
        XDestroyImage(image);
    }
    return frame;
}

void XClient::Move(int x, int y)
{
    // Screen -1 means the pointer's current screen; XFlush sends the buffered request now.
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XFlush(m_display);
}

void XClient::Button(int button, bool down)
{
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), down ? True : False, CurrentTime);
    XFlush(m_display);
}

// Motion, press and release of button 1 leave in one flush, in that order.
void XClient::Tap(int x, int y)
{
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XFlush(m_display);
}

// Answers 0 for an unknown keysym name and for a keysym no key produces; Key sends nothing for 0.
unsigned XClient::KeyCode(const std::string& keysym)
{
    const KeySym sym = XStringToKeysym(keysym.c_str());
    return sym == NoSymbol ? 0 : XKeysymToKeycode(m_display, sym);
}

void XClient::Key(const std::string& keysym, bool down)
{
    if (const unsigned code = KeyCode(keysym)) {
        XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
        XFlush(m_display);
    }
}

// Keys go down in list order and up in reverse: {"Control_L", "s"} presses Control_L then s, then
// releases s then Control_L.
void XClient::Chord(const std::vector<std::string>& keysyms)
{
    for (const std::string& k : keysyms) {
        XTestFakeKeyEvent(m_display, KeyCode(k), True, CurrentTime);
    }
    for (auto k = keysyms.rbegin(); k != keysyms.rend(); ++k) {
        XTestFakeKeyEvent(m_display, KeyCode(*k), False, CurrentTime);
    }
    XFlush(m_display);
}

// Only A to Z are shifted: "Hi" sends Shift_L down, h down and up, Shift_L up, then i down and up.
// A space becomes "space"; every other character is looked up under its one-character name.
void XClient::Type(const std::string& text)
{
    for (const char c : text) {
        const bool upper = c >= 'A' && c <= 'Z';
        const std::string name = c == ' ' ? std::string("space") : std::string(1, upper ? static_cast<char>(c - 'A' + 'a') : c);
        if (upper) {
            Key("Shift_L", true);
        }
        Key(name, true);
        Key(name, false);
        if (upper) {
            Key("Shift_L", false);
        }
        // A key a frame or so apart, as a person types.
        usleep(40000);
    }
}

// Among the root's direct children that this client did not make and that are viewable, takes the
// one with the largest area; 0 when none qualify.
Window XClient::FindGameWindow()
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    long largest = 0;
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (std::find(m_own.begin(), m_own.end(), children[i]) == m_own.end() &&
                XGetWindowAttributes(m_display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
                static_cast<long>(attributes.width) * attributes.height > largest) {
                largest = static_cast<long>(attributes.width) * attributes.height;
                found = children[i];
            }
        }
        XFree(children);
    }
    return found;
}

// The origin is translated to root coordinates; false when the window's attributes cannot be read.
bool XClient::Geometry(Window window, int& x, int& y, int& width, int& height)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(m_display, window, &attributes) == 0) {
        return false;
    }
    Window child;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
    return true;
}

// XSync returns only once the server has handled the map request.
Window XClient::MakeWindow(int x, int y, int width, int height)
{
    const int screen = DefaultScreen(m_display);
    const Window window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, BlackPixel(m_display, screen),
                                              WhitePixel(m_display, screen));
    m_own.push_back(window);
    XMapRaised(m_display, window);
    XSync(m_display, False);
    return window;
}

void XClient::DestroyWindow(Window window)
{
    std::erase(m_own, window);
    XDestroyWindow(m_display, window);
    XSync(m_display, False);
}

// Should the window go away, focus reverts to PointerRoot.
void XClient::Focus(Window window)
{
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XSync(m_display, False);
}

void XClient::Sync() { XSync(m_display, False); }

} // namespace XPlay
