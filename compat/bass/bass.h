#pragma once

// Our own stand-in for the sound library the engine plays through: an output over SDL2 audio, a software
// mixer, streams read through user file callbacks, samples from memory, PCM WAV and Ogg Vorbis decoding.
// Only what the engine calls is declared, with the library's names, constants and meanings.

#include <cstdint>

typedef std::uint32_t HSTREAM;
typedef std::uint32_t HSAMPLE;
typedef std::uint32_t HCHANNEL;

// Flags and modes.
constexpr std::uint32_t BASS_SAMPLE_LOOP = 4;
constexpr std::uint32_t BASS_SAMPLE_OVER_VOL = 0x10000;
constexpr std::uint32_t BASS_ATTRIB_VOL = 2;
constexpr std::uint32_t BASS_POS_BYTE = 0;
constexpr std::uint32_t STREAMFILE_NOBUFFER = 0;

// Answers of BASS_ChannelIsActive.
constexpr std::uint32_t BASS_ACTIVE_STOPPED = 0;
constexpr std::uint32_t BASS_ACTIVE_PLAYING = 1;
constexpr std::uint32_t BASS_ACTIVE_PAUSED = 3;

// User file callbacks of a stream. They are called from the mixer's thread between the stream's creation and
// its BASS_StreamFree; close is called exactly once per BASS_StreamCreateFileUser, also when creation fails.
typedef void FILECLOSEPROC(void* user);
typedef std::uint64_t FILELENPROC(void* user);
typedef std::uint32_t FILEREADPROC(void* buffer, std::uint32_t length, void* user);
typedef int FILESEEKPROC(std::uint64_t offset, void* user);

struct BASS_FILEPROCS {
    FILECLOSEPROC* close;
    FILELENPROC* length;
    FILEREADPROC* read;
    FILESEEKPROC* seek;
};

// Output. device -1 is the default output; freq the mixing rate. FALSE (0) when no output can be opened.
int BASS_Init(int device, std::uint32_t freq, std::uint32_t flags, void* win, const void* clsid);
// Stops the output and frees every stream, sample and channel (closing the streams' files).
int BASS_Free();

// Streams: WAV (PCM 8/16/24/32-bit, float) or Ogg Vorbis, recognised by content. 0 when refused.
HSTREAM BASS_StreamCreateFileUser(std::uint32_t system, std::uint32_t flags, const BASS_FILEPROCS* procs, void* user);
int BASS_StreamFree(HSTREAM handle);

// Samples: decoded from memory at load (the caller's block is not kept). mem must be TRUE.
HSAMPLE BASS_SampleLoad(int mem, const void* file, std::uint64_t offset, std::uint32_t length, std::uint32_t max,
                        std::uint32_t flags);
int BASS_SampleFree(HSAMPLE handle);
HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, int onlynew);

// Channels (a stream handle is its own channel).
int BASS_ChannelPlay(std::uint32_t handle, int restart);
int BASS_ChannelPause(std::uint32_t handle);
int BASS_ChannelStop(std::uint32_t handle);
std::uint32_t BASS_ChannelIsActive(std::uint32_t handle);
// Returns the new flags, or 0xFFFFFFFF for an unknown handle.
std::uint32_t BASS_ChannelFlags(std::uint32_t handle, std::uint32_t flags, std::uint32_t mask);
int BASS_ChannelSetAttribute(std::uint32_t handle, std::uint32_t attrib, float value);

// Byte positions count 16-bit samples of the channel's own rate and channel count (frames x channels x 2).
// Failures answer 0xFFFFFFFFFFFFFFFF (and a negative number of seconds).
std::uint64_t BASS_ChannelGetPosition(std::uint32_t handle, std::uint32_t mode);
int BASS_ChannelSetPosition(std::uint32_t handle, std::uint64_t pos, std::uint32_t mode);
std::uint64_t BASS_ChannelGetLength(std::uint32_t handle, std::uint32_t mode);
double BASS_ChannelBytes2Seconds(std::uint32_t handle, std::uint64_t pos);
std::uint64_t BASS_ChannelSeconds2Bytes(std::uint32_t handle, double pos);

// Stand-in extras for tests. With offline mode set before BASS_Init, no device is opened and nothing mixes
// until BASS_CompatRender, which mixes frames of interleaved stereo floats at the init rate on the caller's
// thread (it also works beside a real output, taking the mixer from it).
void BASS_CompatSetOffline(int offline);
int BASS_CompatRender(float* out, std::uint32_t frames);
