// The sound stand-in's output, handles and mixer. One lock guards every table; the SDL audio thread takes it
// for each block it mixes, so the stream callbacks run on that thread, under the lock (they must not call
// back into these functions).

#include "compat/bass/bass.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "compat/bass/Decoder.h"

using bass_compat::ByteSource;
using bass_compat::Decoder;

namespace {

constexpr std::uint64_t kEnd = ~std::uint64_t(0);
constexpr std::uint64_t kBadPosition = ~std::uint64_t(0);
// Frames a stream decodes per read. The block holds them as interleaved stereo floats, so 2048
// frames take 4096 floats.
constexpr std::uint32_t kStreamBlock = 2048;
// Decoded samples are held whole; this bounds what one load may allocate (stereo floats).
constexpr std::uint64_t kMaxSampleFrames = std::uint64_t(16) << 20;

// A sample decoded whole into interleaved stereo floats. channels keeps the source's channel count
// and is used only for byte positions. playbacks lists the channel handles made by
// BASS_SampleGetChannel, and their number is held at or below max.
struct SampleData {
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    std::uint64_t frames = 0;
    std::vector<float> pcm; // stereo
    // BASS_SampleLoad sets this to a value from 1 to 65535, and BASS_SampleGetChannel never lets
    // playbacks grow past it.
    std::uint32_t max = 1;
    std::uint32_t flags = 0;
    std::vector<std::uint32_t> playbacks; // channel handles taken from this sample
};

enum class State { Stopped, Playing, Paused };

// One voice. A stream has decoder set and sample null; a sample playback has sample set and
// decoder null. Fetch chooses between them by testing sample, and BASS_StreamFree accepts only
// channels that have a decoder.
struct Channel {
    std::uint32_t handle = 0;
    std::unique_ptr<Decoder> decoder; // streams
    // Points into the samples table. It stays valid because BASS_SampleFree erases every playback
    // of a sample in the same locked step that frees it.
    const SampleData* sample = nullptr; // sample channels
    std::uint32_t sampleHandle = 0;
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    std::uint64_t length = 0; // frames
    // Only BASS_SAMPLE_LOOP is kept here. Every creator masks the flags down to it, and
    // BASS_ChannelFlags can change only that bit.
    std::uint32_t flags = 0;
    float volume = 1.0f;
    State state = State::Stopped;

    // Play position: pos is the frame being output; next follows it (after the loop, at the start).
    std::uint64_t pos = 0;
    // True when cur and next hold the frame at pos and its successor. Seeks, restarts and the end
    // of a sound clear it, so the mixer fetches both again.
    bool primed = false;
    // Position between cur (0.0) and next (1.0) for linear interpolation. It grows by source rate
    // / output rate for each output frame.
    double phase = 0.0;
    float cur[2] = {0, 0};
    float next[2] = {0, 0};
    // Frame number whose samples are in next, or kEnd when there is none. next is then silence, so
    // the last frame fades to zero over one step.
    std::uint64_t nextIndex = kEnd;

    // Decoded block of a stream.
    std::vector<float> block;
    // blockStart and blockFrames give the frames held in block. decodePos is where the decoder
    // reads next, so a read there needs no seek.
    std::uint64_t blockStart = 0;
    std::uint64_t blockFrames = 0;
    std::uint64_t decodePos = 0;

    bool Looping() const { return (flags & BASS_SAMPLE_LOOP) != 0; }
    // Two bytes per source channel per frame. Stereo gives 4 bytes, mono gives 2.
    std::uint64_t BytesPerFrame() const { return std::uint64_t(channels) * 2; }
};

// Process-wide state, and lock guards every field. Channels and samples draw handles from one
// shared numbering through NewHandle.
struct Global {
    std::mutex lock;
    bool initialised = false;
    // Set by BASS_CompatSetOffline. When it is true, BASS_Init opens no SDL device and sound comes
    // only from BASS_CompatRender.
    bool offline = false;
    SDL_AudioDeviceID device = 0;
    std::uint32_t rate = 44100;
    std::uint32_t nextHandle = 1;
    std::map<std::uint32_t, std::unique_ptr<Channel>> channels;
    std::map<std::uint32_t, std::unique_ptr<SampleData>> samples;
};

Global& G()
{
    // The function-local static is built on first use and is shared by the SDL thread and all
    // callers.
    static Global global;
    return global;
}

// The caller must hold the lock. Handle 0 is skipped because callers read it as failure. Values
// still live in either table are skipped too, so once nextHandle wraps around, no live handle is
// handed out twice.
std::uint32_t NewHandle(Global& g)
{
    for (;;) {
        std::uint32_t h = g.nextHandle++;
        if (h != 0 && g.channels.count(h) == 0 && g.samples.count(h) == 0) {
            return h;
        }
    }
}

Channel* FindChannel(Global& g, std::uint32_t handle)
{
    // The returned pointer is usable only while the lock is held and the entry is not erased.
    auto it = g.channels.find(handle);
    return it == g.channels.end() ? nullptr : it->second.get();
}

// --- Reading frames ---------------------------------------------------------------------------------------

bool Fetch(Channel& c, std::uint64_t index, float* out)
{
    // Writes frame index as two floats and returns false at or past length. A stream decodes only
    // when index lies outside the held block, and it seeks first unless index equals decodePos.
    // For example, with frames 0..2047 held, index 2048 equals decodePos, so the next 2048 frames
    // are read without a seek.
    if (index >= c.length) {
        return false;
    }
    if (c.sample != nullptr) {
        out[0] = c.sample->pcm[2 * index];
        out[1] = c.sample->pcm[2 * index + 1];
        return true;
    }
    if (index < c.blockStart || index >= c.blockStart + c.blockFrames) {
        if (index != c.decodePos) {
            if (!c.decoder->Seek(index)) {
                c.length = index; // unreachable data ends the stream here
                return false;
            }
            c.decodePos = index;
        }
        // Sizes the buffer for a full read each time before Read writes into it.
        c.block.resize(std::size_t(kStreamBlock) * 2);
        std::uint32_t n = c.decoder->Read(c.block.data(), kStreamBlock);
        // The block is recorded before n is tested. A failed read then leaves an empty block, and
        // a later Fetch decodes again instead of using stale frames.
        c.blockStart = index;
        c.blockFrames = n;
        c.decodePos = index + n;
        if (n == 0) {
            c.length = index; // the data ends before its stated length
            return false;
        }
    }
    const float* f = &c.block[2 * (index - c.blockStart)];
    out[0] = f[0];
    out[1] = f[1];
    return true;
}

std::uint64_t Successor(const Channel& c, std::uint64_t index)
{
    // Suppose length is 100 and index is 99. A looping sound returns 0; one that does not loop
    // returns kEnd. An empty sound returns kEnd even when it loops.
    if (index + 1 < c.length) {
        return index + 1;
    }
    return c.Looping() && c.length > 0 ? 0 : kEnd;
}

void FetchNext(Channel& c)
{
    // A failure, whether the end or a decode error that shortens length, leaves next silent with
    // nextIndex set to kEnd.
    c.nextIndex = Successor(c, c.pos);
    if (c.nextIndex == kEnd || !Fetch(c, c.nextIndex, c.next)) {
        c.nextIndex = kEnd;
        c.next[0] = c.next[1] = 0.0f;
    }
}

bool Prime(Channel& c)
{
    // Interpolation restarts at phase 0 on pos. This fails when pos cannot be fetched, for example
    // pos == length after a stream ended, and MixChannel turns that failure into a stop.
    c.phase = 0.0;
    if (!Fetch(c, c.pos, c.cur)) {
        return false;
    }
    FetchNext(c);
    c.primed = true;
    return true;
}

// Moves to the following frame; false at the end of a sound that does not loop.
bool Advance(Channel& c)
{
    // The second attempt covers a Fetch that failed and shortened length. Successor is then worked
    // out again from the new length. A looping stream wraps to 0, and one that does not loop ends.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::uint64_t s = Successor(c, c.pos);
        if (s == kEnd) {
            return false;
        }
        bool ok = false;
        // next already holds frame s unless the loop flag or length changed after FetchNext ran.
        if (s == c.nextIndex) {
            c.cur[0] = c.next[0];
            c.cur[1] = c.next[1];
            ok = true;
        } else {
            ok = Fetch(c, s, c.cur); // the loop flag changed, or the stream turned out shorter
        }
        if (ok) {
            c.pos = s;
            FetchNext(c);
            return true;
        }
    }
    return false;
}

void EndChannel(Channel& c)
{
    c.state = State::Stopped;
    // Setting pos to length makes GetPosition report the end, and makes BASS_ChannelPlay without
    // restart rewind to 0.
    c.pos = c.length;
    c.primed = false;
}

void MixChannel(Global& g, Channel& c, float* out, std::uint32_t frames)
{
    // Resampling step. For a 22050 Hz sound on a 44100 Hz output, step is 0.5, so each source
    // frame spans two output frames, at phases 0 and 0.5. For a 48000 Hz sound, step is about
    // 1.088, so now and then two source frames pass in one output frame.
    double step = double(c.rate) / double(g.rate);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Priming happens here, frame by frame. A seek or restart made between mixed blocks
        // therefore takes effect at the next output frame.
        if (!c.primed && !Prime(c)) {
            EndChannel(c);
            return;
        }
        float p = static_cast<float>(c.phase);
        out[2 * i] += c.volume * (c.cur[0] + (c.next[0] - c.cur[0]) * p);
        out[2 * i + 1] += c.volume * (c.cur[1] + (c.next[1] - c.cur[1]) * p);
        c.phase += step;
        while (c.phase >= 1.0) {
            c.phase -= 1.0;
            if (!Advance(c)) {
                EndChannel(c);
                return;
            }
        }
    }
}

void MixLocked(Global& g, float* out, std::uint32_t frames)
{
    // Playing channels are summed into a zeroed buffer, and then each value is clamped to [-1, 1]
    // so overlapping voices stay within full scale. The caller must hold the lock. A channel that
    // ends inside the block becomes Stopped and contributes only its frames up to that point.
    std::fill(out, out + std::size_t(frames) * 2, 0.0f);
    for (auto& entry : g.channels) {
        Channel& c = *entry.second;
        if (c.state == State::Playing) {
            MixChannel(g, c, out, frames);
        }
    }
    for (std::size_t i = 0; i < std::size_t(frames) * 2; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

void SDLCALL AudioCallback(void*, Uint8* stream, int len)
{
    Global& g = G();
    // len counts bytes of stereo float32, the format BASS_Init requests. For example, 8192 bytes
    // give 1024 frames.
    std::uint32_t frames = static_cast<std::uint32_t>(len) / (2 * sizeof(float));
    auto* out = reinterpret_cast<float*>(stream);
    std::lock_guard<std::mutex> hold(g.lock);
    // Once BASS_Free clears initialised, the callback outputs silence until the device is closed.
    if (g.initialised) {
        MixLocked(g, out, frames);
    } else {
        std::memset(stream, 0, static_cast<std::size_t>(len));
    }
}

void ResetPlayback(Channel& c, std::uint64_t frame)
{
    // Play state is untouched. The next mixed frame fetches cur and next again at this frame.
    c.pos = frame;
    c.primed = false;
    c.phase = 0.0;
}

// Takes the channels and samples out of the tables; they are destroyed by the caller after unlocking.
void TakeAll(Global& g, std::vector<std::unique_ptr<Channel>>& channels, std::vector<std::unique_ptr<SampleData>>& samples)
{
    // The caller must hold the lock. Destroying the entries later, outside it, keeps decoder
    // teardown from blocking the mixer.
    for (auto& e : g.channels) {
        channels.push_back(std::move(e.second));
    }
    for (auto& e : g.samples) {
        samples.push_back(std::move(e.second));
    }
    g.channels.clear();
    g.samples.clear();
}

} // namespace

// --- Output -------------------------------------------------------------------------------------------------

int BASS_Init(int device, std::uint32_t freq, std::uint32_t, void*, const void*)
{
    Global& g = G();
    {
        // Rejected before any SDL work: a second init, a device other than -1 or 1, or a rate of 0
        // or above 384000. The lock is never held across SDL calls, because the device callback
        // takes the same lock.
        std::lock_guard<std::mutex> hold(g.lock);
        if (g.initialised || (device != -1 && device != 1) || freq == 0 || freq > 384000) {
            return 0;
        }
    }
    SDL_AudioDeviceID id = 0;
    bool offline = false;
    {
        std::lock_guard<std::mutex> hold(g.lock);
        offline = g.offline;
    }
    if (!offline) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return 0;
        }
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = static_cast<int>(freq);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        // Requested buffer size. The callback works out its frame count from len, so it does not
        // depend on this value.
        want.samples = 1024;
        want.callback = AudioCallback;
        // With allowed changes set to 0, SDL converts to the requested spec, so freq is the rate
        // the callback mixes at.
        id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return 0;
        }
    }
    {
        std::lock_guard<std::mutex> hold(g.lock);
        // initialised is set before the device is unpaused, so the first callback mixes instead of
        // writing silence.
        g.initialised = true;
        g.device = id;
        g.rate = freq;
    }
    if (id != 0) {
        SDL_PauseAudioDevice(id, 0);
    }
    return 1;
}

int BASS_Free()
{
    Global& g = G();
    SDL_AudioDeviceID id = 0;
    {
        std::lock_guard<std::mutex> hold(g.lock);
        if (!g.initialised) {
            return 0;
        }
        // Clearing this first makes the callback output silence, and makes stream and sample
        // creation fail at their final check.
        g.initialised = false;
        id = g.device;
        g.device = 0;
    }
    // Only an opened device quits the audio subsystem, which pairs with the SDL_InitSubSystem call
    // in BASS_Init.
    if (id != 0) {
        SDL_CloseAudioDevice(id); // waits for the mixer's thread
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::vector<std::unique_ptr<Channel>> channels;
    std::vector<std::unique_ptr<SampleData>> samples;
    {
        std::lock_guard<std::mutex> hold(g.lock);
        TakeAll(g, channels, samples);
    }
    return 1; // the streams' files close here, outside the lock
}

void BASS_CompatSetOffline(int offline)
{
    Global& g = G();
    std::lock_guard<std::mutex> hold(g.lock);
    // Takes effect at the next BASS_Init and does not close a device that is already open.
    g.offline = offline != 0;
}

int BASS_CompatRender(float* out, std::uint32_t frames)
{
    Global& g = G();
    // Mixes frames stereo frames (2 × frames floats) into out on the caller's thread. It advances
    // the same channels the device callback would.
    std::lock_guard<std::mutex> hold(g.lock);
    if (!g.initialised || out == nullptr) {
        return 0;
    }
    MixLocked(g, out, frames);
    return 1;
}

// --- Streams --------------------------------------------------------------------------------------------------

HSTREAM BASS_StreamCreateFileUser(std::uint32_t system, std::uint32_t flags, const BASS_FILEPROCS* procs, void* user)
{
    if (procs == nullptr) {
        return 0;
    }
    // From here on the source owns the user's file: every failure below closes it once.
    auto source = std::make_unique<bass_compat::UserSource>(*procs, user);
    Global& g = G();
    {
        std::lock_guard<std::mutex> hold(g.lock);
        if (!g.initialised || system != STREAMFILE_NOBUFFER || procs->read == nullptr || procs->seek == nullptr ||
            procs->length == nullptr) {
            return 0;
        }
    }
    // The decoder is opened without the lock, because opening it reads the user's file.
    std::unique_ptr<Decoder> decoder = bass_compat::OpenDecoder(std::move(source));
    if (!decoder) {
        return 0;
    }
    auto c = std::make_unique<Channel>();
    c->rate = decoder->Rate();
    c->channels = decoder->Channels();
    // This is the decoder's stated frame count. Fetch lowers it if the data ends earlier.
    c->length = decoder->Frames();
    c->flags = flags & BASS_SAMPLE_LOOP;
    c->decodePos = 0;
    c->decoder = std::move(decoder);
    // BASS_Free may have run while the decoder was opening. hold is declared after c, so on return
    // the lock is released before c and its decoder are destroyed.
    std::lock_guard<std::mutex> hold(g.lock);
    if (!g.initialised) {
        return 0;
    }
    c->handle = NewHandle(g);
    HSTREAM h = c->handle;
    g.channels[h] = std::move(c);
    return h;
}

int BASS_StreamFree(HSTREAM handle)
{
    Global& g = G();
    std::unique_ptr<Channel> gone;
    {
        std::lock_guard<std::mutex> hold(g.lock);
        auto it = g.channels.find(handle);
        // Only channels with a decoder are streams, so sample playbacks are refused here.
        if (it == g.channels.end() || !it->second->decoder) {
            return 0;
        }
        gone = std::move(it->second);
        g.channels.erase(it);
    }
    return 1; // the file closes here, outside the lock
}

// --- Samples --------------------------------------------------------------------------------------------------

HSAMPLE BASS_SampleLoad(int mem, const void* file, std::uint64_t offset, std::uint32_t length, std::uint32_t max,
                        std::uint32_t flags)
{
    Global& g = G();
    {
        std::lock_guard<std::mutex> hold(g.lock);
        if (!g.initialised) {
            return 0;
        }
    }
    // Only memory loads are accepted, with a length above 0 and max from 1 to 65535.
    if (!mem || file == nullptr || length == 0 || max == 0 || max > 65535) {
        return 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(file) + offset;
    auto decoder = bass_compat::OpenDecoder(std::make_unique<bass_compat::MemorySource>(bytes, length));
    if (!decoder || decoder->Frames() > kMaxSampleFrames) {
        return 0;
    }
    // Decode it whole: the caller's block is not needed afterwards. The stated length may lie, so the
    // buffer grows with what actually decodes.
    auto s = std::make_unique<SampleData>();
    s->rate = decoder->Rate();
    s->channels = decoder->Channels();
    std::uint64_t done = 0;
    std::vector<float> block(std::size_t(65536) * 2);
    while (done < decoder->Frames()) {
        // For example, 100000 stated frames are read as 65536 frames and then 34464.
        std::uint32_t want = static_cast<std::uint32_t>(std::min<std::uint64_t>(decoder->Frames() - done, 65536));
        std::uint32_t n = decoder->Read(block.data(), want);
        // A short read ends the sample, and frames becomes the count that actually decoded.
        if (n == 0) {
            break;
        }
        s->pcm.insert(s->pcm.end(), block.begin(), block.begin() + std::ptrdiff_t(n) * 2);
        done += n;
    }
    s->frames = done;
    s->pcm.shrink_to_fit();
    s->max = max;
    s->flags = flags;
    // As in stream creation, s is declared before hold, so a late failure frees the decoded data
    // after the lock is released.
    std::lock_guard<std::mutex> hold(g.lock);
    if (!g.initialised) {
        return 0;
    }
    HSAMPLE h = NewHandle(g);
    g.samples[h] = std::move(s);
    return h;
}

int BASS_SampleFree(HSAMPLE handle)
{
    Global& g = G();
    std::lock_guard<std::mutex> hold(g.lock);
    auto it = g.samples.find(handle);
    if (it == g.samples.end()) {
        return 0;
    }
    // The playbacks are erased before the sample, so no channel outlives the SampleData its sample
    // pointer refers to.
    for (std::uint32_t ch : it->second->playbacks) {
        g.channels.erase(ch);
    }
    g.samples.erase(it);
    return 1;
}

HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, int onlynew)
{
    Global& g = G();
    std::lock_guard<std::mutex> hold(g.lock);
    auto it = g.samples.find(handle);
    if (it == g.samples.end()) {
        return 0;
    }
    SampleData& s = *it->second;
    // A Stopped playback is reused only when onlynew is 0. With BASS_SAMPLE_OVER_VOL, the playback
    // with the lowest volume is taken whether it is playing or not, and on a tie the first one
    // found wins.
    if (s.playbacks.size() >= s.max) {
        // All playbacks taken: reuse one that is not playing, else (when allowed) override the quietest.
        Channel* reuse = nullptr;
        if (!onlynew) {
            for (std::uint32_t ch : s.playbacks) {
                Channel* c = FindChannel(g, ch);
                if (c != nullptr && c->state == State::Stopped) {
                    reuse = c;
                    break;
                }
            }
        }
        if (reuse == nullptr && (s.flags & BASS_SAMPLE_OVER_VOL) != 0) {
            for (std::uint32_t ch : s.playbacks) {
                Channel* c = FindChannel(g, ch);
                if (c != nullptr && (reuse == nullptr || c->volume < reuse->volume)) {
                    reuse = c;
                }
            }
        }
        if (reuse == nullptr) {
            return 0;
        }
        // The reused channel gets a new handle; the old one is no longer valid.
        std::uint32_t old = reuse->handle;
        // The Channel is moved out before its entry is erased, so the object keeps its sample,
        // rate and length while it is stored under the new handle.
        std::unique_ptr<Channel> c = std::move(g.channels[old]);
        g.channels.erase(old);
        s.playbacks.erase(std::find(s.playbacks.begin(), s.playbacks.end(), old));
        c->handle = NewHandle(g);
        c->state = State::Stopped;
        c->volume = 1.0f;
        c->flags = s.flags & BASS_SAMPLE_LOOP;
        ResetPlayback(*c, 0);
        std::uint32_t h = c->handle;
        g.channels[h] = std::move(c);
        s.playbacks.push_back(h);
        return h;
    }
    auto c = std::make_unique<Channel>();
    c->handle = NewHandle(g);
    c->sample = &s;
    c->sampleHandle = handle;
    c->rate = s.rate;
    c->channels = s.channels;
    c->length = s.frames;
    c->flags = s.flags & BASS_SAMPLE_LOOP;
    std::uint32_t h = c->handle;
    g.channels[h] = std::move(c);
    s.playbacks.push_back(h);
    return h;
}

// --- Channels -------------------------------------------------------------------------------------------------

int BASS_ChannelPlay(std::uint32_t handle, int restart)
{
    Global& g = G();
    std::lock_guard<std::mutex> hold(g.lock);
    Channel* c = FindChannel(g, handle);
    if (c == nullptr) {
        return 0;
    }
    // A channel that ended, with pos at length, starts again from 0. A paused or stopped channel
    // resumes at pos and keeps its interpolation state.
    if (restart || c->pos >= c->length) {
        ResetPlayback(*c, 0);
    }
    c->state = State::Playing;
    return 1;
}

int BASS_ChannelPause(std::uint32_t handle)
{
    Global& g = G();
    std::lock_guard<std::mutex> hold(g.lock);
    Channel* c = FindChannel(g, handle);
    // Pausing keeps pos, phase, cur and next, so playback resumes without a new fetch.
    if (c == nullptr || c->state != State::Playing) {
        return 0;
    }
    c->state = State::Paused;
    return 1;
}

int BASS_ChannelStop(std::uint32_t handle)
{
    Global& g = G();
    std::lock_guard<std::mutex> hold(g.lock);
    Channel* c = FindChannel(g, handle);
    if (c == nullptr) {
        return 0;
    }
    // pos is kept, so BASS_ChannelPlay without restart continues from here.
    c->state = State::Stopped;
    return 1;
}

std::uint32_t BASS_ChannelIsActive(std::uint32_t handle)
{
    Global& g = G();
    std::lock_guard<std::mutex> hold(g.lock);
    Channel* c = FindChannel(g, handle);
    if (c == nullptr) {
        // An unknown handle reports the same value as a channel that has ended.
        return BASS_ACTIVE_STOPPED;
    }
    switch (c->state) {
    case State::Playing:
        return BASS_ACTIVE_PLAYING;
    case State::Paused:
        return BASS_ACTIVE_PAUSED;
    default:
        return BASS_ACTIVE_STOPPED;
    }
}

std::uint32_t BASS_ChannelFlags(std::uint32_t handle, std::uint32_t flags, std::uint32_t mask)
{
    Global& g = G();
    std::lock_guard<std::mutex> hold(g.lock);
    Channel* c = FindChannel(g, handle);
    if (c == nullptr) {
        // Unknown handles return all bits set. A loop change made during play is picked up by
        // Advance, which fetches again when next no longer matches.
        return 0xFFFFFFFFu;
    }
    mask &= BASS_SAMPLE_LOOP; // the only flag that may change while a channel exists
    c->flags = (c->flags & ~mask) | (flags & mask);
    return c->flags;
}

int BASS_ChannelSetAttribute(std::uint32_t handle, std::uint32_t attrib, float value)
{
    Global& g = G();
    std::lock_guard<std::mutex> hold(g.lock);
    Channel* c = FindChannel(g, handle);
    // value == value is false only for NaN. Other values are clamped to the range 0 to 1.
    if (c == nullptr || attrib != BASS_ATTRIB_VOL || !(value == value)) {
        return 0;
    }
    c->volume = std::clamp(value, 0.0f, 1.0f);
    return 1;
}

std::uint64_t BASS_ChannelGetPosition(std::uint32_t handle, std::uint32_t mode)
{
    Global& g = G();
    std::lock_guard<std::mutex> hold(g.lock);
    Channel* c = FindChannel(g, handle);
    if (c == nullptr || mode != BASS_POS_BYTE) {
        return kBadPosition;
    }
    // For example, a stereo channel at frame 1000 reports 4000 bytes.
    return std::min(c->pos, c->length) * c->BytesPerFrame();
}

int BASS_ChannelSetPosition(std::uint32_t handle, std::uint64_t pos, std::uint32_t mode)
{
    Global& g = G();
    std::lock_guard<std::mutex> hold(g.lock);
    Channel* c = FindChannel(g, handle);
    if (c == nullptr || mode != BASS_POS_BYTE) {
        return 0;
    }
    // Bytes are truncated to whole frames, so in stereo byte 4003 gives frame 1000. Frames at or
    // past the end are refused.
    std::uint64_t frame = pos / c->BytesPerFrame();
    if (frame >= c->length) {
        return 0;
    }
    ResetPlayback(*c, frame);
    return 1;
}

std::uint64_t BASS_ChannelGetLength(std::uint32_t handle, std::uint32_t mode)
{
    Global& g = G();
    std::lock_guard<std::mutex> hold(g.lock);
    Channel* c = FindChannel(g, handle);
    if (c == nullptr || mode != BASS_POS_BYTE) {
        return kBadPosition;
    }
    return c->length * c->BytesPerFrame();
}

double BASS_ChannelBytes2Seconds(std::uint32_t handle, std::uint64_t pos)
{
    Global& g = G();
    std::lock_guard<std::mutex> hold(g.lock);
    Channel* c = FindChannel(g, handle);
    if (c == nullptr) {
        return -1.0;
    }
    // Bytes are truncated to whole frames first. For example, at 44100 Hz stereo, 176400 bytes
    // give 44100 frames, which is 1.0 s.
    return double(pos / c->BytesPerFrame()) / double(c->rate);
}

std::uint64_t BASS_ChannelSeconds2Bytes(std::uint32_t handle, double pos)
{
    Global& g = G();
    std::lock_guard<std::mutex> hold(g.lock);
    Channel* c = FindChannel(g, handle);
    if (c == nullptr) {
        return kBadPosition;
    }
    // Zero, negative values and NaN all give 0.
    if (!(pos > 0.0)) {
        return 0;
    }
    double frames = pos * c->rate + 1e-6; // seconds from Bytes2Seconds come back to the same frame
    // For example, 1.0 s at 44100 Hz stereo gives 44100.000001 frames, which truncates to 44100
    // and gives 176400 bytes. Frame counts of 9e15 or more return kBadPosition instead of being
    // converted.
    if (frames >= 9.0e15) {
        return kBadPosition;
    }
    return static_cast<std::uint64_t>(frames) * c->BytesPerFrame();
}
