// Writes the seed corpora of the fuzz targets: valid files of every reader, made by the engine's
// own writers and the tests' image builders.
//
//   fuzz_seeds <corpus folder>     (one sub-folder per target)

#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>


#include "compat/support/VorbisWriter.h"
#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileTextual.h"
#include "engine/files/PackWriter.h"
#include "engine/gui/GUIFontFileWriter.h"
#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFileWriter.h"
#include "engine/render/ParticleSystemFile.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/TextureFileWriters.h"
#include "fuzz/GameProfileLayout.h"
#include "fuzz/GameSeeds.h"
#include "fuzz/MediaSeeds.h"
#include "fuzz/PartStateLayout.h"
#include "fuzz/SceneSnapshotTree.h"
#include "game/play/puzzle/HoPuzzleState.h"
#include "game/session/ExtrasPuzzleState.h"
#include "game/session/ScoreState.h"
#include "game/session/VideoManager.h"
#include "gametools/FileFormat.h"
#include "gametools/LuaScript.h"
#include "gametools/ScriptInitialiserBase.h"
#include "gametools/ScriptStorage.h"
#include "gametools/VideoPlayer.h"
#include "gametools/xml/XMLParser.h"
#include "quest/Achievements.h"
#include "quest/GamePartState.h"
#include "quest/HintSystem.h"
#include "quest/MiniGameState.h"
#include "quest/support/HOData.h"
#include "quest/support/QuestWorlds.h"
#include "render/support/ImageCorpus.h"
#include "scene/SceneCameraAnimation.h"
#include "scene/SceneTimerManager.h"
#include "scene/SceneVariableManager.h"
#include "support/WavWriter.h"
#include "tools/pyro/PyroWriter.h"

using namespace LumoraEngine;
namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

namespace {

// Set once in main to an absolute path before any writer runs. Every Put writes under it, and the
// tmp-* scratch folders are made and removed under it.
fs::path g_root;

// Creates g_root/target first, so every writer can call Put without preparing folders.
void Put(const std::string& target, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(g_root / target);
    ImageCorpus::WriteFileBytes(g_root / target / name, bytes);
}

// Reads back a file an engine writer produced, so the seed holds exactly the engine's own output.
Bytes Slurp(const fs::path& path) { return ImageCorpus::ReadFileBytes(path); }

void WriteSettingsSeeds()
{
    const fs::path folder = g_root / "tmp-settings";
    fs::create_directories(folder);
    {
        // config lives only in this block, so game.ini is read back after config is gone, just
        // before the scratch folder is removed.
        Config config(folder.wstring(), L"game", false, false);
        config.SetValueText("v_brightness", "0.75");
        config.SetValueText("v_fullscreen", "1");
        std::string* name = nullptr;
        config.RegisterString("player_name", VariableString, false, true, &name, "Ann", false);
        config.SaveIni();
    }
    // SaveIni leaves game.ini in the scratch folder, named after the "game" passed to Config.
    Put("settings", "saved.ini", Slurp(folder / "game.ini"));
    fs::remove_all(folder);
    // The hand-made lines mix CRLF, LF, a lone CR and a blank line. They add padding spaces, a
    // value containing a space, nan, and -2147483649, which is one below the smallest 32-bit
    // signed integer.
    const std::string lines = "v_gamma 1.5\r\nv_vsync 0\n\n  r_texture_anisotropy   4 \rsome_later_name some value\r\n"
                              "sc_take_screenshot_format -2147483649\r\nv_contrast nan\r\n";
    Put("settings", "lines.ini", Bytes(lines.begin(), lines.end()));
}

void WriteTextSeeds()
{
    // Mixes Latin, CJK and an emoji outside the basic plane, which takes a surrogate pair in
    // UTF-16, plus CRLF and a lone CR.
    const std::wstring text = L"first line\nsecond \u00e9\u4e2d\U0001F600 line\r\n\rlast";
    // Writes the same text once per encoding number 0 to 3, into enc0.txt to enc3.txt.
    for (i32 encoding = 0; encoding <= 3; ++encoding) {
        const std::wstring path = StringToWide((g_root / "text" / ("enc" + std::to_string(encoding) + ".txt")).string());
        fs::create_directories(g_root / "text");
        FileTextual out(path, 1, encoding);
        out.WriteWString(text);
        out.WriteNewLine();
        out.WriteWString(L"x");
        out.Close();
    }
}

void WritePackSeeds()
{
    // Covers nested backslash paths, an empty file, a 300-byte file and a name at the archive's
    // root.
    std::vector<PackSource> files = {
        {"data\\a", {1, 2, 3}},
        {"data\\textures.tsf", {}},
        {"data\\fx\\b.dds", Bytes(300, 7)},
        {"data\\fx\\deeper\\c.txt", {'h', 'i'}},
        {"readme", {'r'}},
    };
    const Bytes archive = BuildPackArchive(files);
    Put("pack", "archive.pak", archive);
    // The form appended to an executable: some program bytes, the archive, its size and "APC".
    Bytes appended(64, 0x90);
    appended.insert(appended.end(), archive.begin(), archive.end());
    // The size follows little-endian, low byte first: a 291-byte archive (0x123) appends 23 01 00
    // 00.
    const u32 size = static_cast<u32>(archive.size());
    for (int i = 0; i < 4; ++i) {
        appended.push_back(static_cast<u8>(size >> (8 * i)));
    }
    // "APC" ends the file, with the four size bytes directly before it and the archive before
    // those.
    appended.insert(appended.end(), {'A', 'P', 'C'});
    Put("pack", "appended.exe", appended);
    // A one-entry archive as the smallest filled case.
    Put("pack", "one.pak", BuildPackArchive({{"x", {9}}}));
}

void WriteMaterialSeeds()
{
    fs::create_directories(g_root / "material");
    ShaderDescriptor plain;
    plain.AddTexture("data\\fx\\a", true, false);
    plain.Save(StringToWide((g_root / "material" / "plain.srf").string()));
    // Alpha blend, no filtering, numbered frames, a frame sheet and a texture with an empty name,
    // all in one descriptor.
    ShaderDescriptor mixed;
    mixed.SetAlphaBlend();
    mixed.filtering = false;
    mixed.AddNumberedFrames("data\\fx\\frame0001", 12, 24.0f, false, true);
    mixed.AddFrameSheet("sheet", 16, Point{4, 4}, 10.0f, true, false);
    mixed.AddTexture("", false, true);
    mixed.Save(StringToWide((g_root / "material" / "mixed.srf").string()));
    // Nothing is added, so this seed is a descriptor as constructed.
    ShaderDescriptor empty;
    empty.Save(StringToWide((g_root / "material" / "empty.srf").string()));
}

void WriteTextureTableSeeds()
{
    // The records differ in extension and alpha suffix, one having none, and in size, down to 1x1.
    std::vector<TextureTableRecord> records = {
        {"a", ".dds", "", 64, 64, 32, 11, 0},
        {"data\\a", ".jpg", "_alpha.tga", 640, 480, 24, 2, 1},
        {"data\\fx\\b", ".png", "", 1, 1, 32, 4, 0},
        {"zzzz", ".bmp", "_alpha.bmp", 16, 8, 8, 1, 2},
    };
    // Tables of four records, one record and none.
    Put("texture_table", "table.tsf", BuildTextureTable(records));
    Put("texture_table", "one.tsf", BuildTextureTable({records[0]}));
    Put("texture_table", "empty.tsf", BuildTextureTable({}));
}

void WriteDdsSeeds()
{
    const struct {
        u32 width, height, dxt;
    } shapes[] = {{16, 16, 1}, {8, 4, 3}, {12, 20, 5}, {1, 1, 5}, {4, 64, 1}};
    for (const auto& s : shapes) {
        Image picture;
        ImageCorpus::MakePicture(picture, s.width, s.height, 32, s.dxt);
        DdsLayout layout;
        layout.width = s.width;
        layout.height = s.height;
        layout.fourCC = DxtFourCC(s.dxt);
        // Only the 16x16 shape carries mips: 16, 8, 4, 2 and 1 make five levels, with the flag bit
        // set beside the count.
        if (s.width == 16) {
            layout.mipCount = 5;
            layout.flags |= 0x20000;
        }
        // The name shows the shape, as in "8x4-dxt3.dds".
        Put("dds", std::to_string(s.width) + "x" + std::to_string(s.height) + "-dxt" + std::to_string(s.dxt) + ".dds",
            BuildSnappyDds(layout, EncodeDxt(picture, s.dxt)));
    }
}

void WriteImageSeeds()
{
    // Files go to the target of their extension, with .jpg and .jpeg both under "jpeg". Any other
    // extension is skipped.
    for (const ImageCorpus::CorpusFile& file : ImageCorpus::MakeImageCorpus()) {
        const std::string extension = fs::path(file.name).extension().string();
        std::string target;
        if (extension == ".bmp") {
            target = "bmp";
        } else if (extension == ".tga") {
            target = "tga";
        } else if (extension == ".jpg" || extension == ".jpeg") {
            target = "jpeg";
        } else if (extension == ".png") {
            target = "png";
        } else {
            continue;
        }
        Put(target, file.name, file.bytes);
    }
}

// A sine per channel, a different pitch on each.
Bytes SineVorbis(int channels, int rate, int frames)
{
    // Samples are interleaved by frame: in stereo, frame 10's second channel sits at index 10*2+1
    // = 21.
    std::vector<float> samples(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // The step per frame is 0.05 times the channel number plus one, so channel 1 runs
            // twice as fast as channel 0; the amplitude is 0.5.
            samples[static_cast<std::size_t>(i * channels + c)] = 0.5f * std::sin(0.05f * static_cast<float>(i * (c + 1)));
        }
    }
    return test_support::EncodeVorbis(samples, channels, rate, 0.1f, 5);
}

void WriteSoundSeeds()
{
    using namespace test_support;
    std::vector<std::int16_t> samples;
    // 64 samples rising by 500 from -16000 to 15500 (63*500-16000).
    for (int i = 0; i < 64; ++i) {
        samples.push_back(static_cast<std::int16_t>(i * 500 - 16000));
    }
    const Bytes pcm16 = Pcm16(samples);
    // The first 48 of the 16-bit data's bytes, reused as 8-bit samples.
    const Bytes pcm8(pcm16.begin(), pcm16.begin() + 48);
    const std::vector<std::pair<std::string, Bytes>> wavs = {
        {"mono16.wav", BuildWav(1, 1, 22050, 16, pcm16)},
        {"stereo16.wav", BuildWav(1, 2, 44100, 16, pcm16)},
        {"mono8.wav", BuildWav(1, 1, 11025, 8, pcm8)},
        {"stereo8-odd.wav", BuildWav(1, 2, 8000, 8, Bytes(pcm8.begin(), pcm8.begin() + 7))},
        {"float32.wav", BuildWav(3, 1, 48000, 32, pcm16)},
        {"chunks.wav", BuildRiff({{"LIST", {'I', 'N', 'F', 'O', 'x'}},
                                  {"fmt ", FormatBody(1, 1, 22050, 16)},
                                  {"fact", {1, 0, 0, 0}},
                                  {"data", pcm16}})},
    };
    // Each WAV goes to both the wav and bass_decoder targets; the Ogg files below go only to
    // bass_decoder.
    for (const auto& w : wavs) {
        Put("wav", w.first, w.second);
        Put("bass_decoder", w.first, w.second);
    }
    Put("bass_decoder", "mono.ogg", SineVorbis(1, 22050, 3000));
    Put("bass_decoder", "stereo.ogg", SineVorbis(2, 44100, 2000));
}

void WriteModelSeeds()
{
    // Both flags appear in every model below.
    const u32 list = ModelFlags::TriangleList | ModelFlags::Visible;
    Put("model", "quad.mlf", BuildModelFile(QuadModelContents(ModelFlags::Static | list, Vector2(0, 0), Vector2(8, 8), 0)));
    Put("model", "box.mlf", BuildModelFile(BoxModelContents(ModelFlags::Static | list, Vector3(-1.0f), Vector3(1.0f))));

    ModelFileContents morph;
    morph.flags = ModelFlags::Morph | list | ModelFlags::PreScale;
    morph.frameCount = 2;
    morph.speed = 12.5f;
    morph.preScale = Vector2(2.0f, 1.0f);
    morph.vertexCount = 3;
    morph.indices = {0, 1, 2};
    // Two frames of three vertices at eight floats each make 48 floats, frame-major. The sixth
    // value is v + 10f, so frame 1 vertex 2 holds 12.
    for (u32 f = 0; f < 2; ++f) {
        for (u32 v = 0; v < 3; ++v) {
            const f32 record[8] = {0.5f * f32(v), 0.25f, 0, 0, 1, f32(v) + 10.0f * f32(f), f32(v % 2), 0};
            morph.morph.insert(morph.morph.end(), record, record + 8);
        }
    }
    morph.boxes = {Vector3(0, 0, 0), Vector3(2, 1, 0), Vector3(10, 0, 0), Vector3(12, 1, 0)};
    Put("model", "morph.mlf", BuildModelFile(morph));

    // Both versions get identical contents, so the two files differ only in version handling.
    for (i32 version : {201, 203}) {
        ModelFileContents skinned;
        skinned.version = version;
        skinned.flags = ModelFlags::Skeletal | list;
        skinned.frameCount = 2;
        skinned.speed = 4.0f;
        ModelFileBone root;
        root.name = "root";
        root.boxMin = Vector3(-1.0f);
        root.boxMax = Vector3(1.0f);
        root.lastDescendant = 1;
        ModelFileBone arm;
        arm.name = "arm";
        // arm links to index 0, the root bone.
        arm.link = 0;
        arm.lastDescendant = 1;
        skinned.bones = {root, arm};
        // Two frames times two bones times ten floats give 40 key values, frame-major.
        for (u32 f = 0; f < 2; ++f) {
            for (u32 b = 0; b < 2; ++b) {
                const f32 key[10] = {f32(f), f32(b), 0, 0, 0, 0, 1, 1, 1, 1};
                skinned.boneKeys.insert(skinned.boneKeys.end(), key, key + 10);
            }
        }
        skinned.vertexCount = 3;
        skinned.indices = {0, 1, 2};
        for (u32 v = 0; v < 3; ++v) {
            ModelFileVertex vertex;
            vertex.u = f32(v);
            // Each vertex has one influence of weight 1 on bone v % 2: vertices 0 and 2 on bone 0,
            // vertex 1 on bone 1.
            vertex.influences = {{static_cast<u16>(v % 2), 1.0f, Vector3(0, 0, 1), Vector3(f32(v), 1, 0)}};
            skinned.vertices.push_back(vertex);
        }
        skinned.boxes = {Vector3(0, 0, 0), Vector3(2, 1, 0)};
        Put("model", "skinned" + std::to_string(version) + ".mlf", BuildModelFile(skinned));
    }
}

void WriteParticleSeeds()
{
    ParticleFileData plain;
    // A ParticleFileData left at its defaults.
    Put("particle_system", "default.psf", EncodeParticleFile(plain));
    ParticleFileData busy;
    busy.capacity = 200;
    busy.emitterShape = 1;
    ParticleEmitterParameters& p = busy.parameters;
    p.gravityOn = true;
    p.floorOn = true;
    p.smoothEmission = false;
    // Emission grows by one per key (20, 21, ...), so keys are not all equal.
    for (u32 k = 0; k < ParticleEmitterParameters::KeyCount; ++k) {
        p.emission[k] = 20.0f + f32(k);
        p.lifetime[k] = 0.5f;
        p.lifetimeSpread[k] = 0.1f;
        p.direction[k] = Vector3(0.0f, 1.0f, 0.0f);
        p.speed[k] = 3.0f;
        p.speedSpread[k] = 0.5f;
    }
    Put("particle_system", "busy.psf", EncodeParticleFile(busy));
    // The same busy data in ParticleFile::OldVersion form.
    Put("particle_system", "old203.psf", EncodeParticleFile(busy, ParticleFile::OldVersion));
}

void WriteFontSeeds()
{
    for (i32 version : {202, 203, 300, 301, 250, 302}) {
        FontFileContents contents;
        contents.version = version;
        // Six glyphs, among them a space, U+00A0 (a no-break space) and e-acute. glyph.u is i/8,
        // so the sixth glyph (i = 5) sits at 0.625, and drawable is set only for odd indices.
        const wchar_t codes[] = L"AV a\u00a0\u00e9";
        for (u32 i = 0; codes[i] != 0; ++i) {
            FontFileGlyph glyph;
            glyph.code = static_cast<u16>(codes[i]);
            glyph.u = f32(i) / 8.0f;
            glyph.du = 0.125f;
            glyph.dv = 0.5f;
            glyph.advanceFactor = 0.6f;
            glyph.xOffset = 1.0f;
            glyph.advanceUnits = 9;
            glyph.drawable = static_cast<u8>(i & 1);
            contents.glyphs.push_back(glyph);
        }
        // The pair A-V appears twice with different values.
        contents.kerning = {{'A', 'V', -2}, {0xE9, 'a', 1}, {'A', 'V', -1}};
        Put("font", "v" + std::to_string(version) + ".fnt", BuildFontFile(contents));
    }
}

void WriteExpressionSeeds()
{
    // Covers a plain comparison and a nested one with several operators. The last three have a
    // stray '!', spaces inside quotes, and two comparisons with nothing between them.
    const char* const texts[] = {"a='1'", "(a='1'|b!='x')^!(c=d)", "a!b=c", "!(a = ' 1 ')", "a='1'b='1'"};
    int i = 0;
    for (const char* text : texts) {
        Put("expression", "e" + std::to_string(i++) + ".txt", Bytes(text, text + std::strlen(text)));
    }
}

// Effect files of every version branch and string form, and every picture kind the kit decodes.
void WritePyroSeeds()
{
    for (std::int32_t version : {0x24000, 0x25000, 0x26000, 0x27000, 0x28000})
        Put("pyro", "rich" + std::to_string(version) + ".pyro",
            PyroWriter::WriteEffect(PyroWriter::MakeRichEffect(version)));
    Put("pyro", "sample.pyro", PyroWriter::WriteEffect(PyroWriter::MakeSampleEffect()));
    // The sample effect again with its strings in the U32AfterFFFE form.
    Put("pyro", "long-strings.pyro",
        PyroWriter::WriteEffect(PyroWriter::MakeSampleEffect(), {PyroWriter::StringForm::U32AfterFFFE}));
    const PyroWriter::Picture picture = PyroWriter::MakeTestPicture(9, 5, true);
    const std::vector<std::pair<std::string, Bytes>> pictures = {
        {"a.jpg", PyroWriter::MakeJpeg(picture)},
        {"a.jp2", PyroWriter::MakeJp2(picture, true)},
        {"b.jp2", PyroWriter::MakeJp2(picture, false)},
        {"a.png", PyroWriter::MakePng(picture)},
        {"a32.tga", PyroWriter::MakeTga(picture, 32, false)},
        {"a24rle.tga", PyroWriter::MakeTga(picture, 24, true)},
        {"a16.tga", PyroWriter::MakeTga(picture, 16, true)},
        {"a8map.tga", PyroWriter::MakeTga(picture, 8, false, true)},
        {"dxt1.dds", PyroWriter::MakeDds(picture, PyroWriter::DdsForm::Dxt1)},
        {"dxt3.dds", PyroWriter::MakeDds(picture, PyroWriter::DdsForm::Dxt3)},
        {"dxt5.dds", PyroWriter::MakeDds(picture, PyroWriter::DdsForm::Dxt5)},
        {"rgb24.dds", PyroWriter::MakeDds(picture, PyroWriter::DdsForm::Rgb24)},
        {"grey.psd", PyroWriter::MakePsd(picture, 1, false)},
        {"rgba-rle.psd", PyroWriter::MakePsd(picture, 4, true)},
    };
    // Every picture goes to pyro_bitmap, named by its form.
    for (const auto& [name, bytes] : pictures)
        Put("pyro_bitmap", name, bytes);
}

// XML and header files through the game tools' own writers, under a file manager over a scratch
// folder of the corpus.
void WriteGameToolsSeeds()
{
    const fs::path folder = g_root / "tmp-gametools";
    fs::create_directories(folder);
    // The file manager's root becomes the scratch folder, so the relative names saved below land
    // there and Slurp finds them under folder.
    FileManager::Instance(new FileManager(folder.wstring(), L"", false));

    GameTools::XMLNode<char> root("scene", "");
    root.AppendAttribute("name", "hall");
    // Quotes, an ampersand and angle brackets force the writer to escape the value.
    root.AppendAttribute("quote", "say \"hi\" & <go>");
    GameTools::XMLNode<char>* layer = root.AddChild("layer", "text");
    layer->AppendAttribute("color", "1 0.5 0.25");
    layer->AddChild("sub", nullptr)->AppendAttribute("pos", "3,4");
    GameTools::XMLParser().SaveFile(root, L"narrow.xml");
    GameTools::XMLNode<wchar_t> texts("texts", L"");
    texts.AddChild("t", L"Gr\u00fc\u00df \u4e2d")->AppendAttribute("id", L"hello");
    GameTools::XMLParser().SaveFileWide(texts, L"wide.xml");
    Put("xml", "narrow.xml", Slurp(folder / "narrow.xml"));
    Put("xml", "wide.xml", Slurp(folder / "wide.xml"));
    // Hand-written XML with a prolog and a comment, a duplicate attribute, CDATA, a character
    // reference and a second top-level element.
    const std::string mixed = "<?xml version=\"1.0\"?><!-- c --><a x='1' x='2'>t<![CDATA[<c>]]><b/>&#x41;</a><second/>";
    Put("xml", "mixed.xml", Bytes(mixed.begin(), mixed.end()));

    const struct {
        const char* magic;
        u32 version;
        bool checksums;
    } formats[] = {{"KTWPF", 100, true}, {"STOR", 100, false}, {"GFTPF", 103, false}};
    for (const auto& format : formats) {
        GameTools::FileFormat writer(format.magic, format.version, format.checksums);
        std::unique_ptr<FileBinary> file = writer.Open(L"header.bin", true, false, nullptr);
        for (u32 i = 0; i < 300; ++i) {
            // i * 37 is cut to a byte: i = 7 gives 259, written as 3.
            file->WriteUInt8(static_cast<u8>(i * 37));
        }
        // Closing before reading back lets the header be finished. Every format reuses header.bin,
        // so it is read straight after each write.
        writer.Close(file.get());
        Put("file_format", std::string(format.magic) + ".bin", Slurp(folder / "header.bin"));
    }

    // A storage filled by a script, with every value type and nesting.
    GameTools::ScriptStorage storage;
    GameTools::ScriptInitialiserBase initialiser;
    // The storage becomes the script's global _storage.
    initialiser.AddVariable(GameTools::ScriptStorage::UserType, "_storage", &storage, nullptr);
    const std::string code = "_storage.n = 1.5 _storage.b = true _storage.s = 'text' _storage.t = {} "
                             "_storage.t.inner = 'x' _storage.t.deeper = {} _storage.t.deeper.z = false";
    {
        std::ofstream(folder / "seed.lua") << code;
        // Building the script runs seed.lua against the initialiser. The block ends the script
        // before the storage is saved.
        GameTools::LuaScript script("seed.lua", {}, &initialiser);
    }
    storage.SaveToFile(L"seed.stor");
    Put("script_storage", "seed.stor", Slurp(folder / "seed.stor"));
    // A storage with nothing set.
    GameTools::ScriptStorage empty;
    empty.SaveToFile(L"empty.stor");
    Put("script_storage", "empty.stor", Slurp(folder / "empty.stor"));
    fs::remove_all(folder);
}

void WriteProfileSeeds()
{
    const fs::path base = g_root / "tmp-profiles";
    fs::remove_all(base);
    fs::create_directories(base);
    const std::string stem = FuzzSupport::LayOutGameProfile(base);
    for (u8 i = 0; i < 5; ++i) {
        // Each seed starts with its index byte i, followed by profile file i, so file2.bin is byte
        // 2 then that file's bytes.
        Bytes bytes = {i};
        const Bytes content = Slurp(FuzzSupport::GameProfileFile(base / "user", stem, i));
        bytes.insert(bytes.end(), content.begin(), content.end());
        Put("profile", "file" + std::to_string(i) + ".bin", bytes);
    }
    Put("profile_list", "profiles.pmf", Slurp(base / "user" / "profiles.pmf"));
    fs::remove_all(base);
}

void WriteSceneSeeds()
{
    const fs::path folder = g_root / "tmp-scene";
    fs::create_directories(folder);
    // Rebases the file manager onto this scratch folder, since WriteGameToolsSeeds removed the
    // previous one.
    FileManager::Instance(new FileManager(folder.wstring(), L"", false));
    SceneTools::SceneVariableManager store;
    SceneTools::SceneVariableManagerState variables;
    // Saving before any variable is set gives the empty record.
    store.SaveState(variables);
    variables.SaveToFile((folder / "empty.kts").wstring());
    Put("scene_variables", "empty.kts", Slurp(folder / "empty.kts"));
    store.SetVariable("_se_progress", "42");
    // The second variable has an empty value.
    store.SetVariable("door", "");
    store.SaveState(variables);
    variables.SaveToFile((folder / "two.kts").wstring());
    Put("scene_variables", "two.kts", Slurp(folder / "two.kts"));

    SceneTools::SceneTimerManager timers;
    timers.CreateTimer("wait", Vector2(2.0f, 0.0f));
    timers.CreateTimer("now", Vector2(0.0f, 0.0f));
    SceneTools::SceneTimerManagerState records;
    timers.SaveState(records);
    {
        FileBinary out((folder / "timers.bin").wstring(), 1, 0);
        records.Write(out);
        out.Close();
    }
    Put("scene_timers", "two.bin", Slurp(folder / "timers.bin"));

    SceneTools::SceneCameraAnimationState camera;
    camera.modelName = "level_camera";
    camera.command = "new_model_on_load";
    // The second pass sets hasControlState and switches the command. The control fields are filled
    // both times but are flagged only then.
    for (int withControl = 0; withControl < 2; ++withControl) {
        camera.hasControlState = withControl != 0;
        camera.controlState.speed = 10.0f;
        camera.controlState.frame = 2.5f;
        camera.controlState.loop = true;
        camera.controlState.playing = true;
        camera.command = withControl != 0 ? "loop_on_load" : "new_model_on_load";
        {
            FileBinary out((folder / "camera.caf").wstring(), 1, 0);
            camera.Write(out);
            out.Close();
        }
        Put("scene_camera", "camera" + std::to_string(withControl) + ".caf", Slurp(folder / "camera.caf"));
    }
    fs::remove_all(folder);
}

// Scene snapshots of the target's tree: as created, and with every record kind filled.
void WriteSceneSnapshotSeeds()
{
    const fs::path folder = g_root / "tmp-snapshot";
    fs::create_directories(folder);
    auto tree = FuzzSupport::MakeSnapshotTree();
    // A failed save throws Error, which main catches; it ends all seed writing with status 1.
    const auto save = [&](const std::string& name) {
        if (!tree->Save((folder / name).wstring())) {
            throw Error(L"Scene snapshot seed not written");
        }
        Put("scene_snapshot", name, Slurp(folder / name));
    };
    save("fresh.scf");
    using namespace SceneTools;
    SceneLayerState& back = *tree->GetLayers()->layers[0];
    back.cursorName = "hand";
    back.embeddedSceneState = "open";
    back.mirrored = true;
    // Every slot of back except 7 and 9, the plain base states, counts as started.
    for (int slot : {0, 1, 2, 3, 4, 5, 6, 8}) {
        back.animation->Get(slot)->neverStarted = false;
    }
    // A reference dynamic_cast throws std::bad_cast on a wrong type, so these slot numbers must
    // match MakeSnapshotAnimation.
    auto& model = dynamic_cast<SceneModelSubAnimationState&>(*back.animation->Get(1));
    model.name = "crate";
    model.control.range = 1;
    auto& move = dynamic_cast<SceneMovementSubAnimationState&>(*back.animation->Get(3));
    move.spline = true;
    move.points = {Vector2(0.0f, 0.0f), Vector2(4.0f, 2.0f), Vector2(8.0f, 0.0f)};
    // segmentEnd 2 is the last index of the three points.
    move.segmentEnd = 2;
    move.rangeLast = 2;
    auto& scale = dynamic_cast<SceneScaleSubAnimationState&>(*back.animation->Get(8));
    scale.points = {Vector2(1.0f, 1.0f), Vector2(2.0f, 2.0f)};
    scale.segmentEnd = 1;
    // The player exists only because MakeSnapshotTree's video argument defaults to true.
    auto& video = dynamic_cast<SceneVideoSubAnimationState&>(*back.animation->Get(5));
    video.player->hasDiffuse = true;
    video.player->diffuseTime = 3.5;
    auto& label = dynamic_cast<SceneTextLabelSubAnimationState&>(*tree->GetLayers()->layers[1]->animation->Get(14));
    label.neverStarted = false;
    label.storeText = true;
    label.text = L"Hello";
    tree->GetTimers()->GetRecords().push_back(new SceneTimerState("door", 1.0f, 4.0f));
    // The variable strings are set as "lamp" then "on".
    tree->GetVariables()->GetStrings() = {"lamp", "on"};
    tree->GetSounds()->sounds.push_back({"amb", 1, 0.0f});
    tree->GetSounds()->sounds.push_back({"voice", 4, 12.5f});
    tree->GetSounds()->mutedGroups = {6};
    tree->SetSceneTime(42.0f);
    tree->SetRunState(SceneState::Running);
    save("varied.scf");
    fs::remove_all(folder);
}

// Scene, include list and included scene joined by NUL bytes, as fuzz_scene_loader cuts them.
void WriteSceneLoaderSeeds()
{
    // Each row holds a seed name, then the scene, the include list and the included scene. The
    // rows cover templates, embedded scene players, and include names that repeat or lead back to
    // themselves.
    const char* const seeds[][4] = {
        {"templates", "<s include='list.xml'><layers include=' a ;'><own/><l template='a:t1' x='own'>mine<c q='2'/></l>"
                      "</layers><animations><all template='a:'/></animations><maps include='a'/></s>",
         "<list><a file_name='inc.xml'/><b file_name='inc.xml'/></list>",
         "<sa include='list.xml'><layers><t1 x='ta'>text<c p='1'/><d/></t1><t2 template='b:t1'/></layers>"
         "<animations><an k='1'/></animations><maps><m/></maps></sa>"},
        {"embedded", "<s include='list.xml'><layers><A scene_player='a'/><B extra_height='1'/>"
                     "<p><q/><h scene_player='a'/></p></layers></s>",
         "<list><a file_name='inc.xml'/></list>",
         "<e include='list.xml'><layers><l1/><l2 extra_height='-1'/><l3 scene_player='a'/></layers></e>"},
        {"cycle", "<s include='list.xml'><layers include='a;a'/></s>", "<list><a file_name='inc.xml'/></list>",
         "<a include='list.xml'><layers include='a'><la template='a:la'/></layers></a>"},
    };
    for (const auto& seed : seeds) {
        Bytes bytes;
        // Parts 1 to 3 are joined by NUL bytes with none at the end, so a seed is the three
        // lengths plus 2 bytes.
        for (int part = 1; part < 4; ++part) {
            bytes.insert(bytes.end(), seed[part], seed[part] + std::strlen(seed[part]));
            if (part < 3) {
                bytes.push_back(0);
            }
        }
        Put("scene_loader", std::string(seed[0]) + ".bin", bytes);
    }
}

void WriteTextTableSeeds()
{
    // Covers a language, a hard line break setting, letter lists, a menu entry and a nested
    // credits block.
    const std::string texts = "<texts language='english' hard_line_break='1'><input_letters letters='abc'/>"
                              "<no_break_lines_letters letters='.,'/><menu><play text='Play'/></menu>"
                              "<credits><block_00><title text='Us'/><text_00 text='Ann'/></block_00></credits></texts>";
    Put("text_table", "texts.xml", Bytes(texts.begin(), texts.end()));
}

// Item groups: the tests' item-groups file and a saved scene record joined by a zero byte.
void WriteItemGroupSeeds()
{
    QuestEngine::ProfileScene scene("hall");
    scene.SetStateCount(2);
    scene.GetState(0).names = {"lamp", "cups", "keys", "gone"};
    scene.GetState(0).nameFlags = {{"cup3", true}, {"key1", false}, {"vanished", true}};
    scene.GetState(1).names = {"cups"};
    // Written straight under g_root and removed once read back.
    const fs::path record = g_root / "tmp-item-groups.sif";
    {
        LumoraEngine::FileBinary file(record.string(), 1, 0);
        scene.Write(file);
        file.Close();
    }
    const Bytes state = Slurp(record);
    fs::remove(record);
    const std::string items = QuestTest::kItemGroups;
    Bytes bytes(items.begin(), items.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), state.begin(), state.end());
    // groups.bin is the items, a zero byte and the scene record; plain.bin is the items alone with
    // no zero byte.
    Put("item_groups", "groups.bin", bytes);
    Put("item_groups", "plain.bin", Bytes(items.begin(), items.end()));
}

// Quest data: quest file, alternative file and navigation file joined by zero bytes.
void WriteQuestSeeds()
{
    const auto put = [](const std::string& name, const std::string& quests, const std::string& alternative,
                        const std::string& navigation) {
        // quests, NUL, alternative, NUL, navigation. An empty alternative still leaves its two
        // separators.
        const std::string text = quests + std::string(1, '\0') + alternative + std::string(1, '\0') + navigation;
        Put("quest_data", name, Bytes(text.begin(), text.end()));
    };
    put("world.bin", QuestTest::kQuests, QuestTest::kAlternative, QuestTest::Navigation(""));
    // The same quests with an inactive alternative and a navigation condition.
    put("locked_garden.bin", QuestTest::kQuests, "<alt active=\"0\"/>", QuestTest::Navigation("condition=\"cq\""));
    put("demo.bin",
        "<q final_quest=\"b\" demo_final_quests=\"a\" max_demo_progress=\"40\"><g><a type=\"condition\" "
        "condition=\"light='on'\" highlight_layer=\"l\"/><b type=\"dialog\"><dependency><a/></dependency></b></g></q>",
        "", "<n start_location=\"g\"><g><g2 condition=\"!a|b\"><disable><b/></disable></g2></g><g2/></n>");
}

// Game-part states: a fresh part, and one with every record filled, with their achievements bodies.
void WritePartStateSeeds()
{
    const fs::path base = g_root / "tmp-part-state";
    // Clears leftovers from an earlier run before the quest data is written.
    fs::remove_all(base);
    // The quest data is written first so the part's hint system finds its files under data.
    FuzzSupport::WritePartQuestData(base);
    LumoraEngine::FileManager::Instance(new LumoraEngine::FileManager(base.wstring(), L"", false));
    for (int full = 0; full < 2; ++full) {
        // Removed each pass, so the fresh seed carries no files from the full pass.
        fs::remove_all(base / "profile");
        QuestEngine::GamePartState part((base / "profile").wstring(), L"se");
        part.Activate();
        QuestEngine::AchievementManager achievements;
        achievements.AddAchievement("collector", 3);
        achievements.AddAchievement("plain", -1);
        achievements.AddAchievement("big", 4);
        if (full != 0) {
            part.SetLevel(2, 5);
            part.SetPlayTime(12.5f);
            part.GetDialogRecord()->running = true;
            part.GetDialogRecord()->dialogName = "intro";
            QuestEngine::ProfileScene* scene = part.GetProfileScene("ho_1");
            scene->SetStateCount(2);
            scene->GetState(0).names = {"a", "b"};
            scene->GetState(1).nameFlags = {{"x", true}};
            part.SaveSceneItems(*scene);
            part.GetInventoryState()->entries.push_back({"key", {"door", "box"}, 2});
            part.GetVariables()->SetVariable("door", "open");
            part.GetHintSystem()->OnLayerClicked("hq_layer", "hall");
            auto state = std::make_unique<QuestEngine::MiniGameStateBase>();
            state->completed = 1;
            state->playTime = 42.0f;
            part.SetMiniGameState("safe", std::move(state));
            achievements.SetProgress("collector", "a", 1);
            achievements.ReceiveAchievement("plain", "k");
        }
        {
            FileBinary block((base / "block.bin").wstring(), 1, 0);
            part.Save(block);
            block.Close();
            FileBinary body((base / "achievements.bin").wstring(), 1, 0);
            achievements.Save(body);
            body.Close();
        }
        std::vector<FuzzSupport::PartBytes> pieces;
        // Pieces follow kPartStateFiles order, and a missing file becomes an empty piece. The
        // joined input thus always has seven pieces and six markers.
        for (const char* file : FuzzSupport::kPartStateFiles) {
            pieces.push_back(fs::exists(base / file) ? Slurp(base / file) : Bytes());
        }
        Put("part_state", full != 0 ? "full.bin" : "fresh.bin", FuzzSupport::JoinPartInput(pieces));
    }
    fs::remove_all(base);
}

} // namespace

// Score blocks of the profile file: empty, and with records and both name sets.
void WriteScoreSeeds()
{
    const fs::path folder = g_root / "tmp-score";
    fs::create_directories(folder);
    TheGame::ScoreState state;
    // state is reused, so the second pass adds to the first pass's state.
    for (int filled = 0; filled < 2; ++filled) {
        if (filled != 0) {
            state.records.push_back({"ho_item_found", "", 100, true});
            state.records.push_back({"", "plate", -1, false});
            state.queueNames = {"b", "a"};
            state.managerNames = {"puzzle_solved"};
        }
        {
            FileBinary out((folder / "score.bin").wstring(), 1, 0);
            state.Save(out);
            out.Close();
        }
        Put("score_state", "score" + std::to_string(filled) + ".bin", Slurp(folder / "score.bin"));
    }
    fs::remove_all(folder);
}

// The extras puzzle's records as the profile holds them: a new profile's, and a puzzle half done.
void WritePuzzleRecordSeeds()
{
    const fs::path folder = g_root / "tmp-puzzle";
    fs::create_directories(folder);
    for (int filled = 0; filled < 2; ++filled) {
        // New states each pass, so the first seed is a new profile's.
        TheGame::ExtrasPuzzle::CollectorState collector;
        TheGame::ExtrasPuzzle::State puzzle;
        if (filled != 0) {
            // 45 flags with indices 3, 7 and 44 set, 44 being the last.
            collector.flags.assign(45, 0);
            collector.flags[3] = collector.flags[7] = collector.flags[44] = 1;
            puzzle.saved = true;
            puzzle.dealingOrder = {3, 7, 44};
            puzzle.slotEntries = {2};
            puzzle.placed = {3, 7};
            puzzle.dealt = 3;
        }
        {
            FileBinary out((folder / "puzzle.bin").wstring(), 1, 0);
            collector.Save(out);
            puzzle.Save(out);
            out.Close();
        }
        Put("puzzle_records", "puzzle" + std::to_string(filled) + ".bin", Slurp(folder / "puzzle.bin"));
    }
    fs::remove_all(folder);
}

// The hidden-object jigsaw's state files, written by the state itself: a fresh jigsaw's and one half
// done with an item earned.
void WriteHoPuzzleStateSeeds()
{
    const fs::path folder = g_root / "tmp-ho-puzzle";
    fs::create_directories(folder);
    for (int filled = 0; filled < 2; ++filled) {
        TheGame::HoPuzzleState state;
        // Five pieces in dealing order, two dealt in the fresh state and all five in the filled
        // one.
        state.dealingOrder = {3, 0, 4, 1, 2};
        state.dealt = 2;
        state.slotEntries = {0, 1};
        if (filled != 0) {
            state.dealt = 5;
            state.slotEntries = {4};
            state.placedCount = 4;
            state.towardsItem = 1;
            state.earned = true;
        }
        // The state writes its own file at the given path.
        state.Save((folder / "state.hst").wstring());
        Put("ho_puzzle_state", "state" + std::to_string(filled) + ".hst", Slurp(folder / "state.hst"));
    }
    fs::remove_all(folder);
}

// Full-screen video states: a default one and one saved while a looping video played.
void WriteVideoStateSeeds()
{
    const fs::path folder = g_root / "tmp-video-state";
    fs::create_directories(folder);
    TheGame::VideoManagerState state;
    // One state object serves both passes; only the second sets its fields.
    for (int filled = 0; filled < 2; ++filled) {
        if (filled != 0) {
            state.shown = true;
            state.status = "playing";
            state.fileName = "data\\video\\intro.ogv";
            state.soundName = "intro";
            state.player->looping = true;
            state.player->speed = 1.0f;
            state.player->diffuseTime = 2.5;
            state.player->hasDiffuse = true;
            state.player->playState = 3;
        }
        {
            FileBinary out((folder / "state.fvs").wstring(), 1, 0);
            state.Save(out);
            out.Close();
        }
        Put("video_state", "state" + std::to_string(filled) + ".fvs", Slurp(folder / "state.fvs"));
    }
    fs::remove_all(folder);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // Numbers keep the C format, while character handling and multibyte conversions use UTF-8.
    std::setlocale(LC_ALL, "C");
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // The message manager is set up before any writer runs.
    MessageManager::Instance(new MessageManager(L"fuzz_seeds", false, false, L"", L""));
    // Made absolute once, so each path built from it stays the same however the writers handle the
    // working folder.
    g_root = fs::absolute(argv[1]);
    fs::create_directories(g_root);
    // Only Error is caught: the first failure stops the remaining writers, and the program exits
    // with status 1.
    try {
        WriteSettingsSeeds();
        WriteMediaSeeds(g_root);
        WriteTextSeeds();
        WritePackSeeds();
        WriteMaterialSeeds();
        WriteTextureTableSeeds();
        WriteDdsSeeds();
        WriteImageSeeds();
        WriteSoundSeeds();
        WriteModelSeeds();
        WriteParticleSeeds();
        WriteFontSeeds();
        WriteExpressionSeeds();
        WritePyroSeeds();
        WriteGameToolsSeeds();
        WriteProfileSeeds();
        WriteSceneSeeds();
        WriteSceneSnapshotSeeds();
        WriteTextTableSeeds();
        WriteSceneLoaderSeeds();
        WriteQuestSeeds();
        WriteItemGroupSeeds();
        WriteScoreSeeds();
        WritePuzzleRecordSeeds();
        WriteHoPuzzleStateSeeds();
        WritePartStateSeeds();
        WriteVideoStateSeeds();
        // The game's own seeds come last and take the same root.
        FuzzSupport::WriteGameSeeds(g_root);
    } catch (const Error& error) {
        std::fprintf(stderr, "%s\n", WideToString(error.GetMessage()).c_str());
        return 1;
    }
    return 0;
}
