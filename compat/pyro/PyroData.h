#pragma once

// The contents of an effect file (".pyro") as the kit reads them, shared by the kit's reader and the
// writer in tools/. Fields the file gives no name are named by position. References by id are
// resolved after reading into indices of the lists read before (-1 when no id matches).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace PyroParticles::Data {

constexpr std::uint32_t kMagic = 0x4F525950; // "PYRO"
constexpr std::int32_t kOldestVersion = 0x24000;
constexpr std::int32_t kNewestVersion = 0x28000;
// Versions from which fields are present.
constexpr std::int32_t kVersionE14 = 0x25000;      // emitter curve E14, value B, the third shape flag
constexpr std::int32_t kVersionL17 = 0x26000;      // particle layer curves L17 to L19
constexpr std::int32_t kVersionL27 = 0x27000;      // particle layer curve L27
constexpr std::int32_t kVersionShapeFlags = 0x28000; // shape flags; the frame count after the id
// Sub-emitters nest at most this deep below a file's emitters.
constexpr int kMaxEmitterDepth = 8;

struct Key {
    float time = 0;
    float value = 0;
    std::array<std::uint32_t, 5> more{};
    bool operator==(const Key&) const = default;
};

struct Curve {
    std::vector<Key> keys;
    bool flag = false;
    bool operator==(const Curve&) const = default;
};

struct ColourKey {
    float time = 0;
    std::array<float, 4> colour{}; // red, green, blue, alpha
    bool operator==(const ColourKey&) const = default;
};

struct ColourKeys {
    std::vector<ColourKey> keys;
    std::uint32_t value = 0;
    bool flag = false;
    bool operator==(const ColourKeys&) const = default;
};

struct InstanceWeight {
    std::uint32_t instanceId = 0;
    std::uint32_t weight = 0;
    std::uint32_t value = 0;
    bool flag = false;
    int instance = -1; // resolved: index into Geometry::instances
    bool operator==(const InstanceWeight&) const = default;
};

struct EmbeddedImage {
    std::uint32_t id = 0;
    std::string name;
    std::vector<std::uint8_t> data; // an image file
    bool operator==(const EmbeddedImage&) const = default;
};

struct Material {
    std::array<std::uint32_t, 14> values{}; // values[0] is the material id
    bool hasMap = false;
    std::array<std::uint32_t, 5> map{};
    std::uint32_t mapImageId = 0;
    bool secondFlag = false;
    int mapImage = -1; // resolved: index into Geometry::images
    std::uint32_t Id() const { return values[0]; }
    bool operator==(const Material&) const = default;
};

struct TextureChannel {
    std::vector<std::array<float, 2>> coords;
    std::vector<std::array<std::uint32_t, 3>> faces; // indices into coords
    bool operator==(const TextureChannel&) const = default;
};

struct Object {
    std::uint32_t type = 1; // geometry object, the only kind
    std::uint32_t id = 0;
    std::string name;
    std::array<float, 12> transform{};
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<std::uint32_t, 3>> faces; // indices into vertices
    std::vector<TextureChannel> channels;
    std::uint32_t materialId = 0; // 0 = none
    int material = -1;            // resolved: index into Geometry::materials
    bool operator==(const Object&) const = default;
};

struct Instance {
    std::uint32_t id = 0;
    std::uint32_t objectId = 0;
    std::array<std::uint32_t, 3> values{};
    int object = -1; // resolved: index into Geometry::objects
    bool operator==(const Instance&) const = default;
};

struct Geometry {
    std::vector<EmbeddedImage> images;
    std::vector<Material> materials;
    std::vector<Object> objects;
    std::vector<Instance> instances;
    bool operator==(const Geometry&) const = default;
};

struct Frame {
    std::vector<std::uint8_t> data; // an image file
    std::uint32_t value1 = 0;
    std::uint32_t value2 = 0;
    bool operator==(const Frame&) const = default;
};

constexpr std::uint32_t kShapeExternal = 1; // shape flags bit 0: frames from an external bitmap

struct Shape {
    std::string name;
    std::uint32_t id = 0;
    std::uint32_t flags = 0;
    std::string externalName; // when flags has kShapeExternal
    std::vector<Frame> frames;
    std::uint32_t value1 = 0;
    std::uint32_t value2 = 0;
    std::array<bool, 3> flags8{}; // the third from version 0x25000
    bool operator==(const Shape&) const = default;
};

struct ParticleLayer;

struct Emitter {
    std::array<Curve, 20> curves;     // E1 to E20
    std::array<float, 2> values{};
    std::vector<ParticleLayer> layers;
    std::string name;
    std::array<float, 4> colour{0.5f, 0.5f, 0.5f, 1.0f};
    bool flag = false;
    std::uint32_t valueA = 0;
    std::uint32_t valueB = 0;
    std::array<bool, 2> flags2{};
    float value = 0;
    std::uint32_t flags = 0; // bits 0 and 1 as meant (bit 1 is stored inverted)
    std::uint32_t value17 = 0;
    std::uint32_t value18 = 0;
    bool operator==(const Emitter&) const;
};

constexpr std::uint32_t kEmitterFlagBits = 0x3;
constexpr std::uint32_t kEmitterInvertedBits = 0x2;
constexpr std::uint32_t kLayerFlagBits = 0x37;
constexpr std::uint32_t kLayerInvertedBits = 0x20;
constexpr std::uint32_t kLayerLooping = 0x2;

struct ParticleLayer {
    bool hasShape = false;
    std::uint32_t shapeId = 0;
    int shape = -1; // resolved: index into Effect::shapes
    std::string name;
    bool flag = false;
    std::array<float, 2> values{};
    std::array<bool, 2> flags2{};
    std::uint32_t flags = 0; // bits 0, 1, 2, 4, 5 as meant (bit 5 is stored inverted); bit 1 loops
    ColourKeys colours;
    std::array<Curve, 42> curves; // L1 to L42
    std::uint32_t value13 = 0;
    bool flag14 = false;
    std::vector<Emitter> subEmitters;
    std::array<float, 4> values4{};
    std::vector<InstanceWeight> weights;
    bool flag21 = false;
    std::uint32_t value22 = 0;
    std::array<float, 2> values24{};
    bool operator==(const ParticleLayer&) const;
};

struct Effect {
    std::int32_t version = kNewestVersion;
    Geometry geometry;
    std::vector<Shape> shapes;
    std::vector<Emitter> emitters;
    std::uint32_t extra = 0;
    std::array<std::uint32_t, 12> extras{};
    bool operator==(const Effect&) const = default;

    // Look-ups by id: null when nothing has it.
    const Shape* FindShape(std::uint32_t id) const;
    const EmbeddedImage* FindImage(std::uint32_t id) const;
    const Material* FindMaterial(std::uint32_t id) const;
    const Object* FindObject(std::uint32_t id) const;
    const Instance* FindInstance(std::uint32_t id) const;
};

} // namespace PyroParticles::Data
