/*
 * Serializes particle effect data into a little-endian byte stream and builds sample effects to
 * feed it. WriteEffect creates a Writer from the effect's version and the requested string form,
 * then Effect walks geometry, shapes and emitters in a fixed order. Every record method appends to
 * the Writer's single output buffer, so the order of calls is the byte layout. Version checks
 * against the stored version add or drop fields. MakeRichEffect uses Filler's running counter to
 * give fields distinct values, while MakeSampleEffect builds a small effect by hand; both pass the
 * result to ResolveReferences.
 */
#include "tools/pyro/PyroWriter.h"

#include <cstring>

#include "compat/pyro/PyroReader.h"

namespace PyroWriter {

using namespace PyroParticles::Data;

namespace {

// Writes by appending to m_out in call order; m_version decides which version-gated fields are
// emitted, and m_strings decides how every string length is encoded.
class Writer {
public:
    Writer(std::int32_t version, StringForm strings) : m_version(version), m_strings(strings) {}

    // Moves the finished buffer out, so it is called once, after all writes.
    Bytes Take() { return std::move(m_out); }

    // Keeps only the low 8 bits of v.
    void U8(std::uint32_t v) { m_out.push_back(static_cast<std::uint8_t>(v)); }
    // Little-endian, low byte first: 0x01020304 becomes 04 03 02 01.
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(v >> (8 * i));
    }
    // memcpy copies the raw IEEE bits without breaking aliasing rules: 1.0f gives 0x3F800000,
    // stored as 00 00 80 3F.
    void F32(float f)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    // Booleans take a full 4-byte word holding 0 or 1.
    void B32(bool b) { U32(b ? 1 : 0); }
    void Str(const std::string& s) { PutString(m_out, s, m_strings); }
    // Length-prefixed: a 32-bit byte count, then the bytes unchanged.
    void Blob(const Bytes& b)
    {
        U32(static_cast<std::uint32_t>(b.size()));
        m_out.insert(m_out.end(), b.begin(), b.end());
    }
    template <std::size_t N> void F32s(const std::array<float, N>& a)
    {
        for (float f : a)
            F32(f);
    }
    template <std::size_t N> void U32s(const std::array<std::uint32_t, N>& a)
    {
        for (std::uint32_t v : a)
            U32(v);
    }

    // Key count first, then time, value and the `more` words for each key, then the curve's flag
    // after all keys.
    void Curve(const PyroParticles::Data::Curve& c)
    {
        U32(static_cast<std::uint32_t>(c.keys.size()));
        for (const Key& k : c.keys) {
            F32(k.time);
            F32(k.value);
            U32s(k.more);
        }
        B32(c.flag);
    }
    // Writes count consecutive curves starting at first, so the caller's start index plus count
    // must stay inside the curve array.
    void Curves(const PyroParticles::Data::Curve* first, int count)
    {
        for (int i = 0; i < count; ++i)
            Curve(first[i]);
    }

    // The version written here is e.version, while field gating uses m_version; WriteEffect sets
    // both from the same effect, so they agree.
    void Effect(const PyroParticles::Data::Effect& e)
    {
        U32(kMagic);
        U32(static_cast<std::uint32_t>(e.version));
        Geometry(e.geometry);
        U32(static_cast<std::uint32_t>(e.shapes.size()));
        for (const Shape& s : e.shapes)
            ShapeRecord(s);
        U32(static_cast<std::uint32_t>(e.emitters.size()));
        for (const Emitter& em : e.emitters)
            EmitterRecord(em);
        U32(e.extra);
        U32s(e.extras);
    }

    // Four counted lists follow each other: images, materials, objects, instances.
    void Geometry(const PyroParticles::Data::Geometry& g)
    {
        U32(static_cast<std::uint32_t>(g.images.size()));
        for (const EmbeddedImage& i : g.images) {
            U32(i.id);
            Str(i.name);
            Blob(i.data);
        }
        U32(static_cast<std::uint32_t>(g.materials.size()));
        for (const Material& m : g.materials) {
            U32s(m.values);
            B32(m.hasMap);
            // When hasMap is false, map and mapImageId are left out entirely, so the stored flag
            // alone tells whether they follow.
            if (m.hasMap) {
                U32s(m.map);
                U32(m.mapImageId);
            }
            B32(m.secondFlag);
        }
        U32(static_cast<std::uint32_t>(g.objects.size()));
        for (const Object& o : g.objects) {
            U32(o.type);
            U32(o.id);
            Str(o.name);
            F32s(o.transform);
            U32(static_cast<std::uint32_t>(o.vertices.size()));
            for (const auto& v : o.vertices)
                F32s(v);
            Faces(o.faces);
            U32(static_cast<std::uint32_t>(o.channels.size()));
            for (const TextureChannel& c : o.channels) {
                U32(static_cast<std::uint32_t>(c.coords.size()));
                for (const auto& uv : c.coords)
                    F32s(uv);
                Faces(c.faces);
            }
            U32(o.materialId);
        }
        U32(static_cast<std::uint32_t>(g.instances.size()));
        for (const Instance& i : g.instances) {
            U32(i.id);
            U32(i.objectId);
            U32s(i.values);
        }
    }

    // A count, then three 32-bit indices for each face.
    void Faces(const std::vector<std::array<std::uint32_t, 3>>& faces)
    {
        U32(static_cast<std::uint32_t>(faces.size()));
        for (const auto& f : faces)
            U32s(f);
    }

    // Before kVersionShapeFlags the frame count comes before the name. From that version on, flags
    // follow the id, and then either the external name or the frame count follows, depending on
    // kShapeExternal.
    void ShapeRecord(const Shape& s)
    {
        const bool newLayout = m_version >= kVersionShapeFlags;
        if (!newLayout)
            U32(static_cast<std::uint32_t>(s.frames.size()));
        Str(s.name);
        U32(s.id);
        if (newLayout) {
            U32(s.flags);
            if (s.flags & kShapeExternal)
                Str(s.externalName);
            else
                U32(static_cast<std::uint32_t>(s.frames.size()));
        }
        // An external shape in the new layout stores no frames, even if its frames vector is not
        // empty.
        if (newLayout && (s.flags & kShapeExternal)) {
            // no frames
        } else {
            for (const Frame& f : s.frames) {
                Blob(f.data);
                U32(f.value1);
                U32(f.value2);
            }
        }
        U32(s.value1);
        U32(s.value2);
        U8(s.flags8[0]);
        U8(s.flags8[1]);
        // The third flag byte exists only from kVersionE14.
        if (m_version >= kVersionE14)
            U8(s.flags8[2]);
    }

    // Curves go out by index: 0–12, 13 only from kVersionE14, 14–15, 16 after values, and 17–19
    // near the end. The array therefore needs at least 20 entries. Below E14, 19 curves are
    // written.
    void EmitterRecord(const Emitter& e)
    {
        Curves(&e.curves[0], 13);
        if (m_version >= kVersionE14)
            Curve(e.curves[13]);
        Curves(&e.curves[14], 2);
        F32s(e.values);
        Curve(e.curves[16]);
        // Each layer can hold sub-emitters written through EmitterRecord again, so the nesting
        // depth follows the data.
        U32(static_cast<std::uint32_t>(e.layers.size()));
        for (const ParticleLayer& l : e.layers)
            Layer(l);
        Str(e.name);
        F32s(e.colour);
        B32(e.flag);
        U32(e.valueA);
        if (m_version >= kVersionE14)
            U32(e.valueB);
        B32(e.flags2[0]);
        B32(e.flags2[1]);
        F32(e.value);
        // Bits outside kEmitterFlagBits are dropped, and bits in kEmitterInvertedBits are stored
        // flipped.
        U32((e.flags & kEmitterFlagBits) ^ kEmitterInvertedBits);
        Curves(&e.curves[17], 3);
        U32(e.value17);
        U32(e.value18);
    }

    // shapeId is written only when hasShape is set.
    void Layer(const ParticleLayer& l)
    {
        B32(l.hasShape);
        if (l.hasShape)
            U32(l.shapeId);
        Str(l.name);
        B32(l.flag);
        F32s(l.values);
        B32(l.flags2[0]);
        B32(l.flags2[1]);
        // Same rule as the emitter flags: masked with kLayerFlagBits, then the bits in
        // kLayerInvertedBits are flipped.
        U32((l.flags & kLayerFlagBits) ^ kLayerInvertedBits);
        // Colour keys have their own format: count, then time plus colour array for each key, then
        // the gradient's value and flag.
        U32(static_cast<std::uint32_t>(l.colours.keys.size()));
        for (const ColourKey& k : l.colours.keys) {
            F32(k.time);
            F32s(k.colour);
        }
        U32(l.colours.value);
        B32(l.colours.flag);
        // Curve indices run 0–15, 16–18 only from kVersionL17, 19–25, 26 only from kVersionL27,
        // then 27–29, 30–38 and 39–41, so 42 entries are needed. Below both versions, 16+7+3+9+3 =
        // 38 curves are written.
        Curves(&l.curves[0], 16);
        if (m_version >= kVersionL17)
            Curves(&l.curves[16], 3);
        Curves(&l.curves[19], 7);
        if (m_version >= kVersionL27)
            Curve(l.curves[26]);
        U32(l.value13);
        B32(l.flag14);
        Curves(&l.curves[27], 3);
        U32(static_cast<std::uint32_t>(l.subEmitters.size()));
        for (const Emitter& sub : l.subEmitters)
            EmitterRecord(sub);
        F32s(l.values4);
        Curves(&l.curves[30], 9);
        U32(static_cast<std::uint32_t>(l.weights.size()));
        for (const InstanceWeight& w : l.weights) {
            U32(w.instanceId);
            U32(w.weight);
            U32(w.value);
            B32(w.flag);
        }
        B32(l.flag21);
        U32(l.value22);
        Curves(&l.curves[39], 3);
        F32s(l.values24);
    }

private:
    Bytes m_out;
    std::int32_t m_version;
    StringForm m_strings;
};

// Distinct values for every field, from a running counter.
class Filler {
public:
    // Pre-increment, so the first value is 1. NextF scales by a quarter, so a counter of 1 gives
    // 0.25 and 2 gives 0.5.
    std::uint32_t Next() { return ++m_n; }
    float NextF() { return static_cast<float>(Next()) * 0.25f; }

    PyroParticles::Data::Curve MakeCurve()
    {
        PyroParticles::Data::Curve c;
        // Gives one to three keys: a counter of 5 gives 1 + 5 % 3 = 3 keys, at times 0, 0.5 and
        // 1.0.
        const std::uint32_t keys = 1 + Next() % 3;
        for (std::uint32_t i = 0; i < keys; ++i) {
            Key k;
            k.time = static_cast<float>(i) * 0.5f;
            k.value = NextF();
            for (std::uint32_t& v : k.more)
                v = Next();
            c.keys.push_back(k);
        }
        // The flag follows the parity of the next counter value.
        c.flag = Next() % 2 == 0;
        return c;
    }

    // Fills every emitter and layer curve and builds one layer. For subLevels > 0 it nests a
    // sub-emitter in that layer, so "main" with 2 gives main → "main sub" → "main sub sub". The
    // order of Next calls fixes every value.
    Emitter MakeEmitter(const std::string& name, std::uint32_t shapeId, int subLevels)
    {
        Emitter e;
        for (auto& c : e.curves)
            c = MakeCurve();
        e.values = {NextF(), NextF()};
        e.name = name;
        e.colour = {0.25f, 0.5f, 0.75f, 1.0f};
        e.flag = true;
        e.valueA = Next();
        e.valueB = Next();
        e.flags2 = {true, false};
        e.value = NextF();
        e.flags = 0x2;
        e.value17 = Next();
        e.value18 = Next();
        ParticleLayer l;
        l.hasShape = true;
        l.shapeId = shapeId;
        l.name = name + " layer";
        l.flag = true;
        l.values = {NextF(), NextF()};
        l.flags2 = {false, true};
        // 0x37 with bit 0x4 cleared is 0x33.
        l.flags = 0x37 & ~0x4u;
        l.colours.keys = {{0.0f, {1, 0.5f, 0.25f, 1}}, {1.0f, {0.25f, 0.5f, 1, 0}}};
        l.colours.value = Next();
        l.colours.flag = true;
        for (auto& c : l.curves)
            c = MakeCurve();
        l.value13 = Next();
        l.flag14 = true;
        l.values4 = {NextF(), NextF(), NextF(), NextF()};
        l.weights = {{7, Next(), Next(), true}, {99, Next(), Next(), false}};
        l.flag21 = true;
        l.value22 = Next();
        l.values24 = {NextF(), NextF()};
        // Recursion stops once subLevels reaches 0.
        if (subLevels > 0)
            l.subEmitters.push_back(MakeEmitter(name + " sub", shapeId, subLevels - 1));
        e.layers.push_back(std::move(l));
        return e;
    }

private:
    std::uint32_t m_n = 0;
};

} // namespace

// Shortest form: below 255 the length is one byte; below 0xFFFE it is 0xFF then a 16-bit length
// (300 gives FF 2C 01); otherwise it is FF, FFFF, then 32 bits. The other forms always start with
// 0xFF. U16 uses 16 bits when it can; otherwise an escape of 0xFFFE (U32AfterFFFE) or 0xFFFF comes
// before a 32-bit length. The text bytes follow with no terminator.
void PutString(Bytes& out, const std::string& text, StringForm form)
{
    const std::uint64_t n = text.size();
    const auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    if (form == StringForm::Shortest) {
        if (n < 0xFF)
            out.push_back(static_cast<std::uint8_t>(n));
        else if (n < 0xFFFE) {
            out.push_back(0xFF);
            u16(static_cast<std::uint32_t>(n));
        } else {
            out.push_back(0xFF);
            u16(0xFFFF);
            u32(static_cast<std::uint32_t>(n));
        }
    } else {
        out.push_back(0xFF);
        if (form == StringForm::U16 && n < 0xFFFE) {
            u16(static_cast<std::uint32_t>(n));
        } else {
            u16(form == StringForm::U32AfterFFFE ? 0xFFFE : 0xFFFF);
            u32(static_cast<std::uint32_t>(n));
        }
    }
    out.insert(out.end(), text.begin(), text.end());
}

// The writer's version gating comes from the effect itself, so the header version and the layout
// match.
Bytes WriteEffect(const Effect& effect, const Options& options)
{
    Writer w(effect.version, options.strings);
    w.Effect(effect);
    return w.Take();
}

// The same picture in nine encodings: JPEG, JPEG 2000, PNG, TGA, DDS and PSD, with different
// depths and options.
std::vector<Bytes> MakeFramesOfEveryKind(const Picture& picture)
{
    return {MakeJpeg(picture),
            MakeJp2(picture, true),
            MakePng(picture),
            MakeTga(picture, 32, false),
            MakeTga(picture, 24, true),
            MakeDds(picture, DdsForm::Dxt5),
            MakeDds(picture, DdsForm::Argb32),
            MakePsd(picture, 4, true),
            MakePsd(picture, 3, false)};
}

// One shape with id 1 holds a PNG spot frame. One emitter has one layer that refers to shape 1
// through shapeId.
Effect MakeSampleEffect(std::uint32_t rgb)
{
    Effect e;
    Shape spot;
    spot.name = "spot";
    spot.id = 1;
    spot.frames.push_back({MakePng(MakeSpot(32, rgb)), 0, 0});
    e.shapes.push_back(std::move(spot));

    Emitter emitter;
    emitter.name = "spark";
    emitter.colour = {1, 1, 1, 1};
    ParticleLayer layer;
    layer.hasShape = true;
    layer.shapeId = 1;
    layer.name = "sparks";
    layer.flags = kLayerLooping;
    layer.colours.keys = {{0.0f, {1, 1, 1, 1}}, {1.0f, {1, 1, 1, 0}}};
    const auto constant = [](float v) {
        PyroParticles::Data::Curve c;
        c.keys.push_back(Key{0, v, {}});
        return c;
    };
    // Every curve is first set to a single zero key, so indices not set below still hold a valid
    // curve.
    for (auto& c : layer.curves)
        c = constant(0);
    layer.curves[0] = constant(40);  // particles a second
    layer.curves[1] = constant(1.2f); // life
    layer.curves[2] = constant(24);   // size
    layer.curves[3] = constant(60);   // speed
    layer.curves[4] = constant(90);   // direction
    layer.curves[5] = constant(360);  // spread
    emitter.layers.push_back(std::move(layer));
    for (auto& c : emitter.curves)
        c = constant(0);
    emitter.curves[0] = constant(2); // one cycle
    e.emitters.push_back(std::move(emitter));
    PyroParticles::ResolveReferences(e);
    return e;
}

// Covers both branches wherever it can: mapped and plain materials, an image and an object that
// nothing references, an instance of a missing object, a frame that is not a picture, and, when
// the version allows it, an external shape.
Effect MakeRichEffect(std::int32_t version)
{
    Filler f;
    Effect e;
    e.version = version;
    const Picture picture = MakeTestPicture(8, 4, true);

    Geometry& g = e.geometry;
    g.images.push_back({5, "skin", MakePng(picture)});
    g.images.push_back({6, "unused skin", {1, 2, 3}});
    Material m;
    for (std::uint32_t& v : m.values)
        v = f.Next();
    // Set after the fill loop so the value is fixed at 11; the object's materialId below uses the
    // same number, and the plain material uses 12.
    m.values[0] = 11;
    m.hasMap = true;
    m.map = {f.Next(), f.Next(), f.Next(), f.Next(), f.Next()};
    m.mapImageId = 5;
    g.materials.push_back(m);
    Material plain;
    plain.values[0] = 12;
    g.materials.push_back(plain);
    Object o;
    o.id = 21;
    o.name = "quad";
    for (float& v : o.transform)
        v = f.NextF();
    o.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    o.faces = {{0, 1, 2}, {2, 1, 3}};
    o.channels.push_back({{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 1, 2}, {2, 1, 3}}});
    o.materialId = 11;
    g.objects.push_back(o);
    Object loose = o;
    loose.id = 22;
    loose.name = "never instanced";
    loose.materialId = 0;
    g.objects.push_back(loose);
    g.instances.push_back({7, 21, {f.Next(), f.Next(), f.Next()}});
    // Object id 99 does not exist, so this instance's reference goes nowhere.
    g.instances.push_back({8, 99, {f.Next(), f.Next(), f.Next()}});

    Shape frames;
    frames.name = "every kind";
    frames.id = 31;
    for (Bytes& b : MakeFramesOfEveryKind(picture))
        frames.frames.push_back({std::move(b), f.Next(), f.Next()});
    frames.value1 = f.Next();
    frames.value2 = f.Next();
    // The third flag is true only for versions that store the third byte.
    frames.flags8 = {true, false, version >= kVersionE14};
    e.shapes.push_back(frames);
    Shape unused;
    unused.name = "unused";
    unused.id = 32;
    unused.frames.push_back({{0xDE, 0xAD}, 1, 2}); // not a picture: never decoded
    e.shapes.push_back(unused);
    // Only layouts with shape flags can express an external shape.
    if (version >= kVersionShapeFlags) {
        Shape external;
        external.name = "external";
        external.id = 33;
        external.flags = kShapeExternal | 0x10;
        external.externalName = "particles\\flare.png";
        e.shapes.push_back(external);
    }

    e.emitters.push_back(f.MakeEmitter("main", 31, 2));
    // Because hasShape is false, the shapeId of 0 is never written.
    Emitter second = f.MakeEmitter("second", 0, 0);
    second.layers[0].hasShape = false;
    second.layers[0].shapeId = 0; // not stored without a shape
    // A copy of that layer is pointed at external shape 33, so a layer referencing an external
    // shape is also exercised.
    if (version >= kVersionShapeFlags) {
        ParticleLayer externalLayer = second.layers[0];
        externalLayer.hasShape = true;
        externalLayer.shapeId = 33;
        externalLayer.name = "external layer";
        second.layers.push_back(externalLayer);
    }
    e.emitters.push_back(second);
    e.extra = f.Next();
    // The trailing extras array is filled from the counter too, so every stored word is distinct.
    for (std::uint32_t& v : e.extras)
        v = f.Next();
    PyroParticles::ResolveReferences(e);
    return e;
}

} // namespace PyroWriter
