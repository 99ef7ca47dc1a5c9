/*
 * Reads and writes the binary particle-system file: a u32 total size, the five magic bytes, a u32
 * version, then the emitter fields in one fixed order. ReadParticleFile and EncodeParticleFile
 * walk that order field by field, so adding, moving or resizing a field means changing both
 * together. ByteWriter appends little-endian values to a byte vector for the encoder.
 */
#include "engine/render/ParticleSystemFile.h"

#include <cstring>

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"

namespace LumoraEngine {

namespace {

constexpr char Magic[5] = {'L', 'M', 'P', 'S', 'F'};
// Every curve holds K values, and both the reader and the writer size their loops with it.
constexpr u32 K = ParticleEmitterParameters::KeyCount;

void ReadVector3Keys(FileBinary& file, Vector3* keys)
{
    for (u32 i = 0; i < K; ++i) {
        keys[i] = file.ReadVector3();
    }
}

// Little-endian byte appender.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<u8>& out) : m_out(out) {}

    // Low byte first: 0x01020304 is pushed as 04 03 02 01.
    void U32(u32 v)
    {
        for (int i = 0; i < 4; ++i) {
            m_out.push_back(static_cast<u8>(v >> (8 * i)));
        }
    }
    // The float's raw bit pattern is copied into a u32, so the value is written bit for bit with
    // no conversion.
    void F32(f32 v)
    {
        u32 bits = 0;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Bool(bool v) { m_out.push_back(v ? 1 : 0); }
    void Floats(const f32* v, u32 count)
    {
        for (u32 i = 0; i < count; ++i) {
            F32(v[i]);
        }
    }
    void Vec3(const Vector3& v)
    {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Bytes(const char* bytes, u32 count) { m_out.insert(m_out.end(), bytes, bytes + count); }

private:
    std::vector<u8>& m_out;
};

} // namespace

ParticleFileData ReadParticleFile(FileBinary& file, const std::wstring& name)
{
    // The size field must equal the whole file's length, so a file with extra or missing bytes is
    // rejected before any body field is read.
    const u32 storedSize = file.ReadUInt32();
    char magic[5];
    file.ReadBytes(magic, 5);
    const u32 version = file.ReadUInt32();
    if (std::memcmp(magic, Magic, 5) != 0 || storedSize != file.GetSize()) {
        throw FileError(L"Incorrect '" + name + L"' file format");
    }
    // Both versions share the body except for the six speed spread floats that only 204 carries,
    // which is why a 203 file is 429 bytes and a 204 file is 453.
    if (version != ParticleFile::Version && version != ParticleFile::OldVersion) {
        throw FileError(L"Incorrect '" + name + L"' format version, current is " +
                        std::to_wstring(ParticleFile::Version));
    }

    ParticleFileData data;
    ParticleEmitterParameters& p = data.parameters;
    data.capacity = file.ReadUInt32();
    p.cycleDuration = file.ReadFloat();
    p.gravityOn = file.ReadBool();
    p.gravity = file.ReadFloat();
    p.floorOn = file.ReadBool();
    p.floorHeight = file.ReadFloat();
    p.bounceFactor = file.ReadFloat();
    p.dieWhenStopped = file.ReadBool();
    p.stopThreshold = file.ReadFloat();
    p.smoothEmission = file.ReadBool();
    file.ReadFloats(p.emission, K);
    file.ReadFloats(p.lifetime, K);
    file.ReadFloats(p.lifetimeSpread, K);
    ReadVector3Keys(file, p.direction);
    ReadVector3Keys(file, p.directionSpread);
    for (u32 i = 0; i < K; ++i) {
        p.color[i] = file.ReadVector4();
    }
    file.ReadFloats(p.size, K);
    file.ReadFloats(p.speed, K);
    if (version == ParticleFile::Version) {
        file.ReadFloats(p.speedSpread, K);
    } else {
        for (f32& spread : p.speedSpread) {
            spread = 0.0f;
        }
    }
    data.emitterShape = static_cast<i32>(file.ReadUInt32());
    data.boxMin = file.ReadVector3();
    data.boxMax = file.ReadVector3();
    return data;
}

std::vector<u8> EncodeParticleFile(const ParticleFileData& data, u32 version)
{
    // Every version other than 203 gets the speed spread keys, so the layout follows this flag and
    // not the number written.
    const bool withSpeedSpread = version != ParticleFile::OldVersion;
    std::vector<u8> bytes;
    // 453 bytes is the 204 length, so a 203 file (429 bytes) also fits without reallocating.
    bytes.reserve(ParticleFile::Size204);
    ByteWriter out(bytes);
    const ParticleEmitterParameters& p = data.parameters;
    // A placeholder, because the real length is only known once the body has been written.
    out.U32(0); // the size, patched below
    out.Bytes(Magic, 5);
    out.U32(version);
    out.U32(data.capacity);
    out.F32(p.cycleDuration);
    out.Bool(p.gravityOn);
    out.F32(p.gravity);
    out.Bool(p.floorOn);
    out.F32(p.floorHeight);
    out.F32(p.bounceFactor);
    out.Bool(p.dieWhenStopped);
    out.F32(p.stopThreshold);
    out.Bool(p.smoothEmission);
    out.Floats(p.emission, K);
    out.Floats(p.lifetime, K);
    out.Floats(p.lifetimeSpread, K);
    for (const Vector3& key : p.direction) {
        out.Vec3(key);
    }
    for (const Vector3& key : p.directionSpread) {
        out.Vec3(key);
    }
    for (const Color& key : p.color) {
        out.F32(key.r);
        out.F32(key.g);
        out.F32(key.b);
        out.F32(key.a);
    }
    out.Floats(p.size, K);
    out.Floats(p.speed, K);
    if (withSpeedSpread) {
        out.Floats(p.speedSpread, K);
    }
    out.U32(static_cast<u32>(data.emitterShape));
    out.Vec3(data.boxMin);
    out.Vec3(data.boxMax);
    // Patched in the same byte order as U32. For a 204 file, this writes 453 as C5 01 00 00.
    const u32 size = static_cast<u32>(bytes.size());
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<u8>(size >> (8 * i));
    }
    return bytes;
}

} // namespace LumoraEngine
