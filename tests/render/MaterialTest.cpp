/*
 * Tests ShaderDescriptor, the material description: its stage builders and copies, the per-frame
 * file names of its stages, and the LMSRF files it saves and loads. Helpers build such files byte
 * by byte, read back the first stored texture name, and fetch the newest logged error from
 * MessageManager. The save tests check that a texture in the material's own folder is stored as a
 * bare name and that loading puts the folder back. The failure tests check that every bad file
 * throws an Error whose text also appears in the log, and never lets a FileError out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "render/support/TempDataTree.h"

using namespace LumoraEngine;
using RenderTests::TempDataTree;

namespace {

using Bytes = std::vector<u8>;

// Writes v as four bytes, lowest first.
void Put32(Bytes& out, u32 v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<u8>(v >> (8 * i)));
    }
}

void PutName(Bytes& out, const std::string& name)
{
    // The length byte counts the terminating zero, so "abc" is stored as 4, 'a', 'b', 'c', 0; one
    // byte can count names of up to 254 characters.
    out.push_back(static_cast<u8>(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}

// An LMSRF file whose stages are single textures with the given stored names.
Bytes MakeMaterialFile(const std::vector<std::string>& names, u32 version = 302)
{
    // The 27-byte header is a size word filled in at the end, the five magic letters, the version,
    // two single bytes, two zero words, and the stage count at offset 23.
    Bytes out;
    Put32(out, 0);
    out.insert(out.end(), {'L', 'M', 'S', 'R', 'F'});
    Put32(out, version);
    out.push_back(1);
    out.push_back(0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, static_cast<u32>(names.size()));
    for (const std::string& name : names) {
        // Each stage writes 23 fixed bytes before its name.
        out.push_back(1);
        Put32(out, 0);
        Put32(out, 1);
        Put32(out, 1);
        out.push_back(1);
        out.push_back(0);
        Put32(out, 0);
        Put32(out, 1);
        PutName(out, name);
    }
    // The first word holds the whole file length; the loader refuses a file whose length differs
    // from it (see longer.srf below).
    const u32 size = static_cast<u32>(out.size());
    std::memcpy(out.data(), &size, 4);
    return out;
}

// The stored name of the first stage of an LMSRF file.
std::string FirstStoredName(const Bytes& file)
{
    // The first name's length byte follows the 27-byte header and the first stage's 23 fixed
    // bytes, so it is at offset 50.
    const size_t at = 27 + 23;
    if (file.size() <= at) {
        return "<short>";
    }
    const u8 count = file[at];
    // Drops the terminating zero that the length byte counts; a length of 0 gives an empty string.
    return std::string(reinterpret_cast<const char*>(&file[at + 1]), count > 0 ? count - 1 : 0);
}

std::wstring LastLoggedError()
{
    MessageManager* log = MessageManager::Instance();
    // Walks from the newest message back, so the latest error wins; returns an empty string when
    // no error was logged.
    for (u32 i = log->GetMessageCount(); i > 0; --i) {
        if (log->GetMessage(i - 1).level == MessageManager::LevelError) {
            return log->GetMessage(i - 1).text;
        }
    }
    return L"";
}

std::wstring LoadError(const std::string& path)
{
    // Constructing from a path loads the file, so any load failure comes out here as an exception.
    try {
        ShaderDescriptor descriptor(path);
    } catch (const FileError&) {
        return L"<FileError escaped>";
    } catch (const Error& error) {
        return error.GetMessage();
    }
    return L"<no error>";
}

} // namespace

TEST(MaterialTest, NewDescriptionAndStageBuilders)
{
    // A new description has filtering on, blending off, both factors 0 and no stages.
    ShaderDescriptor d;
    EXPECT_TRUE(d.filtering);
    EXPECT_FALSE(d.blending);
    EXPECT_EQ(0, d.sourceFactor);
    EXPECT_EQ(0, d.destinationFactor);
    EXPECT_EQ(0u, d.GetStageCount());

    // Each builder returns the index of the stage it appends.
    EXPECT_EQ(0u, d.AddTexture("a", true, true));
    EXPECT_EQ(1u, d.AddTexture("b", false, false));
    EXPECT_EQ(2u, d.AddNumberedFrames("c00", 12, 15.0f, true, false));
    EXPECT_EQ(3u, d.AddFrameSheet("d", 8, Point(4, 2), 10.0f, false, true));
    // SetAlphaBlend turns blending on with source factor 4 and destination factor 5.
    d.SetAlphaBlend();
    EXPECT_TRUE(d.blending);
    EXPECT_EQ(4, d.sourceFactor);
    EXPECT_EQ(5, d.destinationFactor);

    const ShaderTextureStage& a = *d.GetStage(0);
    // A plain texture is kind 0 with a single 1x1 frame and no frame rate; frame sheets are kind 1
    // and numbered frames kind 2, as checked below.
    EXPECT_EQ(0, a.kind);
    EXPECT_EQ(1, a.columns);
    EXPECT_EQ(1, a.rows);
    EXPECT_EQ(1, a.frameCount);
    EXPECT_EQ(0.0f, a.frameRate);
    EXPECT_EQ(0, a.wrap); // clamp
    EXPECT_EQ(1, d.GetStage(1)->wrap);
    EXPECT_EQ(2, d.GetStage(2)->kind);
    EXPECT_EQ(12, d.GetStage(2)->frameCount);
    EXPECT_EQ(1, d.GetStage(3)->kind);
    EXPECT_EQ(4, d.GetStage(3)->columns);
    EXPECT_EQ(2, d.GetStage(3)->rows);

    // Copies own their stages.
    ShaderDescriptor copy(d);
    // Changing the copy's stage leaves the original's stage unchanged, so the copy holds stage
    // objects of its own.
    copy.GetStage(0)->fileName = "changed";
    EXPECT_EQ("a", d.GetStage(0)->fileName);
    EXPECT_EQ(4u, copy.GetStageCount());
    EXPECT_TRUE(copy.blending);
}

TEST(MaterialTest, FrameFileNames)
{
    ShaderDescriptor d;
    // A numbered-frames name has its last characters replaced by the frame number. With "f7",
    // frame 9 gives "f9" and frame 10 overwrites both characters to give "10". Frame 100 has more
    // digits than the name has characters, so the name is left as it is.
    d.AddNumberedFrames("f7", 120, 1.0f, false, false);
    d.AddTexture("single", false, false);
    // Textures and frame sheets keep their name for every frame, and an empty name stays empty.
    d.AddFrameSheet("sheet", 8, Point(4, 2), 1.0f, false, false);
    d.AddNumberedFrames("", 3, 1.0f, false, false);
    // Frame 100 of "fx\\spark00" overwrites the last three characters, giving "fx\\spar100".
    d.AddNumberedFrames("fx\\spark00", 120, 1.0f, false, false);

    const struct {
        u32 stage;
        u32 frame;
        const char* name;
    } cases[] = {
        {0, 0, "f0"},          {0, 9, "f9"},         {0, 10, "10"},      {0, 100, "f7"},
        {1, 5, "single"},      {2, 7, "sheet"},      {3, 2, ""},         {4, 0, "fx\\spark00"},
        {4, 9, "fx\\spark09"}, {4, 11, "fx\\spark11"}, {4, 100, "fx\\spar100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.name, d.GetFrameFileName(c.stage, c.frame)) << c.stage << " " << c.frame;
    }
}

TEST(MaterialTest, SaveAndLoadRoundTripWithFolderRule)
{
    TempDataTree tree("material_round");
    ShaderDescriptor d;
    d.filtering = false;
    d.SetAlphaBlend();
    d.AddTexture("data\\fx\\a", true, true);
    d.AddNumberedFrames("tex\\b00", 12, 15.5f, false, false);
    d.AddFrameSheet("c:/x/c", 8, Point(4, 2), 2.25f, true, false);
    d.AddTexture("", false, false);
    // The texture "data\\fx\\a" lies in the material's own folder, so it is written as "a"; the
    // other names are written as given.
    ASSERT_TRUE(d.Save(L"data\\fx\\m.srf"));

    const Bytes file = tree.ReadFile("data\\fx\\m.srf");
    u32 stored = 0;
    std::memcpy(&stored, file.data(), 4);
    // The size word at the start equals the file's length.
    EXPECT_EQ(file.size(), stored);
    EXPECT_EQ("a", FirstStoredName(file));

    // Loading puts the folder back on the bare name, so every field of every stage matches the
    // saved description.
    ShaderDescriptor back("data\\fx\\m.srf");
    EXPECT_FALSE(back.filtering);
    EXPECT_TRUE(back.blending);
    EXPECT_EQ(4, back.sourceFactor);
    EXPECT_EQ(5, back.destinationFactor);
    ASSERT_EQ(4u, back.GetStageCount());
    for (u32 i = 0; i < 4; ++i) {
        const ShaderTextureStage& x = *d.GetStage(i);
        const ShaderTextureStage& y = *back.GetStage(i);
        EXPECT_EQ(x.mipMaps, y.mipMaps) << i;
        EXPECT_EQ(x.kind, y.kind) << i;
        EXPECT_EQ(x.columns, y.columns) << i;
        EXPECT_EQ(x.rows, y.rows) << i;
        EXPECT_EQ(x.frameCount, y.frameCount) << i;
        EXPECT_EQ(x.frameRate, y.frameRate) << i;
        EXPECT_EQ(x.wrap, y.wrap) << i;
        EXPECT_EQ(x.fileName, y.fileName) << i;
    }
}

TEST(MaterialTest, SaveStoresBareNameOnlyInTheSameFolderWithSameCase)
{
    TempDataTree tree("material_save");
    const struct {
        const wchar_t* path;
        const char* file;
        const char* stored;
    } cases[] = {
        {L"data\\fx\\m.srf", "data\\fx\\m.srf", "a"},
        {L"data\\other\\m.srf", "data\\other\\m.srf", "data\\fx\\a"},
        {L"DATA\\fx\\m.srf", "DATA\\fx\\m.srf", "data\\fx\\a"},
        {L"data/fx/m.srf", "data/fx/m.srf", "data\\fx\\a"},
    };
    // Only an exact match of the folder text gives a bare name. A different folder, different
    // letter case ("DATA") or forward slashes each keep the full "data\\fx\\a".
    for (const auto& c : cases) {
        ShaderDescriptor d;
        d.AddTexture("data\\fx\\a", false, false);
        ASSERT_TRUE(d.Save(c.path));
        EXPECT_EQ(c.stored, FirstStoredName(tree.ReadFile(c.file))) << c.file;
    }
}

TEST(MaterialTest, LoadGivesBareNamesTheMaterialFolder)
{
    TempDataTree tree("material_load");
    // Only "a" has no separator, so only that name gets "data\\fx\\" put in front on load;
    // "tex\\a", "c:/x/a" and "" come back unchanged.
    tree.WriteFile("data\\fx\\m.srf", MakeMaterialFile({"a", "tex\\a", "c:/x/a", ""}));
    tree.WriteFile("top.srf", MakeMaterialFile({"a"}));

    ShaderDescriptor d("data\\fx\\m.srf");
    ASSERT_EQ(4u, d.GetStageCount());
    EXPECT_EQ("data\\fx\\a", d.GetStage(0)->fileName);
    EXPECT_EQ("tex\\a", d.GetStage(1)->fileName);
    EXPECT_EQ("c:/x/a", d.GetStage(2)->fileName);
    EXPECT_EQ("", d.GetStage(3)->fileName);

    // A material without a folder keeps bare names bare (no leading separator).
    ShaderDescriptor top("top.srf");
    EXPECT_EQ("a", top.GetStage(0)->fileName);

    // An empty description writes the header alone.
    ShaderDescriptor empty;
    ASSERT_TRUE(empty.Save(L"data\\empty.srf"));
    // 27 bytes is the header alone with a stage count of zero, and it loads back with no stages.
    EXPECT_EQ(27u, tree.ReadFile("data\\empty.srf").size());
    EXPECT_EQ(0u, ShaderDescriptor("data\\empty.srf").GetStageCount());
}

TEST(MaterialTest, LoadRefusesBadFilesWithLoggedError)
{
    TempDataTree tree("material_bad");
    Bytes longer = MakeMaterialFile({"a"});
    // One byte past the length that the size word states.
    longer.push_back(0);
    Bytes magic = MakeMaterialFile({"a"});
    // Offset 8 is the last of the five magic letters, which start at offset 4.
    magic[8] = 'X';
    Bytes truncated = MakeMaterialFile({"abc"});
    // Cutting three bytes removes the end of the name "abc"; the size word is rewritten so that
    // only the short stage data can be caught.
    truncated.resize(truncated.size() - 3);
    const u32 truncatedSize = static_cast<u32>(truncated.size());
    std::memcpy(truncated.data(), &truncatedSize, 4);
    Bytes huge = MakeMaterialFile({});
    const u32 manyStages = 0xFFFFFFFFu;
    // A stage count of 0xFFFFFFFF at offset 23, with no stage data after it.
    std::memcpy(&huge[23], &manyStages, 4);

    // Versions on either side of 302 are both refused.
    tree.WriteFile("m301.srf", MakeMaterialFile({"a"}, 301));
    tree.WriteFile("m303.srf", MakeMaterialFile({"a"}, 303));
    tree.WriteFile("longer.srf", longer);
    tree.WriteFile("magic.srf", magic);
    tree.WriteFile("truncated.srf", truncated);
    tree.WriteFile("huge.srf", huge);

    const struct {
        const char* path;
        const wchar_t* message; // null: any message
    } cases[] = {
        {"m301.srf", L"Incorrect 'm301.srf' format version, current is 302"},
        {"m303.srf", L"Incorrect 'm303.srf' format version, current is 302"},
        {"longer.srf", L"Incorrect 'longer.srf' file format"},
        {"magic.srf", L"Incorrect 'magic.srf' file format"},
        {"truncated.srf", nullptr},
        {"huge.srf", nullptr},
        {"missing.srf", nullptr},
    };
    for (const auto& c : cases) {
        // Clearing first makes sure the last logged error belongs to this load.
        MessageManager::Instance()->ClearMessages();
        const std::wstring message = LoadError(c.path);
        EXPECT_NE(L"<no error>", message) << c.path;
        EXPECT_NE(L"<FileError escaped>", message) << c.path;
        if (c.message != nullptr) {
            EXPECT_EQ(c.message, message) << c.path;
        }
        // The thrown message must be contained in the newest error in the log.
        EXPECT_NE(std::wstring::npos, LastLoggedError().find(message)) << c.path;
    }

    // A failed Load leaves an empty description behind.
    ShaderDescriptor d;
    d.AddTexture("x", false, false);
    d.SetAlphaBlend();
    // Loading a bad file into a filled description throws and leaves the description empty, with
    // blending off again.
    EXPECT_THROW(d.Load("m303.srf"), Error);
    EXPECT_EQ(0u, d.GetStageCount());
    EXPECT_FALSE(d.blending);
}

TEST(MaterialTest, SaveFailuresAreLoggedAndReported)
{
    TempDataTree tree("material_savefail");
    ShaderDescriptor d;
    // A 300-character name is too long for the one-byte length that PutName shows; with it, Save
    // returns false and logs an error.
    d.AddTexture(std::string(300, 'n'), false, false);
    MessageManager::Instance()->ClearMessages();
    EXPECT_FALSE(d.Save(L"long.srf"));
    EXPECT_NE(L"", LastLoggedError());

    // A plain file named "blocker" stands where a folder would have to be, so the material path
    // under it cannot be written.
    tree.WriteFile("blocker", {1});
    ShaderDescriptor ok;
    EXPECT_FALSE(ok.Save(L"blocker\\m.srf"));
}

TEST(MaterialTest, EveryTruncatedFileIsRefusedCleanly)
{
    TempDataTree tree("material_cut");
    const Bytes good = MakeMaterialFile({"a", "tex\\b", "c"});
    // Every shorter prefix of a good file, from 0 bytes up to one short of the whole, must be
    // refused.
    for (size_t length = 0; length < good.size(); ++length) {
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        // From four bytes on, the size word is set to the cut length, so the size check passes and
        // the missing data itself must be caught; shorter cuts cannot hold a size word.
        if (cut.size() >= 4) {
            const u32 size = static_cast<u32>(cut.size());
            std::memcpy(cut.data(), &size, 4);
        }
        tree.WriteFile("cut.srf", cut);
        EXPECT_NE(L"<no error>", LoadError("cut.srf")) << length;
    }
}
