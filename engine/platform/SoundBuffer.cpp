/*
 * Reads the PCM bytes of a sound file through a reader and hands them to a back end in fixed-size
 * segments. On first load, ChooseReader picks a WAV reader for names ending in "wav". Otherwise,
 * or when the WAV reader throws FileError, it picks the EMP reader, which yields eight bytes of
 * silence. ChooseReader then copies the reader's format, derives bytes per second and duration,
 * and marks data larger than StreamThreshold as streamed. Playback goes through SetPlayState,
 * which rewinds and fills every segment when starting from stopped, and through Update, which
 * refills the segments the back end reports as played. FillSegment reads into the scratch buffer
 * before handing it to WriteSegment.
 */
#include "engine/platform/SoundBuffer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileSystem.h"
#include "engine/platform/Sound.h"

namespace LumoraEngine {

namespace {

} // namespace

// ---------------------------------------------------------------------------------------------
// Readers

SoundFileReader::SoundFileReader(const std::string& name) : m_name(name), m_path(name) {}

SoundFileReader::~SoundFileReader() = default;

void SoundFileReader::Open()
{
    // Open only rewinds to the start of the data; the WAV reader opens its file in its
    // constructor, not here.
    Rewind();
}

void SoundFileReader::Close() {}

bool SoundFileReader::Seek(f32)
{
    // Neither reader in this file overrides Seek, so ApplyStartTime gets false from them and
    // clears its pending start time.
    return false;
}

f32 SoundFileReader::GetDuration()
{
    return 0.0f;
}

void SoundFileReader::OpenFile()
{
    // Replaces any file already held; a file that cannot be opened raises FileError, which leaves
    // the WAV constructor before its try block.
    m_file.reset(OpenSoundFile(m_path, SoundFileReaderWAV::FileThreshold));
}

void SoundFileReader::CloseFile()
{
    m_file.reset();
}

SoundFileReaderWAV::SoundFileReaderWAV(const std::string& name) : SoundFileReader(name)
{
    OpenFile();
    try {
        char id[4];
        char form[4];
        m_file->Read(id, 4, 1);
        // The RIFF size is only checked against zero; the chunk walk uses the real file size.
        u32 riffSize = m_file->ReadUInt32();
        m_file->Read(form, 4, 1);
        if (std::memcmp(id, "RIFF", 4) != 0 || riffSize == 0 || std::memcmp(form, "WAVE", 4) != 0) {
            Fail("no RIFF header");
        }
        u32 size = 0;
        // The format chunk must hold at least 16 bytes, the six fields read next: 2+2+4+4+2+2.
        if (!FindChunk("fmt ", 16, size)) {
            Fail("no format chunk");
        }
        u16 tag = m_file->ReadUInt16();
        u16 channels = m_file->ReadUInt16();
        u32 rate = m_file->ReadUInt32();
        m_file->ReadUInt32(); // byte rate
        m_file->ReadUInt16(); // block alignment
        u16 bits = m_file->ReadUInt16();
        // Zero channels or a zero rate would give a sound of no bytes per second.
        if (tag != 1 || channels == 0 || channels > 2 || rate == 0 || (bits != 8 && bits != 16)) {
            Fail("no format chunk");
        }
        m_channels = channels;
        m_sampleRate = rate;
        m_bitsPerSample = bits;
        // FindChunk restarts at byte 12, so the data chunk is found whether it lies before or
        // after "fmt ".
        if (!FindChunk("data", 0, size)) {
            Fail("no data chunk");
        }
        // FindChunk leaves the file just past the chunk's 8-byte header, so this is where the
        // samples start; Rewind seeks back here.
        m_dataOffset = m_file->GetPosition();
        // A data chunk that claims more than the file holds is cut to what is there.
        m_dataSize = std::min(size, m_file->GetSize() - m_dataOffset);
        m_remaining = m_dataSize;
    } catch (const FileError&) {
        CloseFile();
        throw;
    }
}

void SoundFileReaderWAV::Fail(const char* what)
{
    CloseFile();
    // The file is closed before throwing, so a failed constructor leaves no open file behind.
    throw FileError(L"Failed to load '" + CStringToWide(m_path.c_str()) + L"' sound file - " + CStringToWide(what));
}

bool SoundFileReaderWAV::FindChunk(const char* id, u32 minSize, u32& size)
{
    const u64 fileSize = m_file->GetSize();
    // Byte 12 is just past the RIFF id, size and form read by the constructor.
    if (!m_file->Seek(0, 12)) {
        return false;
    }
    for (;;) {
        u64 at = m_file->GetPosition();
        // Each chunk header needs 8 bytes, the id and the size; a file too short for one ends the
        // search.
        if (at + 8 > fileSize) {
            return false;
        }
        char chunk[4];
        m_file->Read(chunk, 4, 1);
        size = m_file->ReadUInt32();
        if (std::memcmp(chunk, id, 4) == 0 && size >= minSize) {
            return true;
        }
        // Chunks are padded to even sizes. Every step moves forward, so the walk ends.
        u64 next = at + 8 + u64(size) + (size & 1u);
        // For example, a 17-byte chunk at 12 gives next = 12 + 8 + 17 + 1 = 38.
        if (next > fileSize || !m_file->Seek(0, static_cast<i32>(next))) {
            return false;
        }
    }
}

void SoundFileReaderWAV::Rewind()
{
    // The remaining count is reset even with no file, so the next Read reports end at once.
    m_remaining = m_dataSize;
    if (m_file != nullptr) {
        m_file->Seek(0, static_cast<i32>(m_dataOffset));
    }
}

void SoundFileReaderWAV::Read(u8* buffer, u32 count, u32& read, bool& end)
{
    read = 0;
    // A zero count reports end whatever data is left.
    if (count == 0) {
        end = true;
        return;
    }
    // For example, with 100 bytes left and count 256, n = 100, remaining drops to 0 and end is
    // true.
    u32 n = std::min(count, m_remaining);
    m_remaining -= n;
    if (m_file != nullptr) {
        m_file->Read(buffer, n, 1, &read);
    }
    // A short read, or no file at all, ends the data, so later reads deliver nothing.
    if (read < n) {
        m_remaining = 0;
    }
    end = m_remaining == 0;
}

SoundFileReaderEMP::SoundFileReaderEMP(const std::string& name) : SoundFileReader(name)
{
    // One-channel 8-bit data at 22050 Hz, eight bytes long.
    m_dataSize = 8;
    m_channels = 1;
    m_bitsPerSample = 8;
    m_sampleRate = 22050;
    m_dataOffset = 0;
}

void SoundFileReaderEMP::Rewind()
{
    // This reader uses m_dataOffset as its read position, not as a file offset.
    m_dataOffset = 0;
}

void SoundFileReaderEMP::Read(u8* buffer, u32 count, u32& read, bool& end)
{
    read = 0;
    if (count == 0) {
        end = true;
        return;
    }
    // The inner min keeps the subtraction from wrapping. For example, at position 6 a count of 4
    // gives n = 2 and end is true.
    u32 n = std::min(count, m_dataSize - std::min(m_dataOffset, m_dataSize));
    // 0x80 is the midpoint of unsigned 8-bit samples, the silent level.
    std::memset(buffer, 0x80, n);
    m_dataOffset += n;
    read = n;
    end = m_dataOffset >= m_dataSize;
}

// ---------------------------------------------------------------------------------------------
// Buffer

SoundBuffer::SoundBuffer(const std::string& name, u8* scratch, bool memory)
    : m_name(name), m_scratch(scratch), m_memory(memory)
{
}

// The reader and the format fields are not copied; Load builds them again through ChooseReader.
SoundBuffer::SoundBuffer(const SoundBuffer& model, u8* scratch)
    : m_name(model.m_name), m_scratch(scratch), m_memory(model.m_memory), m_position(model.m_position),
      m_duration(model.m_duration)
{
}

SoundBuffer::~SoundBuffer() = default;

void SoundBuffer::Release()
{
    m_reader.reset();
}

void SoundBuffer::ChooseReader()
{
    // A reader once chosen is kept, so loading again does not reopen the file.
    if (m_reader) {
        return;
    }
    try {
        // strcmp makes the test case-sensitive: only lower-case "wav" selects the WAV reader.
        const char* extension = FindExtension(m_name.c_str());
        // An empty name gets silence without logging an error.
        if (m_name.empty()) {
            m_reader = std::make_unique<SoundFileReaderEMP>(m_name);
        } else if (extension != nullptr && std::strcmp(extension, "wav") == 0) {
            m_reader = std::make_unique<SoundFileReaderWAV>(m_name);
        } else {
            LogErrorText(L"Failed to load '" + CStringToWide(m_name.c_str()) + L"' sound file - unknown type");
            m_reader = std::make_unique<SoundFileReaderEMP>(m_name);
        }
    } catch (const FileError& error) {
        LogErrorText(error.GetMessage());
        m_reader = std::make_unique<SoundFileReaderEMP>(m_name);
    }
    m_dataSize = m_reader->GetDataSize();
    m_sampleRate = m_reader->GetSampleRate();
    m_bitsPerSample = m_reader->GetBitsPerSample();
    m_channels = m_reader->GetChannels();
    // Data above 0x240000 bytes, 48 segments of 0xC000, is streamed.
    m_streamed = m_dataSize > StreamThreshold;
    // Computed in unsigned 32-bit integers, as the stored format is.
    u32 bytesPerSecond = m_channels * m_bitsPerSample * m_sampleRate / 8u;
    m_bytesPerSecond = static_cast<f32>(bytesPerSecond);
    // For example, stereo 16-bit at 44100 Hz gives 2*16*44100/8 = 176400 bytes per second, so
    // 352800 bytes last 2.0 s. A zero rate leaves the duration at 0.
    m_duration = bytesPerSecond != 0 ? static_cast<f32>(m_dataSize) / m_bytesPerSecond : 0.0f;
}

void SoundBuffer::Load(const SoundBuffer* model)
{
    ChooseReader();
    if (m_streamed && m_memory) {
        m_memory = false; // a large file is never held whole
    }
    CreateData(model);
    // Only a streamed buffer loaded without a model is reset here to stopped and not looping.
    if (model == nullptr && m_streamed) {
        m_loop = false;
        m_playState = PlayStopped;
    }
}

bool SoundBuffer::FillSegment(u32 index, u32 count)
{
    // Callers treat false as "do not queue this segment".
    if (count == 0 || m_scratch == nullptr || m_reader == nullptr) {
        return false;
    }
    // The clamp keeps the read inside the scratch buffer.
    count = std::min(count, SoundBufferManager::ScratchSize);
    u32 got = 0;
    bool end = false;
    m_reader->Read(m_scratch, count, got, end);
    u32 total = got;
    // A looping stream rewinds and keeps reading until the segment is full, so the loop point
    // falls inside a segment. For example, with 0x1000 bytes left and a count of 0xC000, the last
    // 0x1000 bytes are followed by the first 0xB000.
    if (m_streamed && m_loop && total < count) {
        while (total < count) {
            m_reader->Rewind();
            m_reader->Read(m_scratch + total, count - total, got, end);
            // A reader that yields nothing after rewinding ends the loop, so empty data cannot
            // spin forever.
            if (got == 0) {
                break;
            }
            total += got;
        }
    }
    if (total < count) {
        // The tail is padded with silence: 128 for unsigned 8-bit samples, 0 for 16-bit samples.
        std::memset(m_scratch + total, m_bitsPerSample == 8 ? 128 : 0, count - total);
    }
    if (!WriteSegment(index, count)) {
        return false;
    }
    if (!m_streamed) {
        return total == count;
    }
    // For example, a non-looping stream whose last segment got 0x400 bytes returns true with the
    // rest padded; the next call gets 0 bytes with end set and returns false.
    return m_loop || total > 0 || !end;
}

bool SoundBuffer::QueueAllSegments()
{
    // Segments filled before a failure stay queued.
    for (u32 i = 0; i < SegmentCount; ++i) {
        if (!FillSegment(i, SegmentSize)) {
            return false;
        }
        QueueSegment(i);
    }
    return true;
}

void SoundBuffer::SetPlayState(u32 state)
{
    if (state == m_playState) {
        return;
    }
    u32 previous = m_playState;
    m_playState = state;
    if (state == PlayStopped) {
        m_position = 0.0f;
        // Passes null, so no played indices are gathered.
        CollectPlayedSegments(nullptr);
    } else if (state == PlayPlaying && previous == PlayStopped) {
        m_position = 0.0f;
        if (m_reader) {
            m_reader->Rewind();
        }
        for (u32 i = 0; i < SegmentCount; ++i) {
            // A segment that fails is skipped and the loop goes on, unlike QueueAllSegments.
            if (FillSegment(i, SegmentSize)) {
                QueueSegment(i);
            }
        }
    }
}

void SoundBuffer::Update()
{
    // Only a streamed buffer that is playing refills segments.
    if (m_streamed && m_playState == PlayPlaying) {
        std::vector<u32> played;
        CollectPlayedSegments(&played);
        for (u32 index : played) {
            if (FillSegment(index, SegmentSize)) {
                QueueSegment(index);
            }
        }
        if (m_bytesPerSecond > 0.0f) {
            // Each played segment adds SegmentSize / bytesPerSecond; for example, 49152 bytes at
            // 176400 bytes per second add about 0.279 s.
            m_position += static_cast<f32>(played.size()) * SegmentSize / m_bytesPerSecond;
        }
    }
    m_playOffset = GetPlayOffset();
}

bool SoundBuffer::ApplyStartTime()
{
    // The negated test also treats NaN as no start time.
    if (!(m_startTime > 0.0001f)) {
        return true;
    }
    m_position = m_startTime;
    if (m_reader) {
        m_reader->Rewind();
    }
    // A reader that cannot seek clears the pending start time and reports false.
    if (m_reader == nullptr || !m_reader->Seek(m_startTime)) {
        m_startTime = 0.0f;
        return false;
    }
    if (!QueueAllSegments()) {
        m_startTime = 0.0f;
        return false;
    }
    // The start time applies once: every path that gets past the first test clears it.
    m_startTime = 0.0f;
    return true;
}

} // namespace LumoraEngine
