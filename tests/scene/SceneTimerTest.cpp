/*
 * Checks SceneTimerManager against a fake millisecond clock. It covers how bounds pick a duration,
 * when timers count as finished across frames, and how state is saved, written, read and restored.
 * FakeFrames routes the engine tick source to g_ticks and installs a fresh TimerManager, so each
 * Step adds milliseconds and updates it. The tests then call UpdateAll so the scene timers see the
 * new time. Duration reads a timer back by name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileBinary.h"
#include "scene/SceneTimerManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;
using SceneTools::SceneTimerManager;
using SceneTools::SceneTimerManagerState;
namespace fs = std::filesystem;

namespace {

// Never reset, so it keeps growing across every test that uses FakeFrames.
u32 g_ticks = 0;
u32 FakeTicks(bool) { return g_ticks; }

// Frames of a fake clock: each Step lasts the given milliseconds.
struct FakeFrames {
    FakeFrames()
    {
        SetTickSource(FakeTicks);
        // A new TimerManager for each fixture, so tests do not share one; the destructor clears
        // the tick source by passing nullptr.
        TimerManager::Instance(new TimerManager());
    }
    ~FakeFrames() { SetTickSource(nullptr); }
    void Step(u32 ms)
    {
        g_ticks += ms;
        TimerManager::Instance()->Update();
    }
};

f32 Duration(const SceneTimerManager& timers, const std::string& name)
{
    const SceneTools::SceneTimer* timer = timers.GetTimer(name);
    // -1 marks a missing timer, a value no table row expects.
    return timer != nullptr ? timer->GetDuration() : -1.0f;
}

} // namespace

TEST(SceneTimerManager, DurationsFromBounds)
{
    SetRandomSeed(1234);
    const f32 seeded = RandomRange(3.0f, 1.0f);
    // Reseeding makes the manager draw the same value as seeded. This needs the random row to be
    // the first draw after this line, so it must stay first in the table.
    SetRandomSeed(1234);
    SceneTimerManager timers;
    const struct {
        const char* name;
        Vector2 bounds; // the two-number form (a, b) gives (x = b, y = a)
        f32 duration;
    } table[] = {
        {"random", {3.0f, 1.0f}, seeded}, {"fixed", {3.0f, 0.0f}, 3.0f},
        {"close", {2.00005f, 2.0f}, 2.00005f}, {"zero", {0.0f, 0.0f}, 0.0f},
    };
    // With y equal to 0 the duration is x (fixed gives 3). Bounds 2.00005 and 2 also give x
    // exactly rather than a draw, and both zero give 0.
    for (const auto& row : table) {
        timers.CreateTimer(row.name, row.bounds);
        EXPECT_EQ(Duration(timers, row.name), row.duration) << row.name;
    }
    EXPECT_GE(seeded, 1.0f);
    EXPECT_LE(seeded, 3.0f);
    // The draw must lie in [1, 3] and differ from the lower bound.
    EXPECT_NE(seeded, 1.0f);
}

TEST(SceneTimerManager, FramesFinishingAndRemoval)
{
    FakeFrames frames;
    SceneTimerManager timers;
    timers.CreateTimer("now", Vector2(0.0f, 0.0f));
    timers.CreateTimer("half", Vector2(0.15f, 0.0f));
    EXPECT_TRUE(timers.IsTimerFinished("now")); // the frame it was made in
    EXPECT_FALSE(timers.IsTimerFinished("none"));
    // Removes "now", the only finished timer, and leaves "half", so the count is 1; a removed name
    // reads as not finished, like an unknown one.
    timers.RemoveFinished();
    EXPECT_FALSE(timers.IsTimerFinished("now"));
    EXPECT_EQ(timers.GetTimerCount(), 1u);

    // half lasts 0.15 s: after this 100 ms its elapsed time is 0.1, so it is not finished; after
    // the next 100 ms it is 0.2 and finished.
    frames.Step(100);
    timers.UpdateAll();
    EXPECT_FALSE(timers.IsTimerFinished("half"));
    // restart begins here, so after the next step it has only 0.1 of its 0.15 s.
    timers.CreateTimer("restart", Vector2(0.15f, 0.0f));
    frames.Step(100);
    timers.UpdateAll();
    EXPECT_TRUE(timers.IsTimerFinished("half"));
    EXPECT_FALSE(timers.IsTimerFinished("restart"));
    timers.CreateTimer("restart", Vector2(0.15f, 0.0f)); // restarts at 0
    // Recreating reset it, so after another 100 ms it is again at 0.1 and unfinished.
    frames.Step(100);
    timers.UpdateAll();
    EXPECT_FALSE(timers.IsTimerFinished("restart"));
    timers.RemoveFinished();
    // Only half was finished, so restart remains.
    EXPECT_EQ(timers.GetTimerCount(), 1u);
}

TEST(SceneTimerManager, SavedRecord)
{
    FakeFrames frames;
    SceneTimerManager timers;
    // Inserted out of order; the saved records must come back sorted by name bytes, with the name
    // whose first byte is above ASCII last.
    for (const char* name : {"b", "\xc3\xa4", "Z", "a"}) {
        timers.CreateTimer(name, Vector2(0.15f, 0.0f));
    }
    // done lasts 0.05 s, so the 100 ms step finishes it, while the others reach 0.1 of their 0.15
    // s.
    timers.CreateTimer("done", Vector2(0.05f, 0.0f));
    frames.Step(100);
    timers.UpdateAll();

    std::unique_ptr<SceneTimerManagerState> state(timers.CreateState());
    timers.SaveState(*state);
    std::vector<std::string> names;
    for (const auto* record : state->GetRecords()) {
        names.push_back(record->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Z", "a", "b", "done", "\xc3\xa4"}));

    ScratchFolder folder("scene_timers");
    const std::wstring path = (folder.Path() / "timers.bin").wstring();
    {
        FileBinary out(path, 1, 0);
        state->Write(out);
        out.Close();
    }
    const std::vector<u8> bytes = LumoraTest::ReadFileBytes(folder.Path() / "timers.bin");
    // Guards the 7-byte prefix slice below.
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + 7), (std::vector<u8>{5, 0, 0, 0, 2, 'Z', 0}));

    SceneTimerManagerState loaded;
    {
        FileBinary in(path, 0, 1 << 20);
        loaded.Read(in);
    }
    SceneTimerManager restored;
    // LoadState must replace existing timers, so old is gone and the count equals the five
    // records.
    restored.CreateTimer("old", Vector2(9.0f, 0.0f));
    restored.LoadState(loaded);
    EXPECT_EQ(restored.GetTimerCount(), 5u);
    EXPECT_EQ(restored.GetTimer("old"), nullptr);
    EXPECT_TRUE(restored.IsTimerFinished("done")); // ran out before saving: finished at once
    ASSERT_NE(restored.GetTimer("a"), nullptr);
    // The 0.1 s saved with a is restored; one more 100 ms step brings it to 0.2, past 0.15.
    EXPECT_NEAR(restored.GetTimer("a")->GetElapsed(), 0.1f, 1e-5f);
    EXPECT_FALSE(restored.IsTimerFinished("a"));
    frames.Step(100);
    restored.UpdateAll();
    EXPECT_TRUE(restored.IsTimerFinished("a")); // continues from its saved elapsed time

    // A count beyond the bytes left: refused, nothing allocated, the records kept.
    LumoraTest::WriteFileBytes(folder.Path() / "bad.bin", {0xFF, 0xFF, 0xFF, 0x0F, 1, 0});
    FileBinary bad((folder.Path() / "bad.bin").wstring(), 0, 1 << 20);
    EXPECT_THROW(loaded.Read(bad), FileError);
    EXPECT_EQ(loaded.GetRecords().size(), 5u);
}
