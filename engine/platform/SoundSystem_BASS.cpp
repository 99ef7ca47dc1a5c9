/*
 * Plays sounds through the BASS library. SoundSystem_BASS initialises the default output at
 * construction, frees it at destruction, and creates sounds and buffers. A Sound_BASS either loads
 * its whole file into a BASS sample or opens a BASS stream that reads the file through the
 * FileBinary callbacks below. Play loads the handle, takes a channel, applies loop and volume and
 * starts it; Stop stops the channel and frees the handle, so each start from stopped opens the
 * file again. SoundBuffer_BASS only keeps the base reader's format and duration, since its segment
 * hooks do nothing.
 */
#include "engine/platform/SoundSystem_BASS.h"

#include <memory>
#include <vector>

#include "compat/bass/bass.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"

namespace LumoraEngine {

namespace {

// The stream's callbacks; the user value is the stream's own FileBinary. They run on the mixer's thread
// and must not let an exception out.
void StreamClose(void* user)
{
    // The stream owns its FileBinary, which is deleted here when BASS closes the stream.
    delete static_cast<FileBinary*>(user);
}

std::uint64_t StreamLength(void* user)
{
    try {
        // Any exception is reported as length 0.
        return static_cast<FileBinary*>(user)->GetSize();
    } catch (...) {
        return 0;
    }
}

std::uint32_t StreamRead(void* buffer, std::uint32_t length, void* user)
{
    u32 read = 0;
    try {
        // Any exception is reported as 0 bytes read.
        static_cast<FileBinary*>(user)->Read(buffer, length, 1, &read);
    } catch (...) {
        return 0;
    }
    return read;
}

int StreamSeek(std::uint64_t offset, void* user)
{
    // The file layer takes an i32 offset, so an offset of 0x80000000 or more is refused.
    if (offset > 0x7FFFFFFFu) {
        return 0; // beyond what the file layer can address
    }
    try {
        return static_cast<FileBinary*>(user)->Seek(0, static_cast<i32>(offset)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

const BASS_FILEPROCS kStreamProcs = {StreamClose, StreamLength, StreamRead, StreamSeek};

// The sound's name reaches the file layer after a round trip through wide text.
std::string FilePath(const std::string& name)
{
    return WideToString(StringToWide(name));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// SoundSystem_BASS

SoundSystem_BASS::SoundSystem_BASS()
{
    LogText(L"\nInitialization of BASS Subsystem:");
    LogText(L"...Creating a BASS device...");
    // Device -1 is the default output, opened at 44100 Hz.
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
        // The output may be another system's that is still running (a second start in one process).
        Shutdown(false);
        throw Error();
    }
    ResetListener();
}

SoundSystem_BASS::~SoundSystem_BASS()
{
    Shutdown(true);
}

void SoundSystem_BASS::Shutdown(bool started)
{
    LogText(L"BASS Subsystem destroying:");
    if (started) {
        BASS_Free();
    }
}

void SoundSystem_BASS::Update() {}

Sound* SoundSystem_BASS::CreateSound(const std::string& name, bool memory, bool keep)
{
    // The memory flag becomes sample mode in Sound_BASS.
    return new Sound_BASS(name, m_bufferManager, memory, keep);
}

Sound* SoundSystem_BASS::CloneSound(const Sound* sound)
{
    if (sound == nullptr) {
        return nullptr;
    }
    // A BASS sound is copied whole. A sound of another type passes on only its name, keep flag,
    // loop, volume and parameter, and the copy always streams.
    if (const auto* source = dynamic_cast<const Sound_BASS*>(sound)) {
        return new Sound_BASS(*source);
    }
    auto* copy = new Sound_BASS(sound->GetName(), m_bufferManager, false, sound->GetKeep());
    copy->SetLoop(sound->IsLooping());
    copy->SetVolume(sound->GetVolume());
    copy->SetParameter(sound->GetParameter());
    return copy;
}

SoundBuffer* SoundSystem_BASS::CreateBuffer(const std::string& name, u8* scratch, bool memory)
{
    auto* buffer = new SoundBuffer_BASS(name, scratch, memory);
    // Load(nullptr) runs ChooseReader, so the buffer knows its format and duration at once.
    buffer->Load(nullptr);
    return buffer;
}

SoundBuffer* SoundSystem_BASS::CloneBuffer(const SoundBuffer* model, u8* scratch)
{
    const auto* source = dynamic_cast<const SoundBuffer_BASS*>(model);
    if (source == nullptr) {
        // A model of another type gives a fresh buffer built from its name and memory flag.
        return model != nullptr ? CreateBuffer(model->GetName(), scratch, model->IsMemory()) : nullptr;
    }
    auto* buffer = new SoundBuffer_BASS(*source, scratch);
    buffer->Load(model);
    return buffer;
}

u32 SoundSystem_BASS::OpenStream(const std::string& path)
{
    FileBinary* file = nullptr;
    try {
        // On success the FileBinary is handed to the stream, not freed here.
        file = OpenSoundFile(path, FileThreshold);
    } catch (const FileError&) {
        return 0;
    }
    // The stream owns the file from here: its close callback deletes it, also when creation fails.
    return BASS_StreamCreateFileUser(STREAMFILE_NOBUFFER, 0, &kStreamProcs, file);
}

u32 SoundSystem_BASS::LoadSample(const std::string& path)
{
    std::vector<u8> block;
    try {
        // The file is read whole into the block and closed when this scope ends, before
        // BASS_SampleLoad copies the block. The arguments load from memory, allow 16 simultaneous
        // playbacks and override the quietest one when all are busy.
        std::unique_ptr<FileBinary> file(OpenSoundFile(path, FileThreshold));
        u32 size = file->GetSize();
        block.resize(size);
        file->Read(block.data(), size, 1);
    } catch (const FileError& error) {
        if (MessageManager* log = MessageManager::Instance()) {
            log->LogError(error.GetMessage());
        }
        return 0;
    }
    // An empty file returns 0, the same as a failure.
    if (block.empty()) {
        return 0;
    }
    return BASS_SampleLoad(1, block.data(), 0, static_cast<std::uint32_t>(block.size()), 16, BASS_SAMPLE_OVER_VOL);
}

// ---------------------------------------------------------------------------------------------
// Sound_BASS

Sound_BASS::Sound_BASS(const std::string& name, SoundBufferManager* bufferManager, bool sample, bool keep)
    : Sound(name, bufferManager, false, sample, keep), m_sample(sample)
{
}

Sound_BASS::Sound_BASS(const Sound_BASS& other) : Sound(other), m_sample(other.m_sample) {}

Sound_BASS::~Sound_BASS()
{
    // Stop frees the handle, so destroying a sound releases its sample, or its stream and file.
    Stop();
}

bool Sound_BASS::LoadHandle()
{
    // A handle kept after an earlier failed start is reused.
    if (m_handle != 0) {
        return true;
    }
    std::string path = FilePath(m_name);
    // Both loaders return 0 on failure.
    m_handle = m_sample ? SoundSystem_BASS::LoadSample(path) : SoundSystem_BASS::OpenStream(path);
    return m_handle != 0;
}

void Sound_BASS::FreeHandle()
{
    if (m_handle == 0) {
        return;
    }
    if (m_sample) {
        BASS_SampleFree(m_handle);
    } else {
        BASS_StreamFree(m_handle); // closes the file
    }
    m_handle = 0;
}

void Sound_BASS::SetEnabled(bool enabled)
{
    Sound::SetEnabled(enabled);
    // A channel that has played out is stopped (and its file released) at the next check.
    if (m_handle != 0 && m_channel != 0 && m_state == Playing && BASS_ChannelIsActive(m_channel) == BASS_ACTIVE_STOPPED) {
        Stop();
    }
}

bool Sound_BASS::Play()
{
    Sound::Play();
    m_loadFailed = false;
    // Restart flag 0 resumes a paused channel where it stopped; if that fails, the code falls
    // through to a full restart.
    if (m_state == Paused && m_channel != 0 && BASS_ChannelPlay(m_channel, 0)) {
        m_state = Playing;
        return true;
    }
    if (m_state != Stopped) {
        Stop(); // a sound played again starts over from a freshly loaded file
    }
    if (!LoadHandle()) {
        m_state = Stopped;
        m_loadFailed = true;
        return false;
    }
    // A sample needs its own channel from BASS_SampleGetChannel, while a stream handle is itself
    // the channel.
    m_channel = m_sample ? BASS_SampleGetChannel(m_handle, 0) : m_handle;
    // Sending the stored values through the setters applies them to the new channel.
    SetLoop(m_loop);
    SetVolume(m_volume);
    SetParameter(m_parameter);
    // Restart flag 1 plays from the start.
    if (m_channel != 0 && BASS_ChannelPlay(m_channel, 1)) {
        m_state = Playing;
        return true;
    }
    m_state = Stopped; // the loaded handle stays for the next try
    return false;
}

void Sound_BASS::Pause()
{
    Sound::Pause();
    if (m_handle != 0 && m_channel != 0) {
        BASS_ChannelPause(m_channel);
    } else {
        LogText(L"Sound_BASS::Pause() channel wrong");
    }
    // The state becomes paused even without a channel; the next Play then cannot resume, so it
    // stops and starts over.
    m_state = Paused;
}

void Sound_BASS::Stop()
{
    Sound::Stop();
    if (m_handle != 0 && m_channel != 0) {
        BASS_ChannelStop(m_channel);
    }
    // The channel is cleared before FreeHandle, so no later call uses it.
    m_channel = 0;
    FreeHandle();
    m_state = Stopped;
}

void Sound_BASS::SetLoop(bool loop)
{
    Sound::SetLoop(loop);
    if (m_channel != 0) {
        // The mask limits the change to the loop flag.
        BASS_ChannelFlags(m_channel, loop ? BASS_SAMPLE_LOOP : 0, BASS_SAMPLE_LOOP);
    }
}

void Sound_BASS::SetVolume(f32 volume)
{
    Sound::SetVolume(volume);
    if (m_channel != 0) {
        BASS_ChannelSetAttribute(m_channel, BASS_ATTRIB_VOL, volume);
    }
}

void Sound_BASS::SetParameter(f32 parameter)
{
    // The parameter is only stored; it does not reach BASS.
    Sound::SetParameter(parameter);
}

u32 Sound_BASS::GetState()
{
    return m_state;
}

f32 Sound_BASS::GetCurrentTime()
{
    if (m_channel == 0) {
        LogText(L"Sound_BASS::GetCurrentTime() channel wrong");
        return 0.0f;
    }
    return static_cast<f32>(BASS_ChannelBytes2Seconds(m_channel, BASS_ChannelGetPosition(m_channel, BASS_POS_BYTE)));
}

f32 Sound_BASS::GetLength()
{
    if (m_channel != 0) {
        return static_cast<f32>(BASS_ChannelBytes2Seconds(m_channel, BASS_ChannelGetLength(m_channel, BASS_POS_BYTE)));
    }
    // Asked while stopped: a stream is opened for the question alone (also for a memory sound).
    u32 stream = SoundSystem_BASS::OpenStream(FilePath(m_name));
    if (stream == 0) {
        return 0.0f;
    }
    f32 length = static_cast<f32>(BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetLength(stream, BASS_POS_BYTE)));
    // Freeing the temporary stream also deletes its file through StreamClose.
    BASS_StreamFree(stream);
    return length;
}

void Sound_BASS::SetStartTime(f32 seconds)
{
    m_startTime = seconds;
}

f32 Sound_BASS::GetPlayTime()
{
    return GetCurrentTime();
}

void Sound_BASS::Update()
{
    if (m_channel == 0) {
        return;
    }
    // The start time is turned into bytes for this channel. For example, 2 s on a
    // 176400-byte-per-second channel gives 352800.
    std::uint64_t target = BASS_ChannelSeconds2Bytes(m_channel, m_startTime);
    std::uint64_t position = BASS_ChannelGetPosition(m_channel, BASS_POS_BYTE);
    if (position < target) {
        BASS_ChannelSetPosition(m_channel, target, BASS_POS_BYTE); // never backwards
    }
}

// ---------------------------------------------------------------------------------------------
// SoundBuffer_BASS

SoundBuffer_BASS::SoundBuffer_BASS(const std::string& name, u8* scratch, bool memory) : SoundBuffer(name, scratch, memory) {}

SoundBuffer_BASS::SoundBuffer_BASS(const SoundBuffer_BASS& model, u8* scratch) : SoundBuffer(model, scratch) {}

SoundBuffer_BASS::~SoundBuffer_BASS()
{
    // Runs this class's Release, which drops the reader and then frees the data.
    SoundBuffer_BASS::Release();
}

void SoundBuffer_BASS::Release()
{
    SoundBuffer::Release();
    FreeData();
}

void SoundBuffer_BASS::CreateData(const SoundBuffer*) {}

void SoundBuffer_BASS::FreeData() {}

// Returning false makes FillSegment report failure, so SetPlayState and Update queue no segment.
bool SoundBuffer_BASS::WriteSegment(u32, u32)
{
    return false;
}

void SoundBuffer_BASS::QueueSegment(u32) {}

void SoundBuffer_BASS::CollectPlayedSegments(std::vector<u32>*) {}

f32 SoundBuffer_BASS::GetPlayOffset()
{
    return 0.0f;
}

} // namespace LumoraEngine
