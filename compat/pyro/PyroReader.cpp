/*
 * Parses an effect file held in memory into a Data::Effect, then links its id references to list
 * indexes. Reader walks the bytes front to back with one cursor, reading little-endian values.
 * Each list count, string length and blob size is checked against the bytes left before any vector
 * is sized, so a short or bad file throws PyroException. The version, read second, decides which
 * fields exist, and fields missing from older layouts are filled from neighbouring ones.
 * ResolveReferences then turns ids into indexes, with -1 where nothing matches; UsedShapes relies
 * on those indexes, while the Effect::Find methods search by id.
 */
#include "compat/pyro/PyroReader.h"

#include <cstring>

#include "compat/pyro/Pyro.h"

namespace PyroParticles {

using namespace Data;

namespace {

// The fewest bytes one element of each list can take, for checking counts before allocating.
constexpr std::uint64_t kMinCurve = 8;
// A curve takes at least its key count and its flag, 4 bytes each, which is where kMinCurve's 8
// comes from. An image takes at least its id (4), a one-byte string length and a blob size (4),
// giving 9.
constexpr std::uint64_t kMinKey = 28;
constexpr std::uint64_t kMinColourKey = 20;
constexpr std::uint64_t kMinWeight = 16;
constexpr std::uint64_t kMinImage = 9;
constexpr std::uint64_t kMinMaterial = 64;
constexpr std::uint64_t kMinObject = 73;
constexpr std::uint64_t kMinVertex = 12;
constexpr std::uint64_t kMinFace = 12;
constexpr std::uint64_t kMinChannel = 8;
constexpr std::uint64_t kMinCoord = 8;
constexpr std::uint64_t kMinInstance = 20;
constexpr std::uint64_t kMinShape = 19;
constexpr std::uint64_t kMinFrame = 12;
// The oldest emitter layout reads 19 curves and the newer one 20. The minimum therefore uses 19
// empty curves plus 61 fixed bytes: 19 × 8 + 61 = 213.
constexpr std::uint64_t kMinEmitter = 19 * kMinCurve + 61;
// A layer reads 38 curves in the oldest layout and 42 in the newest. The minimum is 38 × 8 + 89 =
// 393 bytes.
constexpr std::uint64_t kMinLayer = 38 * kMinCurve + 89;

class Reader {
public:
    // The Reader only points into the caller's block, which must outlive it.
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    Effect ReadFile()
    {
        Effect effect;
        if (U32() != kMagic)
            throw PyroException(kBadIdMessage);
        effect.version = I32();
        if (effect.version < kOldestVersion)
            throw PyroException(kOldVersionMessage);
        if (effect.version > kNewestVersion)
            throw PyroException(kNewVersionMessage);
        // The version is stored before any version-dependent field is read.
        m_version = effect.version;
        ReadGeometry(effect.geometry);
        effect.shapes.resize(Count(kMinShape));
        for (Shape& shape : effect.shapes)
            ReadShape(shape);
        effect.emitters.resize(Count(kMinEmitter));
        for (Emitter& emitter : effect.emitters)
            ReadEmitter(emitter, 0);
        effect.extra = U32();
        for (std::uint32_t& v : effect.extras)
            v = U32();
        // The file must end exactly where the last field ends; trailing bytes are refused.
        if (m_position != m_size)
            throw PyroException(kCorruptedMessage);
        return effect;
    }

private:
    std::size_t Left() const { return m_size - m_position; }

    // When too few bytes remain, it throws before moving the cursor. The returned pointer lies
    // inside the caller's block.
    const std::uint8_t* Take(std::uint64_t bytes)
    {
        if (bytes > Left())
            throw PyroException(ShortReadMessage(bytes, Left()));
        const std::uint8_t* p = m_data + m_position;
        m_position += static_cast<std::size_t>(bytes);
        return p;
    }

    std::uint32_t U32()
    {
        const std::uint8_t* p = Take(4);
        // Bytes are assembled low byte first, so 01 00 00 00 reads as 1 whatever the host's byte
        // order.
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32()
    {
        const std::uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    bool B32() { return U32() != 0; }
    bool B8() { return *Take(1) != 0; }
    std::uint16_t U16()
    {
        const std::uint8_t* p = Take(2);
        return static_cast<std::uint16_t>(p[0] | p[1] << 8);
    }

    // A count of elements of at least minSize bytes each, refused when they cannot all be there.
    std::size_t Count(std::uint64_t minSize)
    {
        // The product is computed in 64 bits, and a 32-bit count times these small sizes cannot
        // overflow. For example, 1000 faces of 12 bytes need 12000 bytes left.
        const std::uint64_t n = U32();
        if (n * minSize > Left())
            throw PyroException(ShortReadMessage(n * minSize, Left()));
        return static_cast<std::size_t>(n);
    }

    std::string Str()
    {
        // One length byte covers 0 to 254. The value 0xFF switches to a 16-bit length, and a
        // 16-bit value of 0xFFFE or more switches again to a 32-bit length, so FF 00 01 gives 256.
        // Take checks the final length against what remains.
        std::uint64_t length = *Take(1);
        if (length == 0xFF) {
            length = U16();
            if (length >= 0xFFFE)
                length = U32();
        }
        const std::uint8_t* p = Take(length);
        return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
    }

    std::vector<std::uint8_t> Blob()
    {
        const std::uint32_t size = U32();
        const std::uint8_t* p = Take(size);
        return std::vector<std::uint8_t>(p, p + size);
    }

    template <std::size_t N> void F32s(std::array<float, N>& out)
    {
        for (float& f : out)
            f = F32();
    }
    template <std::size_t N> void U32s(std::array<std::uint32_t, N>& out)
    {
        for (std::uint32_t& v : out)
            v = U32();
    }

    void ReadCurve(Curve& curve)
    {
        curve.keys.resize(Count(kMinKey));
        for (Key& key : curve.keys) {
            key.time = F32();
            key.value = F32();
            U32s(key.more);
        }
        curve.flag = B32();
    }

    void ReadCurves(Curve* first, int count)
    {
        for (int i = 0; i < count; ++i)
            ReadCurve(first[i]);
    }

    void ReadGeometry(Geometry& g)
    {
        g.images.resize(Count(kMinImage));
        for (EmbeddedImage& image : g.images) {
            image.id = U32();
            image.name = Str();
            image.data = Blob();
        }
        g.materials.resize(Count(kMinMaterial));
        for (Material& m : g.materials) {
            U32s(m.values);
            m.hasMap = B32();
            if (m.hasMap) {
                U32s(m.map);
                m.mapImageId = U32();
            }
            m.secondFlag = B32();
        }
        g.objects.resize(Count(kMinObject));
        for (Object& o : g.objects)
            ReadObject(o);
        g.instances.resize(Count(kMinInstance));
        for (Instance& instance : g.instances) {
            instance.id = U32();
            instance.objectId = U32();
            U32s(instance.values);
        }
    }

    void ReadObject(Object& o)
    {
        o.type = U32();
        // Only object type 1 is accepted; any other type throws.
        if (o.type != 1)
            throw PyroException(kCorruptedMessage);
        o.id = U32();
        o.name = Str();
        F32s(o.transform);
        o.vertices.resize(Count(kMinVertex));
        for (auto& v : o.vertices)
            F32s(v);
        o.faces.resize(Count(kMinFace));
        ReadFaces(o.faces, o.vertices.size());
        o.channels.resize(Count(kMinChannel));
        for (TextureChannel& c : o.channels) {
            c.coords.resize(Count(kMinCoord));
            for (auto& uv : c.coords)
                F32s(uv);
            c.faces.resize(Count(kMinFace));
            ReadFaces(c.faces, c.coords.size());
        }
        o.materialId = U32();
    }

    // Faces whose corners lie outside their list are refused: meshes are built from them.
    void ReadFaces(std::vector<std::array<std::uint32_t, 3>>& faces, std::size_t corners)
    {
        for (auto& face : faces) {
            U32s(face);
            for (std::uint32_t index : face)
                if (index >= corners)
                    throw PyroException(kCorruptedMessage);
        }
    }

    void ReadShape(Shape& shape)
    {
        // In the older layout the frame count comes before the name. In the newer one it comes
        // after the flags, and external shapes store a name instead and have no frames.
        const bool newLayout = m_version >= kVersionShapeFlags;
        std::size_t frames = 0;
        if (!newLayout)
            frames = Count(kMinFrame);
        shape.name = Str();
        shape.id = U32();
        if (newLayout) {
            shape.flags = U32();
            if (shape.flags & kShapeExternal)
                shape.externalName = Str();
            else
                frames = Count(kMinFrame);
        }
        shape.frames.resize(frames);
        for (Frame& frame : shape.frames) {
            frame.data = Blob();
            frame.value1 = U32();
            frame.value2 = U32();
        }
        shape.value1 = U32();
        shape.value2 = U32();
        shape.flags8[0] = B8();
        shape.flags8[1] = B8();
        if (m_version >= kVersionE14)
            shape.flags8[2] = B8();
    }

    void ReadEmitter(Emitter& e, int depth)
    {
        ReadCurves(&e.curves[0], 13);
        if (m_version >= kVersionE14) {
            ReadCurve(e.curves[13]);
        } else {
            // Older files have no curve 13. It becomes a copy of curve 12 taken before curve 12's
            // values are doubled, so the order of these steps matters.
            e.curves[13] = e.curves[12];
            for (Key& key : e.curves[12].keys)
                key.value *= 2;
        }
        ReadCurves(&e.curves[14], 2);
        F32s(e.values);
        ReadCurve(e.curves[16]);
        e.layers.resize(Count(kMinLayer));
        for (ParticleLayer& layer : e.layers)
            ReadLayer(layer, depth);
        e.name = Str();
        F32s(e.colour);
        e.flag = B32();
        e.valueA = U32();
        e.valueB = m_version >= kVersionE14 ? U32() : e.valueA;
        e.flags2[0] = B32();
        e.flags2[1] = B32();
        e.value = F32();
        // The XOR flips the bits stored inverted, and the mask drops bits outside
        // kEmitterFlagBits.
        e.flags = (U32() ^ kEmitterInvertedBits) & kEmitterFlagBits;
        ReadCurves(&e.curves[17], 3);
        e.value17 = U32();
        e.value18 = U32();
    }

    void ReadLayer(ParticleLayer& l, int depth)
    {
        l.hasShape = B32();
        if (l.hasShape)
            l.shapeId = U32();
        l.name = Str();
        l.flag = B32();
        F32s(l.values);
        l.flags2[0] = B32();
        l.flags2[1] = B32();
        l.flags = (U32() ^ kLayerInvertedBits) & kLayerFlagBits;
        l.colours.keys.resize(Count(kMinColourKey));
        for (ColourKey& key : l.colours.keys) {
            key.time = F32();
            F32s(key.colour);
        }
        l.colours.value = U32();
        l.colours.flag = B32();
        ReadCurves(&l.curves[0], 16);
        if (m_version >= kVersionL17) {
            ReadCurves(&l.curves[16], 3);
        } else {
            // Older files lack curves 16 to 18, so they reuse curves 1, 8 and 12.
            l.curves[16] = l.curves[1];
            l.curves[17] = l.curves[8];
            l.curves[18] = l.curves[12];
        }
        ReadCurves(&l.curves[19], 7);
        if (m_version >= kVersionL27) {
            ReadCurve(l.curves[26]);
        } else {
            // Older files lack curve 26, which becomes a single default key with its flag off.
            l.curves[26].keys.assign(1, Key{});
            l.curves[26].flag = false;
        }
        l.value13 = U32();
        l.flag14 = B32();
        ReadCurves(&l.curves[27], 3);
        const std::size_t subEmitters = Count(kMinEmitter);
        // A top-level emitter reads its layers at depth 0, and each nesting adds 1. Sub-emitters
        // at depth kMaxEmitterDepth or deeper are refused, which bounds the recursion here, in
        // ResolveEmitter and in MarkUsed.
        if (subEmitters > 0 && depth >= kMaxEmitterDepth)
            throw PyroException(kCorruptedMessage);
        l.subEmitters.resize(subEmitters);
        for (Emitter& sub : l.subEmitters)
            ReadEmitter(sub, depth + 1);
        F32s(l.values4);
        ReadCurves(&l.curves[30], 9);
        l.weights.resize(Count(kMinWeight));
        for (InstanceWeight& w : l.weights) {
            w.instanceId = U32();
            w.weight = U32();
            w.value = U32();
            w.flag = B32();
        }
        l.flag21 = B32();
        l.value22 = U32();
        ReadCurves(&l.curves[39], 3);
        F32s(l.values24);
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
    std::int32_t m_version = 0;
};

// The first match wins when ids repeat; no match gives -1.
template <class T, class Id> int IndexOf(const std::vector<T>& list, std::uint32_t id, Id idOf)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (idOf(list[i]) == id)
            return static_cast<int>(i);
    return -1;
}

int ShapeIndex(const Effect& e, std::uint32_t id)
{
    return IndexOf(e.shapes, id, [](const Shape& s) { return s.id; });
}

void ResolveEmitter(Emitter& emitter, const Effect& effect)
{
    for (ParticleLayer& layer : emitter.layers) {
        // A layer with no shape, or whose shape id matches nothing, gets -1.
        layer.shape = layer.hasShape ? ShapeIndex(effect, layer.shapeId) : -1;
        for (InstanceWeight& w : layer.weights)
            w.instance = IndexOf(effect.geometry.instances, w.instanceId, [](const Instance& i) { return i.id; });
        for (Emitter& sub : layer.subEmitters)
            ResolveEmitter(sub, effect);
    }
}

// This depends on the indexes set by ResolveReferences, and it skips the -1 entries.
void MarkUsed(const Emitter& emitter, std::vector<bool>& used)
{
    for (const ParticleLayer& layer : emitter.layers) {
        if (layer.shape >= 0)
            used[static_cast<std::size_t>(layer.shape)] = true;
        for (const Emitter& sub : layer.subEmitters)
            MarkUsed(sub, used);
    }
}

template <class T> const T* At(const std::vector<T>& list, int index)
{
    // -1 becomes null; any other index must lie inside the list.
    return index < 0 ? nullptr : &list[static_cast<std::size_t>(index)];
}

} // namespace

std::string ShortReadMessage(std::uint64_t wanted, std::uint64_t got)
{
    return "Archive serialization error: Cannot read " + std::to_string(wanted) + " bytes, " + std::to_string(got) +
           " readed";
}

std::string MissingEmitterMessage(const std::string& name)
{
    return "Unable to find Pyro emitter '" + name + "'";
}

Effect ReadEffect(const std::uint8_t* data, std::size_t size)
{
    Effect effect = Reader(data, size).ReadFile();
    // References are resolved before the effect is returned, so callers always see indexes that
    // are set.
    ResolveReferences(effect);
    return effect;
}

void ResolveReferences(Effect& effect)
{
    Geometry& g = effect.geometry;
    const auto imageId = [](const EmbeddedImage& i) { return i.id; };
    for (Material& m : g.materials)
        m.mapImage = m.hasMap ? IndexOf(g.images, m.mapImageId, imageId) : -1;
    for (Object& o : g.objects)
        o.material = o.materialId == 0 ? -1 : IndexOf(g.materials, o.materialId, [](const Material& m) { return m.Id(); });
    for (Instance& i : g.instances)
        i.object = IndexOf(g.objects, i.objectId, [](const Object& o) { return o.id; });
    for (Emitter& emitter : effect.emitters)
        ResolveEmitter(emitter, effect);
}

// Shapes are marked through every layer of every emitter, sub-emitters included. Shapes no layer
// reaches stay false.
std::vector<bool> UsedShapes(const Effect& effect)
{
    std::vector<bool> used(effect.shapes.size(), false);
    for (const Emitter& emitter : effect.emitters)
        MarkUsed(emitter, used);
    return used;
}

const Shape* Effect::FindShape(std::uint32_t id) const { return At(shapes, ShapeIndex(*this, id)); }

const EmbeddedImage* Effect::FindImage(std::uint32_t id) const
{
    return At(geometry.images, IndexOf(geometry.images, id, [](const EmbeddedImage& i) { return i.id; }));
}

const Material* Effect::FindMaterial(std::uint32_t id) const
{
    return At(geometry.materials, IndexOf(geometry.materials, id, [](const Material& m) { return m.Id(); }));
}

const Object* Effect::FindObject(std::uint32_t id) const
{
    return At(geometry.objects, IndexOf(geometry.objects, id, [](const Object& o) { return o.id; }));
}

const Instance* Effect::FindInstance(std::uint32_t id) const
{
    return At(geometry.instances, IndexOf(geometry.instances, id, [](const Instance& i) { return i.id; }));
}

} // namespace PyroParticles
