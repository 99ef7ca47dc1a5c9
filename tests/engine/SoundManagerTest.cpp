/*
 * Tests SoundManager's bookkeeping against FakeSoundSystem, whose sounds and buffers append every
 * call they receive to g_calls. Tests compare exact call sequences, read and cleared through
 * Calls(). Covered: id reuse, deferred requests that run at SetEnabled(true), pausing on
 * switch-off and resuming on switch-on, making room when a play finds no channel, the buffer pool
 * that clones non-streamed buffers of the same name, and the base play clock driven by a replaced
 * tick source. Each test installs a fresh system before creating the manager, which registers its
 * pool with that system.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/platform/Sound.h"
#include "engine/platform/SoundBuffer.h"

using namespace LumoraEngine;

namespace {

// Global because destructors log into it too, after the logging object is gone.
std::vector<std::string> g_calls;

// A sound that records what the manager asks of it. fail: 0 plays, 1 no channel, 2 file not loadable.
class FakeSound : public Sound {
public:
    FakeSound(const std::string& name, SoundBufferManager* manager, bool useBuffer)
        : Sound(name, manager, useBuffer, false, false)
    {
    }
    // Logging deletion shows when, and in what order, the manager frees sounds.
    ~FakeSound() override { g_calls.push_back(m_name + ".Delete"); }

    bool Play() override
    {
        // The base Play runs first, so the base play clock starts even when the fake play fails.
        Sound::Play();
        g_calls.push_back(m_name + ".Play");
        // fail 2 marks the load as failed, which tells the manager that stopping others would not
        // help; fail 1 only returns false.
        m_loadFailed = fail == 2;
        if (fail != 0) {
            return false;
        }
        state = Playing;
        return true;
    }
    void Pause() override
    {
        Sound::Pause();
        g_calls.push_back(m_name + ".Pause");
        state = Paused;
    }
    void Stop() override
    {
        Sound::Stop();
        g_calls.push_back(m_name + ".Stop");
        state = Stopped;
    }
    void Update() override
    {
        g_calls.push_back(m_name + ".Update");
        Sound::Update();
    }
    // The manager reads play state only through this override.
    u32 GetState() override { return state; }

    u32 state = Stopped;
    int fail = 0;
};

class FakeBuffer : public SoundBuffer {
public:
    FakeBuffer(const std::string& name, bool streamed, const std::string& tag) : SoundBuffer(name, nullptr, false), tag(tag)
    {
        // Set directly; CreateBuffer marks names containing "music" as streamed, and the pool
        // never clones those.
        m_streamed = streamed;
    }
    ~FakeBuffer() override { g_calls.push_back(tag + ".Delete"); }
    void Update() override { g_calls.push_back(tag + ".Update"); }
    void CreateData(const SoundBuffer*) override {}
    void FreeData() override {}
    bool WriteSegment(u32, u32) override { return true; }
    void QueueSegment(u32) override {}
    void CollectPlayedSegments(std::vector<u32>*) override {}
    f32 GetPlayOffset() override { return 0.0f; }

    std::string tag;
};

class FakeSoundSystem : public SoundSystem {
public:
    Sound* CreateSound(const std::string& name, bool memory, bool) override
    {
        return new FakeSound(name, m_bufferManager, memory); // the memory flag asks for a buffer here
    }
    Sound* CloneSound(const Sound* sound) override
    {
        // A clone gets the name with a trailing ' and no buffer.
        return new FakeSound(sound->GetName() + "'", m_bufferManager, false);
    }
    SoundBuffer* CreateBuffer(const std::string& name, u8* scratch, bool) override
    {
        // The pool must always hand over its scratch area.
        EXPECT_NE(scratch, nullptr);
        // Tags are numbered in creation order across both creates and clones.
        std::string tag = "buf" + std::to_string(++made);
        g_calls.push_back("Create " + tag);
        return new FakeBuffer(name, name.find("music") != std::string::npos, tag);
    }
    SoundBuffer* CloneBuffer(const SoundBuffer* model, u8*) override
    {
        std::string tag = "buf" + std::to_string(++made);
        // The log names the live buffer that served as the model.
        g_calls.push_back("Clone " + static_cast<const FakeBuffer*>(model)->tag + " as " + tag);
        return new FakeBuffer(model->GetName(), model->IsStreamed(), tag);
    }
    int made = 0;
};

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        SoundSystem::Instance(new FakeSoundSystem());
        manager = std::make_unique<SoundManager>();
    }
    // Resetting the manager destroys the remaining sounds and the pool while this fixture's system
    // is still installed.
    void TearDown() override { manager.reset(); }

    FakeSound* Make(const std::string& name)
    {
        // memory is false, so no buffer is taken.
        return static_cast<FakeSound*>(manager->CreateSound(name, false, false));
    }
    // Calls recorded since the last look.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        // Swapping empties g_calls, so the next Calls() sees only newer entries.
        out.swap(g_calls);
        return out;
    }
    using V = std::vector<std::string>;

    std::unique_ptr<SoundManager> manager;
};

TEST_F(SoundManagerTest, IdsAreReusedOldestFirst)
{
    Sound* a = Make("a");
    Sound* b = Make("b");
    Sound* c = Make("c");
    // Ids are slot indices handed out in creation order: 0, 1, 2.
    EXPECT_EQ(manager->FindId(a), 0u);
    EXPECT_EQ(manager->FindId(c), 2u);
    manager->DestroySound(b);
    // Slot 1 is freed before slot 0, and freed slots are reused in the order they were freed: d
    // takes 1, then e takes 0.
    manager->DestroySound(a);
    EXPECT_EQ(manager->GetSoundCount(), 1u);
    EXPECT_EQ(manager->GetSound(0), c);
    Sound* d = Make("d");
    Sound* e = Make("e");
    EXPECT_EQ(manager->FindId(d), 1u);
    EXPECT_EQ(manager->FindId(e), 0u);
    EXPECT_EQ(manager->GetSound(0), c);
    EXPECT_EQ(manager->GetSound(1), d);
    EXPECT_EQ(manager->GetSound(2), e);
    // An id past the last slot returns null.
    EXPECT_EQ(manager->GetSound(3), nullptr);

    // Null and unknown pointers are ignored.
    Calls();
    manager->DestroySound(nullptr);
    // Never registered, so DestroySound leaves it alone and does not delete it.
    FakeSound stranger("x", nullptr, false);
    manager->DestroySound(&stranger);
    EXPECT_EQ(manager->GetSoundCount(), 3u);
    EXPECT_EQ(Calls(), V{});
}

TEST_F(SoundManagerTest, DeferredRequestsRunAtTheSwitch)
{
    struct Step {
        char op; // p play, a pause, s stop, E switch on, D switch off
        bool now;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        V before; // calls before the final switch-on
        V after;  // calls made by it
        u32 state;
    };
    // A later deferred request replaces an earlier one. An immediate stop runs now and keeps a
    // deferred play pending. An immediate play while switched off is held until the switch.
    const std::vector<Case> cases = {
        {"deferred play waits", {{'p', false}}, {}, {"s.Play", "s.Update"}, Sound::Playing},
        {"immediate play", {{'p', true}}, {"s.Play", "s.Update"}, {}, Sound::Playing},
        {"last deferred request wins", {{'p', false}, {'s', false}}, {}, {"s.Stop"}, Sound::Stopped},
        {"immediate stop after deferred play", {{'p', false}, {'s', true}}, {"s.Stop"}, {"s.Play", "s.Update"},
         Sound::Playing},
        {"deferred pause", {{'p', true}, {'a', false}}, {"s.Play", "s.Update"}, {"s.Pause"}, Sound::Paused},
        {"play while off waits", {{'D', true}, {'p', true}}, {}, {"s.Play", "s.Update"}, Sound::Playing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Switched on first, so each case starts from the same state.
        manager->SetEnabled(true);
        FakeSound* s = Make("s");
        Calls();
        for (const Step& step : c.steps) {
            switch (step.op) {
            // An immediate play calls Play and then Update on the sound.
            case 'p': manager->Play(s, step.now); break;
            case 'a': manager->Pause(s, step.now); break;
            case 's': manager->Stop(s, step.now); break;
            case 'D': manager->SetEnabled(false); break;
            }
        }
        EXPECT_EQ(Calls(), c.before);
        manager->SetEnabled(true);
        EXPECT_EQ(Calls(), c.after);
        EXPECT_EQ(s->state, c.state);
        // The switch empties the deferred list.
        EXPECT_EQ(manager->GetDeferredCount(), 0u);
        manager->SetEnabled(true); // nothing left to do
        EXPECT_EQ(Calls(), V{});
        manager->DestroySound(s);
        Calls();
    }
}

TEST_F(SoundManagerTest, SwitchingOffPausesPlayingSoundsAndOnResumesThem)
{
    FakeSound* a = Make("a");
    FakeSound* b = Make("b");
    FakeSound* c = Make("c");
    manager->Play(a, true);
    manager->Play(b, true);
    // b is paused and c was never played, so only a is playing.
    manager->Pause(b, true);
    Calls();
    manager->SetEnabled(false);
    // Only sounds that are playing get paused.
    EXPECT_EQ(Calls(), V{"a.Pause"});
    EXPECT_FALSE(manager->IsEnabled());
    // Switching off again does nothing.
    manager->SetEnabled(false);
    EXPECT_EQ(Calls(), V{});
    manager->SetEnabled(true);
    // Only the sounds the switch paused are resumed, through Play without Update; b stays paused.
    EXPECT_EQ(Calls(), V{"a.Play"});
    EXPECT_EQ(a->state, Sound::Playing);
    EXPECT_EQ(b->state, Sound::Paused);
    EXPECT_EQ(c->state, Sound::Stopped);
}

// Requests made while sound is off are what counts when it comes back on.
TEST_F(SoundManagerTest, RequestsWhileOffAreNotUndoneBySwitchingOn)
{
    struct Case {
        const char* name;
        char op;
        V after;
        u32 state;
    };
    const std::vector<Case> cases = {
        {"stopped while off stays stopped", 's', {"s.Stop"}, Sound::Stopped},
        {"paused while off stays paused", 'a', {"s.Pause"}, Sound::Paused},
        {"played while off starts once", 'p', {"s.Play", "s.Update"}, Sound::Playing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSound* s = Make("s");
        // Playing before the switch-off, so the switch pauses it.
        manager->Play(s, true);
        manager->SetEnabled(false);
        Calls();
        if (c.op == 's') {
            manager->Stop(s, true);
        } else if (c.op == 'a') {
            manager->Pause(s, true);
        } else {
            manager->Play(s, false);
        }
        // Requests made while switched off only take effect at the switch-on.
        EXPECT_EQ(Calls(), V{});
        manager->SetEnabled(true);
        // The request made while off replaces the switch's own resume, so a stopped or paused
        // sound is not restarted and a played one starts once.
        EXPECT_EQ(Calls(), c.after);
        EXPECT_EQ(s->state, c.state);
        // The next off/on cycle works as usual again.
        manager->SetEnabled(false);
        manager->SetEnabled(true);
        if (c.state == Sound::Playing) {
            // The pause-and-resume bookkeeping is back to normal on the next cycle.
            EXPECT_EQ(Calls(), (V{"s.Pause", "s.Play"}));
        } else {
            EXPECT_EQ(Calls(), V{});
        }
        manager->DestroySound(s);
        Calls();
    }
}

TEST_F(SoundManagerTest, DestroyedSoundLeavesNoDeferredRequest)
{
    FakeSound* a = Make("a");
    FakeSound* b = Make("b");
    manager->Play(a, false);
    manager->Play(b, false);
    // Destroying a removes its pending request and leaves only b's.
    manager->DestroySound(a);
    EXPECT_EQ(manager->GetDeferredCount(), 1u);
    Calls();
    manager->SetEnabled(true); // would reach the deleted sound otherwise
    EXPECT_EQ(Calls(), (V{"b.Play", "b.Update"}));

    manager->PauseAll();
    // b is on the list of sounds PauseAll paused; destroying it must remove it there too, so
    // ResumeAll calls nothing.
    manager->DestroySound(b);
    Calls();
    manager->ResumeAll();
    EXPECT_EQ(Calls(), V{});
}

TEST_F(SoundManagerTest, MakingRoomStopsOneOtherNonLoopingSound)
{
    FakeSound* looping = Make("loop");
    FakeSound* stopped = Make("stopped");
    FakeSound* oneShot = Make("shot");
    FakeSound* second = Make("second");
    FakeSound* wanted = Make("wanted");
    // Looping sounds are never stopped to make room.
    looping->SetLoop(true);
    manager->Play(looping, true);
    manager->Play(oneShot, true);
    manager->Play(second, true);
    (void)stopped;
    Calls();

    wanted->fail = 1; // no channel
    manager->Play(wanted, true);
    // The failed play stops one playing non-looping sound (here shot, not second), retries, then
    // updates.
    EXPECT_EQ(Calls(), (V{"wanted.Play", "shot.Stop", "wanted.Play", "wanted.Update"}));
    EXPECT_EQ(second->state, Sound::Playing);

    // A file that cannot be loaded: stopping others would not help.
    wanted->fail = 2;
    manager->Play(wanted, true);
    EXPECT_EQ(Calls(), (V{"wanted.Play", "wanted.Update"}));
    EXPECT_EQ(second->state, Sound::Playing);

    // Only looping or stopped sounds around: nothing is stopped.
    manager->Stop(second, true);
    Calls();
    wanted->fail = 1;
    manager->Play(wanted, true);
    EXPECT_EQ(Calls(), (V{"wanted.Play", "wanted.Update"}));
    EXPECT_EQ(looping->state, Sound::Playing);
}

TEST_F(SoundManagerTest, PauseAllAndResumeAll)
{
    FakeSound* a = Make("a");
    FakeSound* b = Make("b");
    manager->Play(a, true);
    manager->Play(b, true);
    manager->Pause(b, true);
    Calls();
    manager->PauseAll();
    EXPECT_EQ(Calls(), V{"a.Pause"});
    manager->ResumeAll();
    EXPECT_EQ(Calls(), V{"a.Play"});
    manager->ResumeAll();
    EXPECT_EQ(Calls(), V{});
}

TEST_F(SoundManagerTest, BufferPoolSharesNonStreamingModelsAndReusesSlots)
{
    SoundBufferManager* pool = manager->GetBufferManager();
    ASSERT_EQ(SoundSystem::Instance()->GetBufferManager(), pool);
    ASSERT_NE(pool->GetScratch(), nullptr);
    // A non-streamed name already in the pool is cloned from the first live buffer of that name.
    SoundBuffer* a = pool->Acquire("fx\\a.wav", false);
    SoundBuffer* a2 = pool->Acquire("fx\\a.wav", false);
    SoundBuffer* m = pool->Acquire("music\\m.wav", false);
    // Streamed buffers are always created fresh, never cloned.
    SoundBuffer* m2 = pool->Acquire("music\\m.wav", false);
    // Name matching is case-sensitive, so the upper-case A makes a new buffer.
    SoundBuffer* upper = pool->Acquire("fx\\A.wav", false);
    EXPECT_EQ(Calls(), (V{"Create buf1", "Clone buf1 as buf2", "Create buf3", "Create buf4", "Create buf5"}));
    EXPECT_NE(a, a2);
    EXPECT_NE(m, m2);
    EXPECT_EQ(pool->GetLiveCount(), 5u);

    // NotifyAll calls Update on every live buffer.
    pool->NotifyAll();
    EXPECT_EQ(Calls(), (V{"buf1.Update", "buf2.Update", "buf3.Update", "buf4.Update", "buf5.Update"}));
    pool->Release(a);
    // Releasing a buffer that is no longer held, or null, does nothing.
    pool->Release(a); // no longer held
    pool->Release(nullptr);
    EXPECT_EQ(Calls(), V{"buf1.Delete"});
    // The freed slot is reused; a2 is now the first of its name and serves as the model.
    SoundBuffer* a3 = pool->Acquire("fx\\a.wav", false);
    // With buf1 gone, buf2 is the model for the name.
    EXPECT_EQ(Calls(), V{"Clone buf2 as buf6"});
    pool->NotifyAll();
    EXPECT_EQ(Calls(), (V{"buf2.Update", "buf3.Update", "buf4.Update", "buf5.Update", "buf6.Update"}));
    (void)upper;
    (void)a3;

    // A sound created with use buffer takes one and gives it back when destroyed; the switch notifies it.
    Sound* s = manager->CreateSound("fx\\b.wav", true, false);
    EXPECT_NE(s->GetBuffer(), nullptr);
    EXPECT_EQ(Calls(), V{"Create buf7"});
    manager->DestroySound(s);
    // The sound is deleted before its buffer goes back to the pool.
    EXPECT_EQ(Calls(), (V{"fx\\b.wav.Delete", "buf7.Delete"}));
    manager.reset();
    // Destroying the manager unregisters its pool from the system.
    EXPECT_EQ(SoundSystem::Instance()->GetBufferManager(), nullptr);
    // The five live buffers, buf2 through buf6, are deleted with the pool.
    EXPECT_EQ(Calls().size(), 5u); // the pool deleted the buffers still live
}

u32 g_tick = 0;

// Returns milliseconds from g_tick and ignores its argument.
u32 FakeTick(bool)
{
    return g_tick;
}

// The base play clock: paused at 0 after creation, runs while playing, kept by pause, reset by stop.
TEST_F(SoundManagerTest, PlayClockFollowsPlayPauseAndStop)
{
    g_tick = 5000;
    // Timers read g_tick from here on; the default source is restored at the end.
    SetTickSource(FakeTick);
    if (TimerManager::Instance() == nullptr) {
        TimerManager::Instance(new TimerManager());
    }
    FakeSound* s = Make("s");
    auto advance = [](u32 ms) { g_tick += ms; };
    advance(100);
    // The clock stays at 0 until the first play, even though time passed.
    EXPECT_FLOAT_EQ(s->GetPlayTime(), 0.0f);
    manager->Play(s, true);
    advance(100);
    // 100 ms of play gives 0.1 s.
    EXPECT_NEAR(s->GetPlayTime(), 0.1f, 1e-5);
    manager->Pause(s, true);
    advance(100);
    // Time spent paused does not count.
    EXPECT_NEAR(s->GetPlayTime(), 0.1f, 1e-5);
    manager->Play(s, true);
    advance(50);
    // 0.1 + 0.05 = 0.15 s.
    EXPECT_NEAR(s->GetPlayTime(), 0.15f, 1e-5);
    s->SetStartTime(2.0f);
    advance(50);
    // SetStartTime moves the clock to 2.0 s, and 50 ms later it reads 2.05 s.
    EXPECT_NEAR(s->GetPlayTime(), 2.05f, 1e-5);
    manager->Stop(s, true);
    advance(100);
    // Stop resets the clock to 0, and it stays there while stopped.
    EXPECT_FLOAT_EQ(s->GetPlayTime(), 0.0f);
    manager->DestroySound(s);
    SetTickSource(nullptr);
}

TEST_F(SoundManagerTest, ListenerDefaults)
{
    SoundSystem* system = SoundSystem::Instance();
    system->SetListenerPosition(Vector3(1, 2, 3));
    system->SetListenerOrientation(Vector3(1, 0, 0), Vector3(0, 0, 1));
    EXPECT_EQ(system->GetListenerPosition().y, 2.0f);
    EXPECT_EQ(system->GetListenerFront().x, 1.0f);
    // Reset puts the listener at the origin, facing negative z with positive y up.
    system->ResetListener();
    EXPECT_EQ(system->GetListenerPosition().x, 0.0f);
    EXPECT_EQ(system->GetListenerFront().z, -1.0f);
    EXPECT_EQ(system->GetListenerUp().y, 1.0f);
}

} // namespace
