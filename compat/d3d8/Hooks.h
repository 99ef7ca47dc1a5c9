#pragma once

// Internal side of the test hooks: configuration, scripted results and the call log, shared by the
// interface, the device and the textures.

#include "compat/d3d8/D3D8Test.h"

#include <initializer_list>

namespace D3D8Soft {

const D3D8Test::Config& CurrentConfig();

// True (and the scripted code in *result) when a scripted result is waiting for this call.
bool TakeScripted(const void* object, D3D8Test::Call call, HRESULT* result);
// Drops what was scripted for an object that goes away.
void ForgetScripts(const void* object);

bool CallLogEnabled();
void LogCall(D3D8Test::Call call, std::initializer_list<std::uint64_t> args, const float* values,
             std::size_t valueCount, HRESULT result);

// Live object counts for leak checks.
void CountTexture(int delta);
void CountDevice(int delta);

} // namespace D3D8Soft
