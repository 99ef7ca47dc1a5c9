#pragma once

// Writer of particle-effect files (".pyro") and of the pictures inside them, shared by the tests,
// the fuzz seeds, the demo data and tools/make_pyro.

#include <cstdint>
#include <string>
#include <vector>

#include "compat/pyro/PyroBitmap.h"
#include "compat/pyro/PyroData.h"

namespace PyroWriter {

using Bytes = std::vector<std::uint8_t>;
using Picture = PyroParticles::DecodedBitmap; // pixels 0xAARRGGBB, the top row first

// How strings are stored: the shortest form, or always one of the longer ones (readers accept any).
enum class StringForm { Shortest, U16, U32AfterFFFE, U32AfterFFFF };

struct Options {
    StringForm strings = StringForm::Shortest;
};

// Writes the fields the effect's version has; fields the version lacks are left out. Resolved
// indices are not written (ids are).
Bytes WriteEffect(const PyroParticles::Data::Effect& effect, const Options& options = {});

// One string as the file stores it.
void PutString(Bytes& out, const std::string& text, StringForm form);

// ---- Pictures ----

// A picture with distinct neighbouring pixels; alpha varies when withAlpha, else 255.
Picture MakeTestPicture(std::uint32_t width, std::uint32_t height, bool withAlpha, std::uint32_t seed = 1);
// A soft round spot of a colour, opaque in its middle and transparent at its rim.
Picture MakeSpot(std::uint32_t side, std::uint32_t rgb);

Bytes MakeJpeg(const Picture& picture, int quality = 95);
// JPEG 2000 in the JP2 container, lossless; alpha adds a fourth component.
Bytes MakeJp2(const Picture& picture, bool alpha);
Bytes MakePng(const Picture& picture);
// bits 8 (grey from red, or a colour map when mapped), 16 (A1R5G5B5), 24 or 32; runLength for the RLE types.
Bytes MakeTga(const Picture& picture, int bits, bool runLength, bool mapped = false);
enum class DdsForm { Dxt1, Dxt3, Dxt5, Rgb24, Argb32 };
Bytes MakeDds(const Picture& picture, DdsForm form);
// channels 1 (grey from red), 3 (RGB) or 4 (RGB and alpha); runLength for PackBits.
Bytes MakePsd(const Picture& picture, int channels, bool runLength);

// ---- Effects ----

// A small effect: one emitter ("spark") with one looping particle layer whose shape is a spot
// picture in PNG form.
PyroParticles::Data::Effect MakeSampleEffect(std::uint32_t rgb = 0xFFD060);
// An effect that fills every field with distinct values: geometry with an instanced mesh and its
// embedded picture, shapes with frames of every picture kind, an external shape, an unused shape, a
// sub-emitter. References are resolved.
PyroParticles::Data::Effect MakeRichEffect(std::int32_t version = PyroParticles::Data::kNewestVersion);
// The file the rich effect of a picture kind's frame gives: one frame per kind, in this order.
std::vector<Bytes> MakeFramesOfEveryKind(const Picture& picture);

} // namespace PyroWriter
