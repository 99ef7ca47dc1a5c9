// Frames shown in a window: through an accelerated SDL renderer where there is one, else on the
// window's surface; and the refresh rate of the display a window is on.

#include <SDL.h>

#include <cstring>

#include "compat/win32/Win32DisplayLoss.h"
#include "compat/win32/Win32Internal.h"

using namespace win32compat::detail;

namespace win32compat::detail {

bool IsHeadlessDriver(const char* name)
{
    return name != nullptr && (std::strcmp(name, "dummy") == 0 || std::strcmp(name, "offscreen") == 0);
}

void ReleasePresenter(WindowRecord& record)
{
    if (record.renderer != nullptr) {
        SDL_DestroyRenderer(record.renderer); // its textures with it
    }
    record.renderer = nullptr;
    record.frame = nullptr;
    record.frameWidth = 0;
    record.frameHeight = 0;
    record.rendererVsync = false;
}

} // namespace win32compat::detail

namespace win32compat {

bool DisplayShowsWindows()
{
    return !DisplayLost() && SDL_WasInit(SDL_INIT_VIDEO) != 0 && !IsHeadlessDriver(SDL_GetCurrentVideoDriver());
}

bool CopyFrameToSurface(const std::uint32_t* pixels, int width, int height, SDL_Surface* target)
{
    if (pixels == nullptr || target == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                             width * 4, SDL_PIXELFORMAT_RGB888);
    if (source == nullptr) {
        return false;
    }
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    int result = 0;
    if (target->w == source->w && target->h == source->h) {
        result = SDL_BlitSurface(source, nullptr, target, nullptr);
    } else {
        result = SDL_BlitScaled(source, nullptr, target, nullptr);
    }
    SDL_FreeSurface(source);
    return result == 0;
}

namespace {

// A renderer that draws with the processor after all: SDL's software renderer, or OpenGL in a software
// rasterizer (a virtual X server has no GPU). Scaling there costs the processor more than the
// window's own framebuffer does.
bool DrawsWithTheProcessor(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        return true;
    }
    if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    // The renderer's context is current after its creation.
    using GetString = const unsigned char* (*)(unsigned name);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString != nullptr ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (name == nullptr) {
        return false;
    }
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
        if (std::strstr(name, software) != nullptr) {
            return true;
        }
    }
    return false;
}

// The frame into the renderer's streaming texture and onto the window; false when the renderer cannot
// take a texture of this size.
bool ShowThroughRenderer(WindowRecord& rec, const std::uint32_t* pixels, int width, int height, bool vsync)
{
    if (vsync != rec.rendererVsync) {
        SDL_RenderSetVSync(rec.renderer, vsync ? 1 : 0);
        rec.rendererVsync = vsync;
    }
    if (rec.frame == nullptr || rec.frameWidth != width || rec.frameHeight != height) {
        if (rec.frame != nullptr) {
            SDL_DestroyTexture(rec.frame);
        }
        rec.frame = SDL_CreateTexture(rec.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (rec.frame == nullptr) {
            return false;
        }
        rec.frameWidth = width;
        rec.frameHeight = height;
        // Scaled as the surface path and the frame capture scale it.
        SDL_SetTextureScaleMode(rec.frame, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(rec.frame, SDL_BLENDMODE_NONE);
    }
    if (SDL_UpdateTexture(rec.frame, nullptr, pixels, width * 4) != 0 ||
        SDL_RenderCopy(rec.renderer, rec.frame, nullptr, nullptr) != 0) {
        return false;
    }
    SDL_RenderPresent(rec.renderer);
    return true;
}

struct PresentCall {
    HWND window;
    const std::uint32_t* pixels;
    int width;
    int height;
    bool vsync;
    FrameShown result;
};

// The body of PresentFrame, a call into the video driver (CallVideoDriver): nothing here owns anything.
void Present(void* context)
{
    PresentCall& call = *static_cast<PresentCall*>(context);
    WindowRecord* rec = Find(call.window);
    if (rec == nullptr || rec->sdl == nullptr || call.pixels == nullptr || call.width <= 0 || call.height <= 0 ||
        !DisplayShowsWindows()) {
        return;
    }
    if (rec->renderer == nullptr && !rec->noRenderer) {
        rec->renderer = SDL_CreateRenderer(rec->sdl, -1,
                                           SDL_RENDERER_ACCELERATED | (call.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
        rec->rendererVsync = call.vsync;
        if (rec->renderer != nullptr && DrawsWithTheProcessor(rec->renderer)) {
            // No GPU: the window's own framebuffer, not one more texture drawn in software.
            ReleasePresenter(*rec);
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        rec->noRenderer = rec->renderer == nullptr;
    }
    if (rec->renderer != nullptr) {
        if (ShowThroughRenderer(*rec, call.pixels, call.width, call.height, call.vsync)) {
            SDL_RendererInfo info{};
            call.result.shown = true;
            call.result.rendererWaits = call.vsync && SDL_GetRendererInfo(rec->renderer, &info) == 0 &&
                                        (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
            return;
        }
        // A frame the renderer cannot take (larger than its textures): the window's surface from now on.
        ReleasePresenter(*rec);
        rec->noRenderer = true;
    }
    if (CopyFrameToSurface(call.pixels, call.width, call.height, SDL_GetWindowSurface(rec->sdl)) &&
        SDL_UpdateWindowSurface(rec->sdl) == 0) {
        call.result.shown = true;
    }
}

} // namespace

FrameShown PresentFrame(HWND window, const std::uint32_t* pixels, int width, int height, bool vsync)
{
    PresentCall call{window, pixels, width, height, vsync, {}};
    if (!CallVideoDriver(&Present, &call)) {
        // The display went away during the call: what it left half made is never touched again.
        EndSessionOnDisplayLoss();
        return FrameShown{};
    }
    return call.result;
}

} // namespace win32compat
