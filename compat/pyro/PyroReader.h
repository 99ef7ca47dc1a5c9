#pragma once

// The kit's reader of effect files, from a block of memory.

#include <cstddef>
#include <cstdint>
#include <string>

#include "compat/pyro/PyroData.h"

namespace PyroParticles {

// The kit's messages.
inline constexpr const char* kBadIdMessage = "Invalid .pyro file ID";
inline constexpr const char* kOldVersionMessage =
    "File was saved using old Pyro editor. Please, update this .pyro file.";
inline constexpr const char* kNewVersionMessage =
    "File was saved using new Pyro editor. Please, make sure your are using SDK from the same distribution.";
inline constexpr const char* kCorruptedMessage = "Invalid or corrupted .pyro file ";
inline constexpr const char* kBadBitmapMessage = "Unable to load bitmap";
inline constexpr const char* kShapeTextureMessage = "Can't create shape texture";
inline constexpr const char* kMeshBufferMessage = "Unable to create mesh vertex buffer";
inline constexpr const char* kMeshCopyMessage = "Can't copy buffer data to mesh vertex buffer";
inline constexpr const char* kMeshBitmapMessage = "Can't create mesh bitmap";

// "Archive serialization error: Cannot read <wanted> bytes, <got> readed".
std::string ShortReadMessage(std::uint64_t wanted, std::uint64_t got);
// "Unable to find Pyro emitter '<name>'".
std::string MissingEmitterMessage(const std::string& name);

// Reads a whole effect file and resolves its references; throws PyroException with the kit's
// message for a bad one. Counts and lengths are checked against the bytes left before anything is
// allocated, so nothing larger than the file is ever allocated.
Data::Effect ReadEffect(const std::uint8_t* data, std::size_t size);

// Sets every resolved index from the ids (-1 where no id matches).
void ResolveReferences(Data::Effect& effect);

// Whether some particle layer (at any depth) uses each shape, by index of Effect::shapes.
std::vector<bool> UsedShapes(const Data::Effect& effect);

} // namespace PyroParticles
