#pragma once

#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class FileBinary;

// The emitter block of a particle system, in file order. Curves have six keys spread evenly over
// their span (key k at the fraction k / 5): the emission curves over one cycle, the others over a
// particle's life. The member defaults are those of a self-made system with a given material.
struct ParticleEmitterParameters {
    static constexpr u32 KeyCount = 6;

    f32 cycleDuration = 1.0f;
    bool gravityOn = false;
    f32 gravity = 10.0f;
    bool floorOn = false;
    f32 floorHeight = -1.0f;
    f32 bounceFactor = 0.9f;
    bool dieWhenStopped = true;
    f32 stopThreshold = 0.4f;
    // True: the emission keys are a rate in particles per second; false: each key is a burst.
    bool smoothEmission = true;
    f32 emission[KeyCount] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    f32 lifetime[KeyCount] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    f32 lifetimeSpread[KeyCount] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    Vector3 direction[KeyCount];
    Vector3 directionSpread[KeyCount] = {Vector3(1.0f), Vector3(1.0f), Vector3(1.0f),
                                         Vector3(1.0f), Vector3(1.0f), Vector3(1.0f)};
    Color color[KeyCount] = {Color(1.0f), Color(1.0f), Color(1.0f), Color(1.0f), Color(1.0f), Color(1.0f)};
    f32 size[KeyCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    f32 speed[KeyCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    f32 speedSpread[KeyCount] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};

// Everything an "LMPSF" file holds: the slot count, the emitter block, the emitter shape and the
// corners of the emission box.
struct ParticleFileData {
    u32 capacity = 1;
    ParticleEmitterParameters parameters;
    i32 emitterShape = 0;
    Vector3 boxMin = Vector3(-0.5f);
    Vector3 boxMax = Vector3(0.5f);
};

// Layout of the "LMPSF" file: u32 total size, the magic, u32 version, then the body. Version 203
// lacks the speed spread keys.
namespace ParticleFile {
constexpr u32 Version = 204;
constexpr u32 OldVersion = 203;
constexpr u32 HeaderSize = 13;
constexpr u32 Size204 = 453;
constexpr u32 Size203 = 429;
} // namespace ParticleFile

// Reads a whole file from the reader's current position (the start). name goes into the messages.
// Throws FileError "Incorrect '<name>' file format" (magic, or a size field that is not the file's
// size), "Incorrect '<name>' format version, current is 204", or the reader's own short-read error.
// Values are returned as stored; bounding them is the user's business.
ParticleFileData ReadParticleFile(FileBinary& file, const std::wstring& name);

// The bytes of a file of the given version (204 or 203; 203 leaves out the speed spread keys) with
// a correct size field. Tests and fuzzing seeds build their files with it; saving writes version 204.
std::vector<u8> EncodeParticleFile(const ParticleFileData& data, u32 version = ParticleFile::Version);

} // namespace LumoraEngine
