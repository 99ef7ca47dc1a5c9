// The particle kit's effect-file reader: version branches, strings, refusals and look-ups.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compat/pyro/Pyro.h"
#include "compat/pyro/PyroReader.h"
#include "tools/pyro/PyroWriter.h"

using namespace PyroParticles;
using namespace PyroParticles::Data;
using PyroWriter::Bytes;

namespace {

// What a file of the given version reads back as, by the reader's rules for the fields it lacks.
void ApplyVersionRules(Emitter& e, std::int32_t version)
{
    // Older files lack curve 13 and valueB. Curve 12 is copied into 13 before its keys are
    // doubled, so curve 13 keeps the undoubled values; valueB takes valueA.
    if (version < kVersionE14) {
        e.curves[13] = e.curves[12];
        for (Key& k : e.curves[12].keys)
            k.value *= 2;
        e.valueB = e.valueA;
    }
    // Below L17, layer curves 16, 17 and 18 read as copies of curves 1, 8 and 12. Below L27, curve
    // 26 reads as one default key with a false flag.
    for (ParticleLayer& l : e.layers) {
        if (version < kVersionL17) {
            l.curves[16] = l.curves[1];
            l.curves[17] = l.curves[8];
            l.curves[18] = l.curves[12];
        }
        if (version < kVersionL27)
            l.curves[26] = Curve{{Key{}}, false};
        // Sub-emitters come from the same file, so they get the same version rules at any depth.
        for (Emitter& sub : l.subEmitters)
            ApplyVersionRules(sub, version);
    }
}

// Returns the message of a PyroException, or the marker "(accepted)" when ReadEffect succeeds, so
// accepting cases compare as text too; other exception types pass through.
std::string ErrorOf(const Bytes& bytes)
{
    try {
        ReadEffect(bytes.data(), bytes.size());
    } catch (const PyroException& e) {
        return e.what();
    }
    return "(accepted)";
}

// Writes v little-endian; for example, 0x28000 becomes 00 80 02 00.
Bytes LE32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Builds a chain in which each "level" emitter holds the previous one as the only sub-emitter of
// its single layer. Depth 0 gives just "deepest", and depth d puts d levels above it.
Effect Nested(int depth)
{
    Effect e;
    Emitter inner;
    inner.name = "deepest";
    for (int i = 0; i < depth; ++i) {
        Emitter outer;
        outer.name = "level";
        outer.layers.emplace_back();
        outer.layers[0].subEmitters.push_back(inner);
        inner = outer;
    }
    e.emitters.push_back(inner);
    return e;
}

} // namespace

TEST(PyroFile, EveryVersionBranchReadsBackWhatWasWritten)
{
    // These run from 0x24000, the oldest version accepted (0x23FFF is refused below), to 0x28000,
    // the newest (0x28001 is refused).
    for (std::int32_t version : {0x24000, 0x25000, 0x26000, 0x27000, 0x28000}) {
        SCOPED_TRACE(std::to_string(version));
        const Effect written = PyroWriter::MakeRichEffect(version);
        const Bytes bytes = PyroWriter::WriteEffect(written);
        const Effect read = ReadEffect(bytes.data(), bytes.size());

        // The expected effect is the written one put through the version rules, so the whole read
        // effect can be compared at once.
        Effect expected = written;
        for (Emitter& e : expected.emitters)
            ApplyVersionRules(e, version);
        EXPECT_EQ(read, expected);

        // The rules, shown on the first emitter.
        const Emitter& w = written.emitters[0];
        const Emitter& r = read.emitters[0];
        const ParticleLayer& rl = r.layers[0];
        // Each check holds exactly when the version predates the field, which pins each rule to
        // its threshold of 0x25000, 0x26000 or 0x27000.
        EXPECT_EQ(r.curves[13] == w.curves[12], version < 0x25000);
        EXPECT_EQ(r.curves[12].keys[0].value, w.curves[12].keys[0].value * (version < 0x25000 ? 2 : 1));
        EXPECT_EQ(r.valueB == r.valueA, version < 0x25000);
        EXPECT_EQ(rl.curves[16] == rl.curves[1] && rl.curves[17] == rl.curves[8] && rl.curves[18] == rl.curves[12],
                  version < 0x26000);
        EXPECT_EQ(rl.curves[26] == (Curve{{Key{}}, false}), version < 0x27000);
        // The shape's third 8-bit flag reads back set only from 0x25000 on.
        EXPECT_EQ(read.shapes[0].flags8[2], version >= 0x25000);
    }
}

TEST(PyroFile, ShapeFrameCountComesBeforeTheNameBelow0x28000)
{
    // These two versions lie on either side of the change in the shape layout.
    for (std::int32_t version : {0x27000, 0x28000}) {
        Effect e;
        e.version = version;
        Shape s;
        s.name = "N";
        s.id = 9;
        s.frames.push_back({{1, 2, 3}, 0, 0});
        e.shapes.push_back(s);
        const Bytes bytes = PyroWriter::WriteEffect(e);
        // magic, version, four empty geometry lists, the shape count: the shape starts at 28.
        const Bytes expectOld = Concat({LE32(1), {1, 'N'}, LE32(9), LE32(3)});
        const Bytes expectNew = Concat({{1, 'N'}, LE32(9), LE32(0), LE32(1), LE32(3)});
        const Bytes& expect = version < 0x28000 ? expectOld : expectNew;
        EXPECT_TRUE(std::equal(expect.begin(), expect.end(), bytes.begin() + 28)) << version;
        EXPECT_EQ(ReadEffect(bytes.data(), bytes.size()).shapes[0].frames, s.frames);
    }
}

TEST(PyroFile, StringsInEveryForm)
{
    using PyroWriter::StringForm;
    struct Case {
        std::size_t length;
        StringForm form;
        Bytes prefix;
    };
    // Lengths up to 254 take one byte. 0xFF escapes to a u16, so 255 itself needs FF FF 00, and a
    // u16 of 0xFFFE or 0xFFFF escapes again to a u32. For example, 300 = 0x012C becomes FF 2C 01,
    // and 70000 = 0x11170 becomes FF FF FF 70 11 01 00.
    const std::vector<Case> cases = {
        {0, StringForm::Shortest, {0x00}},
        {254, StringForm::Shortest, {0xFE}},
        {255, StringForm::Shortest, {0xFF, 0xFF, 0x00}},
        {300, StringForm::Shortest, {0xFF, 0x2C, 0x01}},
        {70000, StringForm::Shortest, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
        // Longer forms than needed are read as well.
        {5, StringForm::U16, {0xFF, 0x05, 0x00}},
        {5, StringForm::U32AfterFFFE, {0xFF, 0xFE, 0xFF, 0x05, 0x00, 0x00, 0x00}},
        {0, StringForm::U32AfterFFFF, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Letters cycling a to z make a misplaced or dropped byte change the text, not only its
        // length.
        std::string text(c.length, 'x');
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        Bytes stored;
        PyroWriter::PutString(stored, text, c.form);
        ASSERT_EQ(stored.size(), c.prefix.size() + c.length);
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), stored.begin()));

        Effect e;
        e.emitters.emplace_back();
        e.emitters[0].name = text;
        // The whole effect is written using the same string form, so the reader must accept that
        // form inside a file too.
        const Bytes bytes = PyroWriter::WriteEffect(e, {c.form});
        EXPECT_EQ(ReadEffect(bytes.data(), bytes.size()).emitters[0].name, text);
    }
}

TEST(PyroFile, RefusesBadFilesWithTheKitsMessages)
{
    const Bytes good = PyroWriter::WriteEffect(PyroWriter::MakeRichEffect());
    const auto withVersion = [&](std::uint32_t v) {
        Bytes b = good;
        // The version is the u32 right after the 4-byte magic.
        std::memcpy(b.data() + 4, LE32(v).data(), 4);
        return b;
    };
    Bytes badMagic = good;
    badMagic[3] = 'X';
    Bytes appended = good;
    appended.push_back(0);
    Bytes cut = good;
    // Cutting two bytes leaves the last u32 half there, which the expected message shows as 2 read
    // of 4.
    cut.resize(cut.size() - 2);
    Effect objectType = PyroWriter::MakeRichEffect();
    objectType.geometry.objects[0].type = 2;
    Effect badFace = PyroWriter::MakeRichEffect();
    badFace.geometry.objects[0].faces[1][2] = 4;
    const Bytes header = Concat({LE32(kMagic), LE32(0x28000)});
    // 9 is the fewest bytes an embedded image takes; 28 those of a curve key.
    const Bytes hugeImages = Concat({header, LE32(0xFFFFFFFF), Bytes(40, 0)});
    Effect oneEmitter;
    oneEmitter.emitters.emplace_back();
    Bytes hugeKeys = PyroWriter::WriteEffect(oneEmitter);
    std::memcpy(hugeKeys.data() + 32, LE32(0x80000000).data(), 4); // E1's key count
    // Holds one image whose data length, 0xFFFFFFF0, is far more than the 12 bytes that follow it.
    const Bytes hugeBlob = Concat({header, LE32(1), LE32(5), {0}, LE32(0xFFFFFFF0), Bytes(12, 0)});

    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"bad magic", badMagic, "Invalid .pyro file ID"},
        {"empty", {}, "Archive serialization error: Cannot read 4 bytes, 0 readed"},
        {"0x23FFF", withVersion(0x23FFF), "File was saved using old Pyro editor. Please, update this .pyro file."},
        {"0x28001", withVersion(0x28001),
         "File was saved using new Pyro editor. Please, make sure your are using SDK from the same distribution."},
        {"one byte appended", appended, "Invalid or corrupted .pyro file "},
        {"cut inside a u32", cut, "Archive serialization error: Cannot read 4 bytes, 2 readed"},
        {"nested 9 deep", PyroWriter::WriteEffect(Nested(9)), "Invalid or corrupted .pyro file "},
        {"nested 8 deep", PyroWriter::WriteEffect(Nested(8)), "(accepted)"},
        {"object type 2", PyroWriter::WriteEffect(objectType), "Invalid or corrupted .pyro file "},
        {"face past the vertices", PyroWriter::WriteEffect(badFace), "Invalid or corrupted .pyro file "},
        {"huge image count", hugeImages, ShortReadMessage(9ull * 0xFFFFFFFF, 40)},
        {"huge key count", hugeKeys, ShortReadMessage(28ull * 0x80000000, hugeKeys.size() - 36)},
        {"huge image data", hugeBlob, ShortReadMessage(0xFFFFFFF0, 12)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.bytes), c.message) << c.name;
}

TEST(PyroFile, LibraryRefusesOtherKitVersions)
{
    // 0x1010F, shown as 1.1.15, is the only version tried that is accepted. The message writes a
    // refused version byte by byte; for example, 0x2000A is 2.0.10.
    EXPECT_NE(CreateParticleLibrary(0x1010F, 0), nullptr);
    for (auto [version, text] : {std::pair{0x1010Eu, "1.1.14"}, std::pair{0x2000Au, "2.0.10"}}) {
        try {
            CreateParticleLibrary(version, 0);
            ADD_FAILURE() << text;
        } catch (const PyroException& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Incompatible Pyro.dll and SDK version (DLL = 1.1.15, SDK = ") + text + ")");
        }
    }
}

TEST(PyroFile, ReferencesResolveByIdAndMissIsNull)
{
    const Bytes bytes = PyroWriter::WriteEffect(PyroWriter::MakeRichEffect());
    const Effect e = ReadEffect(bytes.data(), bytes.size());
    // Find functions look up by id and return pointers into e, or null when the id is absent.
    EXPECT_EQ(e.FindShape(31), &e.shapes[0]);
    EXPECT_EQ(e.FindShape(1234), nullptr);
    EXPECT_EQ(e.FindImage(5), &e.geometry.images[0]);
    EXPECT_EQ(e.FindMaterial(12), &e.geometry.materials[1]);
    EXPECT_EQ(e.FindObject(22), &e.geometry.objects[1]);
    EXPECT_EQ(e.FindInstance(99), nullptr);
    // After reading, ids are resolved to indices, with -1 where the id is 0 or matches nothing.
    EXPECT_EQ(e.geometry.materials[0].mapImage, 0);
    EXPECT_EQ(e.geometry.objects[0].material, 0);
    EXPECT_EQ(e.geometry.objects[1].material, -1); // material id 0: none
    EXPECT_EQ(e.geometry.instances[0].object, 0);
    EXPECT_EQ(e.geometry.instances[1].object, -1); // object 99 does not exist
    const ParticleLayer& layer = e.emitters[0].layers[0];
    EXPECT_EQ(layer.shape, 0);
    EXPECT_EQ(layer.weights[0].instance, 0);
    EXPECT_EQ(layer.weights[1].instance, -1);
    EXPECT_EQ(e.emitters[1].layers[0].shape, -1); // no shape
    // UsedShapes gives one flag per shape; here the second of the three shapes is the only one not
    // used.
    EXPECT_EQ(UsedShapes(e), (std::vector<bool>{true, false, true}));
}
