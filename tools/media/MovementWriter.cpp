/*
 * Serialises movement frames into one byte vector: a little-endian header, a block of positions,
 * then a block of sizes whose count may exceed the frame count. The leading size field is patched
 * last, once the full length is known.
 */
#include "tools/media/MovementWriter.h"

#include <cstring>

namespace LumoraTools {

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void PutF32(std::vector<std::uint8_t>& out, float f)
{
    std::uint32_t bits;
    // The float's bit pattern goes out as a little-endian u32.
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

} // namespace

std::vector<std::uint8_t> EncodeMovementFile(const std::vector<MovementFrame>& frames, std::uint32_t version,
                                             std::int32_t sizeFieldDelta, std::uint32_t extraSizes)
{
    // The size field (patched below) and the tag as one initialised vector: GCC 12 warns falsely
    // about small inserts into a short vector.
    std::vector<std::uint8_t> out{0, 0, 0, 0, 'L', 'M', 'M', 'V', 'F'};
    PutU32(out, version);
    PutU32(out, static_cast<std::uint32_t>(frames.size()));
    for (const MovementFrame& f : frames) {
        PutF32(out, f.x);
        PutF32(out, f.y);
    }
    // The extra size pairs, each 1.0 by 1.0, are counted here and appended after the real sizes.
    PutU32(out, static_cast<std::uint32_t>(frames.size()) + extraSizes);
    for (const MovementFrame& f : frames) {
        PutF32(out, f.width);
        PutF32(out, f.height);
    }
    for (std::uint32_t i = 0; i < extraSizes; ++i) {
        PutF32(out, 1.0f);
        PutF32(out, 1.0f);
    }
    // Computed in 64 bits so a negative delta cannot underflow before the cast. One frame with no
    // delta gives 37 bytes, so the field holds 37.
    const std::uint32_t size = static_cast<std::uint32_t>(static_cast<std::int64_t>(out.size()) + sizeFieldDelta);
    for (int i = 0; i < 4; ++i) {
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    return out;
}

} // namespace LumoraTools
