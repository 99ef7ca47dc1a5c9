#pragma once

#include "engine/render/IndexBuffer.h"

namespace LumoraEngine {

// Indices drawn from system memory; nothing to set on the device.
class IndexBuffer_D3D8 : public IndexBuffer {
public:
    IndexBuffer_D3D8(i32 dynamic, u32 count) : IndexBuffer(dynamic, count) {}
    // A copy of the source with the given dynamic flag.
    IndexBuffer_D3D8(i32 dynamic, IndexBuffer& source) : IndexBuffer(dynamic, source) {}
};

} // namespace LumoraEngine
