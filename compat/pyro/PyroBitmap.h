#pragma once

// The kit's picture decoders: image files held in memory (frames of shapes, embedded images of the
// geometry) decoded to 32-bit pixels, recognised by their first bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PyroParticles {

enum class BitmapKind { Unknown, Jpeg, Jpeg2000, Dds, Psd, Png, Tga };

// Pictures wider or taller than this, or with more pixel bytes than kMaxBitmapBytes, are refused.
constexpr std::uint32_t kMaxBitmapSide = 16384;
constexpr std::uint64_t kMaxBitmapBytes = 256ull << 20;

struct DecodedBitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // alpha << 24 | red << 16 | green << 8 | blue, the top row first.
    std::vector<std::uint32_t> pixels;
};

BitmapKind RecogniseBitmap(const std::uint8_t* data, std::size_t size);

// False for data that is no picture of a supported kind, or a damaged one.
bool DecodeBitmap(const std::uint8_t* data, std::size_t size, DecodedBitmap& out);

// Whether a picture of that size may be decoded.
bool BitmapFits(std::uint64_t width, std::uint64_t height);

// The decoders of the kinds that need a library (PyroCodecs.cpp).
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedBitmap& out);
bool DecodeJpeg2000(const std::uint8_t* data, std::size_t size, DecodedBitmap& out);
bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedBitmap& out);

} // namespace PyroParticles
