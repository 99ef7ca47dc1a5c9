#pragma once

// A small software device for the stand-in's tests, with helpers that draw in screen pixels.

#include "compat/d3d8/D3D8Test.h"
#include "compat/d3d8/d3d8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace D3D8Fixture {

// The coloured vertex layout (36 bytes).
struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(Vertex) == 36);

constexpr DWORD kFvfColoured = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

Vertex V(float x, float y, D3DCOLOR color = 0xFFFFFFFFu, float z = 0.5f, float u = 0.0f, float v = 0.0f);

D3DMATRIX Identity();
// x and y in pixels of a width x height target (y down), z passed through, w = 1.
D3DMATRIX ScreenProjection(UINT width, UINT height);

struct Device {
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    UINT width = 0;
    UINT height = 0;

    Device(UINT w, UINT h, bool depth = true);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Screen-space projection, no lighting, no culling, depth off, the engine's stage-0 set-up
    // (colour and alpha MODULATE of texture and diffuse).
    void ScreenSpace();
    void SetBlend(DWORD src, DWORD dst);
    HRESULT Draw(const std::vector<Vertex>& vertices, const std::vector<std::uint16_t>& indices,
                 D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST);
    HRESULT Clear(D3DCOLOR color);
    D3D8Test::Image Read() const;
    // One character per pixel: '.' for the clear colour, '1'..'9' for the count in the blue channel.
    std::string CountMap() const;
};

} // namespace D3D8Fixture
