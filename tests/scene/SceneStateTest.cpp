/*
 * Checks the binary snapshot format of a whole scene state. It covers exact byte layouts of
 * sub-animation records, byte tallies of layer records and manager parts, and a full save and load
 * with every field changed. It also covers refusal of damaged or cut files, failed saves that
 * leave the old file alone, round trips of the timer, variable and sound managers, and index
 * checks on restored movement records. Trees come from MakeSnapshotTree, and Vary moves fields off
 * their defaults so that a round trip shows each one is written and read. The byte helpers write a
 * part through FileBinary to a scratch file and read it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "gametools/VideoPlayer.h"
#include "fuzz/SceneSnapshotTree.h"
#include "gametools/support/MediaFixture.h"
#include "scene/SceneLayerState.h"
#include "scene/SceneSoundManager.h"
#include "scene/SceneState.h"
#include "scene/SceneStateRecords.h"
#include "scene/SceneTimerManager.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using namespace SceneTools;
using GameToolsTests::ClearLog;
using GameToolsTests::CountLogLines;
using LumoraTest::ScratchFolder;
namespace fs = std::filesystem;

namespace {

// ownVariables adds a variables part (4 more body bytes when empty). Vary needs video left true,
// because it writes through the video record's player.
std::unique_ptr<SceneState> MakeTree(bool ownVariables, bool video = true, const std::string& scene = "room")
{
    return FuzzSupport::MakeSnapshotTree(ownVariables, video, scene);
}

// Every field away from its default.
void Vary(SceneState& state)
{
    // Layer 0 is back and layer 1 the label. The reference dynamic_casts throw std::bad_cast if a
    // slot holds another kind. Slot 7 is left at its defaults.
    SceneLayerState& back = *state.GetLayers()->layers[0];
    back.layerTime = 3.5f;
    back.alpha = 0.25f;
    back.position = Vector2(10.0f, -20.0f);
    back.scale = Vector2(1.5f, 0.5f);
    back.visible = false;
    back.cursorName = "hand";
    back.colour = Color(0.1f, 0.2f, 0.3f, 0.25f);
    back.depthOffset = 7;
    back.mirrored = true;
    back.rotationAngle = 45.0f;
    back.rotationPivot = Vector2(4.0f, 5.0f);
    back.embeddedSceneState = "open";
    SceneAnimationState& a = *back.animation;
    auto& fade = dynamic_cast<SceneFadeSubAnimationState&>(*a.Get(0));
    fade.neverStarted = false;
    fade.playing = true;
    fade.time = 2.0f;
    fade.alpha = Vector2(0.0f, 1.0f);
    fade.loop = true;
    fade.startTime = 1.0f;
    auto& model = dynamic_cast<SceneModelSubAnimationState&>(*a.Get(1));
    model.neverStarted = false;
    model.control.speed = 30.0f;
    model.control.frame = 4.5f;
    model.control.playing = true;
    model.control.range = 2;
    model.control.frameA = 4;
    model.control.frameB = 5;
    model.control.fraction = 0.5f;
    model.rangeId = 2;
    model.rangeFirst = 1;
    model.rangeLast = 9;
    model.countMode = true;
    model.count = 3;
    model.plays = 1;
    model.name = "crate";
    dynamic_cast<SceneShaderSubAnimationState&>(*a.Get(2)).name = "glow";
    auto& move = dynamic_cast<SceneMovementSubAnimationState&>(*a.Get(3));
    move.neverStarted = false;
    move.spline = true;
    move.points = {Vector2(0.0f, 0.0f), Vector2(5.0f, 5.0f), Vector2(9.0f, 1.0f)};
    move.segmentEnd = 2;
    move.rangeLast = 2;
    move.speed = 2.0f;
    move.splineStartTime = 0.75f;
    auto& rotate = dynamic_cast<SceneRotateSubAnimationState&>(*a.Get(4));
    rotate.fromAngle = 10.0f;
    rotate.toAngle = 90.0f;
    rotate.pivot = Vector2(1.0f, 2.0f);
    rotate.loop = true;
    auto& video = dynamic_cast<SceneVideoSubAnimationState&>(*a.Get(5));
    video.player->looping = true;
    video.player->speed = 1.5f;
    video.player->diffuseTime = 12.25;
    video.player->hasDiffuse = true;
    video.player->playState = 3;
    auto& follow = dynamic_cast<SceneFollowMouseSubAnimationState&>(*a.Get(6));
    follow.state = 2;
    follow.homePosition = Vector2(3.0f, 4.0f);
    follow.offset = Vector2(-1.0f, 1.0f);
    follow.dropStart = Vector2(6.0f, 7.0f);
    follow.returnProgress = 0.5f;
    auto& scale = dynamic_cast<SceneScaleSubAnimationState&>(*a.Get(8));
    scale.neverStarted = false;
    scale.points = {Vector2(1.0f, 1.0f), Vector2(2.0f, 2.0f)};
    scale.segmentEnd = 1;
    scale.rangeLast = 1;
    a.Get(9)->justFinished = true;
    auto& label = dynamic_cast<SceneTextLabelSubAnimationState&>(*state.GetLayers()->layers[1]->animation->Get(14));
    label.neverStarted = false;
    label.storeText = true;
    // Seven UTF-16 units, a count the damaged-file test searches for by its length.
    label.text = L"Grüße \u4e16";
    label.typingTime = 0.05f;
    label.typingProgress = 3.0f;
    state.GetTimers()->GetRecords().push_back(new SceneTimerState("door", 1.0f, 4.0f));
    // Only trees made with ownVariables have this part.
    if (state.GetVariables() != nullptr) {
        state.GetVariables()->GetStrings() = {"lamp", "on"};
    }
    state.GetSounds()->sounds.push_back({"amb", 1, 0.0f});
    state.GetSounds()->sounds.push_back({"voice", 4, 12.5f});
    state.GetSounds()->mutedGroups = {6};
    state.SetSceneTime(42.0f);
    state.SetRunState(SceneState::Running);
}

std::vector<u8> BodyBytes(const SceneState& state, const ScratchFolder& folder)
{
    const fs::path path = folder.Path() / "body.bin";
    {
        FileBinary out(path.wstring(), 1, 0);
        state.WriteBody(out);
    }
    return LumoraTest::ReadFileBytes(path);
}

std::vector<u8> RecordBytes(const SceneSubAnimationState& record, const ScratchFolder& folder)
{
    const fs::path path = folder.Path() / "record.bin";
    {
        FileBinary out(path.wstring(), 1, 0);
        WriteSubAnimationState(out, record);
    }
    return LumoraTest::ReadFileBytes(path);
}

// Little-endian bytes of numbers, for byte tables.
struct Bytes {
    std::vector<u8> v;
    // Numbers are pushed low byte first: U32(0x0102) gives 02 01 00 00. F32 pushes the float's bit
    // pattern the same way.
    Bytes& U8(u8 x)
    {
        v.push_back(x);
        return *this;
    }
    Bytes& U32(u32 x)
    {
        for (int i = 0; i < 4; ++i) {
            v.push_back(static_cast<u8>(x >> (8 * i)));
        }
        return *this;
    }
    Bytes& F32(f32 x)
    {
        u32 bits;
        std::memcpy(&bits, &x, 4);
        return U32(bits);
    }
    Bytes& Zeros(size_t n)
    {
        v.insert(v.end(), n, 0);
        return *this;
    }
    // The default animation-control state.
    Bytes& Control() { return F32(0).F32(0).U8(0).U8(0).U8(0).U32(0xFFFFFFFFu).U32(0).U32(0).F32(0); }
};

template <class Record>
size_t RecordSize(const Record& record, const ScratchFolder& folder)
{
    const fs::path path = folder.Path() / "part.bin";
    {
        FileBinary out(path.wstring(), 1, 0);
        record.Write(out);
    }
    return LumoraTest::ReadFileBytes(path).size();
}

struct StateFiles {
    // files is declared after folder, so the file manager is removed before the scratch folder
    // goes.
    StateFiles() : folder("scene_state") { files.Install<FileManager>(new FileManager(folder.Wide(), L"", false)); }
    std::wstring Path(const std::string& name) const { return (folder.Path() / name).wstring(); }
    ScratchFolder folder;
    SingletonScope files;
};

} // namespace

TEST(SceneState, RecordByteLayouts)
{
    ScratchFolder folder("scene_state_bytes");
    // A never-changed movement: base flags with never-started, then defaults throughout.
    const std::vector<u8> movement = Bytes()
                                         .U32(3)
                                         .U8(1)
                                         .Zeros(3)
                                         .U8(0)
                                         .U8(0)
                                         .Control()
                                         .Zeros(4 * 5)
                                         .F32(0)
                                         .U32(0)
                                         .F32(0)
                                         .v;
    EXPECT_EQ(movement, RecordBytes(SceneMovementSubAnimationState(3), folder));
    // An 8-byte header, then 4+4+4+1+4: 25 bytes, the first term of the layer tally below.
    const std::vector<u8> fade = Bytes().U32(0).U8(1).Zeros(3).F32(0).F32(1).F32(1).U8(0).F32(0).v;
    EXPECT_EQ(fade, RecordBytes(SceneFadeSubAnimationState(0), folder));
    // follow_mouse keeps the type id 16.
    EXPECT_EQ(16u, RecordBytes(SceneFollowMouseSubAnimationState(), folder)[0]);
    // 48 bytes, the 48 in the layer tally below.
    EXPECT_EQ(48u, RecordBytes(SceneFollowMouseSubAnimationState(), folder).size());

    // Text label: typing time, progress, flag, and the text only with the flag.
    SceneTextLabelSubAnimationState label(14);
    label.typingTime = 0.5f;
    EXPECT_EQ(Bytes().U32(14).U8(1).Zeros(3).F32(0.5f).F32(0).U8(0).v, RecordBytes(label, folder));
    label.storeText = true;
    label.text = L"Hello";
    Bytes hello;
    // The length 5 as four bytes, then each character in two bytes low byte first, then two zero
    // bytes after the last.
    hello.U32(14).U8(1).Zeros(3).F32(0.5f).F32(0).U8(1).U32(5);
    for (char c : std::string("Hello")) {
        hello.U8(static_cast<u8>(c)).U8(0);
    }
    hello.U8(0).U8(0);
    EXPECT_EQ(hello.v, RecordBytes(label, folder));

    // The video record holds the player's 36 bytes only when there is a player.
    SceneVideoSubAnimationState video(5);
    // Without a player only the 8-byte header is written.
    EXPECT_EQ(8u, RecordBytes(video, folder).size());
    video.player = std::make_unique<GameTools::VideoPlayerState>();
    EXPECT_EQ(8u + GameTools::VideoPlayerState::ByteSize, RecordBytes(video, folder).size());
}

TEST(SceneState, LayerRecordsAndTheVariablesPart)
{
    ScratchFolder folder("scene_state_layers");
    // Window layer: ten records (0-9) after its own 68 bytes; the text label eleven (0-9, 14).
    const size_t records = 25 + (8 + 27 + 12 + 9 + 2) * 2 + (8 + 2 + 27 + 24 + 4 + 4) + 33 + 8 + 48 + 8 +
                           (8 + 1 + 27 + 24 + 4 + 4) + 8;
    // 63 bytes. Two of its terms are 2, and in backAnimation below they are 6, after Vary gives
    // cursorName and embeddedSceneState four letters each.
    const size_t layerFixed = 4 + 4 + 1 + 1 + 8 + 8 + 2 + 16 + 4 + 1 + 4 + 8 + 2;
    const size_t backSize = (2 + 4) + layerFixed + records;
    // The label adds 17 bytes, the size of a text-label record with no stored text (8+4+4+1).
    const size_t labelSize = (2 + 5) + layerFixed + records + 17;
    // 21 bytes. Its 4+4+1 has the shape of the empty sound part's bytes in the sound tests.
    const size_t tail = 4 + (4 + 4 + 1) + 4 + 4;
    auto shared = MakeTree(false, false);
    EXPECT_EQ((2 + 4) + backSize + labelSize + tail, BodyBytes(*shared, folder).size());
    auto own = MakeTree(true, false);
    EXPECT_EQ((2 + 4) + backSize + labelSize + 4 + tail, BodyBytes(*own, folder).size());
}

TEST(SceneState, SavedTreeLoadsIntoAFreshTreeOfTheSameScene)
{
    StateFiles files;
    auto saved = MakeTree(true);
    Vary(*saved);
    const std::wstring path = files.Path("room.scf");
    ASSERT_TRUE(saved->Save(path));
    const std::vector<u8> file = LumoraTest::ReadFileBytes(path);
    ASSERT_GT(file.size(), 13u);
    // The first three bytes hold the file's size, low byte first.
    EXPECT_EQ(file.size(), file[0] | (file[1] << 8) | (file[2] << 16));
    EXPECT_EQ(0, std::memcmp(file.data() + 4, "SCSTF", 5));
    // Byte 9 must be 114; the damaged-file cases set it to 113 and are refused. The header is 13
    // bytes long.
    EXPECT_EQ(114u, file[9]);

    auto loaded = MakeTree(true);
    ASSERT_TRUE(loaded->Load(path));
    // Equal bodies cover every field Vary changed; the checks below spot-check a few.
    EXPECT_EQ(BodyBytes(*saved, files.folder), BodyBytes(*loaded, files.folder));
    const SceneLayerState& back = *loaded->GetLayers()->layers[0];
    EXPECT_FALSE(back.visible);
    EXPECT_EQ("hand", back.cursorName);
    EXPECT_EQ(0.25f, back.colour.a);
    EXPECT_TRUE(back.mirrored);
    const auto& label =
        dynamic_cast<const SceneTextLabelSubAnimationState&>(*loaded->GetLayers()->layers[1]->animation->Get(14));
    EXPECT_EQ(L"Grüße \u4e16", label.text);
    const auto& model = dynamic_cast<const SceneModelSubAnimationState&>(*back.animation->Get(1));
    EXPECT_EQ(4.5f, model.control.frame);
    EXPECT_EQ("crate", model.name);
    EXPECT_EQ(12.25, dynamic_cast<const SceneVideoSubAnimationState&>(*back.animation->Get(5)).player->diffuseTime);
    EXPECT_EQ(42.0f, loaded->GetSceneTime());
    EXPECT_EQ(SceneState::Running, loaded->GetRunState());
    ASSERT_EQ(1u, loaded->GetTimers()->GetRecords().size());
    EXPECT_EQ("door", loaded->GetTimers()->GetRecords()[0]->name);
    EXPECT_EQ((std::vector<std::string>{"lamp", "on"}), loaded->GetVariables()->GetStrings());
    ASSERT_EQ(2u, loaded->GetSounds()->sounds.size());
    EXPECT_EQ(12.5f, loaded->GetSounds()->sounds[1].time);

    // The header check alone, as the quest engine tests a snapshot.
    EXPECT_NE(nullptr, MakeTree(true)->OpenForReading(path));

    // Another scene's name is logged and the file is read on.
    ClearLog();
    // The wrong scene name is logged once, yet the load succeeds and takes the file's scene time.
    auto other = MakeTree(true, true, "hall");
    EXPECT_TRUE(other->Load(path));
    EXPECT_EQ(1, CountLogLines(L"filed: wrong scene name'room', expected - 'hall'"));
    EXPECT_EQ(42.0f, other->GetSceneTime());
}

TEST(SceneState, DamagedFilesAreRefusedWhole)
{
    StateFiles files;
    auto saved = MakeTree(true);
    Vary(*saved);
    const std::wstring path = files.Path("room.scf");
    ASSERT_TRUE(saved->Save(path));
    const std::vector<u8> good = LumoraTest::ReadFileBytes(path);
    const std::vector<u8> body = BodyBytes(*saved, files.folder);
    // Keeps the 13-byte header, appends the given body and rewrites the first 4 bytes with the new
    // total, so only the body is damaged.
    const auto withBody = [&](std::vector<u8> newBody) {
        std::vector<u8> out(good.begin(), good.begin() + 13);
        out.insert(out.end(), newBody.begin(), newBody.end());
        const u32 size = static_cast<u32>(out.size());
        std::memcpy(out.data(), &size, 4);
        return out;
    };
    const auto patched = [&](size_t at, std::vector<u8> bytes) {
        std::vector<u8> b = body;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return withBody(b);
    };
    // Offsets in the body: scene name (6 bytes), then the "back" layer's name.
    const size_t backName = 6;
    // The back layer's name (6 bytes), then its fixed fields with 6 for each four-letter string
    // Vary set. The offset lands on the first byte of back's first record, the fade's type id.
    const size_t backAnimation = backName + 6 + 4 + 4 + 1 + 1 + 8 + 8 + 6 + 16 + 4 + 1 + 4 + 8 + 6;
    // The label's text: length 7 ("Grüße" + space + one), then "G".
    const std::vector<u8> textStart = {7, 0, 0, 0, 'G', 0};
    const size_t labelTextLength = static_cast<size_t>(
        std::search(body.begin(), body.end(), textStart.begin(), textStart.end()) - body.begin());
    ASSERT_EQ(7u, body[labelTextLength]);

    struct Case {
        const char* what;
        std::vector<u8> bytes;
        const wchar_t* log;
    };
    std::vector<Case> cases = {
        {"magic", [&] { auto b = good; b[4] = 'X'; return b; }(), L""},
        {"version", [&] { auto b = good; b[9] = 113; return b; }(), L""},
        {"size", [&] { auto b = good; b[0] ^= 1; return b; }(), L""},
        {"layer name", patched(backName + 1, {'B'}), L"Can't load layer 'back' state - wrong name 'Back'"},
        {"sub-animation type", patched(backAnimation, {1}), L"Wrong sub animation type '1'!"},
        {"text length", patched(labelTextLength, {0xFF, 0xFF, 0xFF, 0xFF}), L""},
    };
    // Every prefix of the body from 0 to size - 1 bytes, each behind a header with the correct
    // size.
    for (size_t cut = 0; cut < body.size(); ++cut) {
        cases.push_back({"cut", withBody(std::vector<u8>(body.begin(), body.begin() + static_cast<long>(cut))), L""});
    }
    for (const Case& c : cases) {
        const std::wstring bad = files.Path("bad.scf");
        LumoraTest::WriteFileBytes(files.folder.Path() / "bad.scf", c.bytes);
        ClearLog();
        auto tree = MakeTree(true);
        ASSERT_FALSE(tree->Load(bad)) << c.what;
        // A failed load leaves the file on disk byte for byte as it was.
        EXPECT_EQ(c.bytes, LumoraTest::ReadFileBytes(files.folder.Path() / "bad.scf")) << c.what;
        if (*c.log != 0) {
            EXPECT_EQ(1, CountLogLines(c.log)) << c.what;
        }
        // Time and run state are taken only from a file read whole.
        EXPECT_EQ(0.0f, tree->GetSceneTime()) << c.what;
        EXPECT_EQ(SceneState::Stopped, tree->GetRunState()) << c.what;
    }

    // A file cut right after the layer records leaves timers and sounds at their defaults.
    const size_t layersEnd = body.size() - 8 - RecordSize(*saved->GetTimers(), files.folder) -
                             RecordSize(*saved->GetVariables(), files.folder) -
                             RecordSize(*saved->GetSounds(), files.folder);
    LumoraTest::WriteFileBytes(files.folder.Path() / "cut.scf",
                               withBody(std::vector<u8>(body.begin(), body.begin() + static_cast<long>(layersEnd))));
    auto cut = MakeTree(true);
    // The load fails, yet the layers have already been filled; timers and sounds keep their
    // defaults.
    EXPECT_FALSE(cut->Load(files.Path("cut.scf")));
    EXPECT_EQ(3.5f, cut->GetLayers()->layers[0]->layerTime); // the layers were read
    EXPECT_TRUE(cut->GetTimers()->GetRecords().empty());
    EXPECT_TRUE(cut->GetSounds()->sounds.empty());
}

TEST(SceneState, FailedSavesKeepTheOldFile)
{
    StateFiles files;
    auto tree = MakeTree(false);
    const std::wstring path = files.Path("room.scf");
    ASSERT_TRUE(tree->Save(path));
    const std::vector<u8> before = LumoraTest::ReadFileBytes(path);

    // A 255-character string cannot be written, the same limit the sound names have.
    tree->GetLayers()->layers[0]->cursorName.assign(255, 'c');
    ClearLog();
    EXPECT_FALSE(tree->Save(path));
    EXPECT_EQ(1, CountLogLines(L"Saving scene state to file '"));
    EXPECT_EQ(before, LumoraTest::ReadFileBytes(path));
    // No temporary file is left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(files.folder.Path())) {
        ++entries;
    }
    // The only entry is room.scf itself.
    EXPECT_EQ(1u, entries);

    // A folder that cannot be made: its parent is a file.
    tree->GetLayers()->layers[0]->cursorName = "hand";
    // room.scf is a file, so no folder can be made under it; the save fails and the old file is
    // unchanged.
    EXPECT_FALSE(tree->Save(files.Path("room.scf/inner/room.scf")));
    EXPECT_EQ(before, LumoraTest::ReadFileBytes(path));
}

// The records that the timer, variable and sound managers fill come back through the file.
TEST(SceneState, ManagersRoundTripThroughTheFile)
{
    StateFiles files;
    SceneTimerManager timers;
    timers.CreateTimer("door", Vector2(4.0f, 0.0f));
    SceneVariableManager variables;
    variables.SetVariable("lamp", "on");
    // A sound manager with no game; its state is empty here.
    SceneSoundManager sounds(nullptr);

    auto layers = std::make_unique<SceneLayerContainerState>();
    // Each manager's CreateState makes the record the tree owns, and SaveState then fills it.
    SceneState saved("room", std::move(layers), std::unique_ptr<SceneTimerManagerState>(timers.CreateState()),
                     std::unique_ptr<SceneVariableManagerState>(variables.CreateState()),
                     std::unique_ptr<SceneSoundManagerState>(sounds.CreateState()));
    timers.SaveState(*saved.GetTimers());
    variables.SaveState(*saved.GetVariables());
    sounds.SaveState(*saved.GetSounds());
    ASSERT_TRUE(saved.Save(files.Path("room.scf")));

    SceneTimerManager timers2;
    SceneVariableManager variables2;
    // The loaded tree's sound part also comes from sounds.CreateState; its content is not checked.
    SceneState loaded("room", std::make_unique<SceneLayerContainerState>(),
                      std::unique_ptr<SceneTimerManagerState>(timers2.CreateState()),
                      std::unique_ptr<SceneVariableManagerState>(variables2.CreateState()),
                      std::unique_ptr<SceneSoundManagerState>(sounds.CreateState()));
    ASSERT_TRUE(loaded.Load(files.Path("room.scf")));
    timers2.LoadState(*loaded.GetTimers());
    variables2.LoadState(*loaded.GetVariables());
    ASSERT_NE(nullptr, timers2.GetTimer("door"));
    // The duration read back is 4, the first component of the Vector2 given to CreateTimer.
    EXPECT_EQ(4.0f, timers2.GetTimer("door")->GetDuration());
    EXPECT_EQ("on", variables2.GetVariable("lamp"));
}

TEST(SceneState, RestoredIndexesAreChecked)
{
    SceneMovementSubAnimationState fresh(3);
    EXPECT_TRUE(fresh.HasValidIndexes());
    // Three points, segment end 2, range end 2 and blend frame 1: the valid shape that each case
    // damages in one place.
    const auto start = [](SceneMovementSubAnimationState& s) {
        s.neverStarted = false;
        s.points = {Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector2(2.0f, 2.0f)};
        s.segmentEnd = 2;
        s.rangeLast = 2;
        s.control.frameB = 1;
    };
    SceneMovementSubAnimationState good(3);
    start(good);
    EXPECT_TRUE(good.HasValidIndexes());
    const struct {
        const char* what;
        void (*damage)(SceneMovementSubAnimationState&);
    } cases[] = {
        {"segment start", [](SceneMovementSubAnimationState& s) { s.segmentStart = 3; }},
        {"segment end", [](SceneMovementSubAnimationState& s) { s.segmentEnd = 0xFFFFFFFFu; }},
        {"range last", [](SceneMovementSubAnimationState& s) { s.rangeLast = 3; }},
        {"range first", [](SceneMovementSubAnimationState& s) { s.rangeFirst = -1; }},
        {"range order", [](SceneMovementSubAnimationState& s) { s.rangeFirst = 2, s.rangeLast = 1; }},
        {"blend frame", [](SceneMovementSubAnimationState& s) { s.control.frameA = 5; }},
        {"few points", [](SceneMovementSubAnimationState& s) { s.points.resize(1); }},
    };
    for (const auto& c : cases) {
        SceneMovementSubAnimationState s(3);
        start(s);
        c.damage(s);
        EXPECT_FALSE(s.HasValidIndexes()) << c.what;
    }
}
