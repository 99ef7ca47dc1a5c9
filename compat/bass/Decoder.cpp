/*
 * Turns a byte source (a memory block or the user's file callbacks) into a decoder that yields
 * interleaved stereo floats. OpenDecoder reads the first 12 bytes to choose between the WAV and
 * the Ogg Vorbis decoder, which then owns the source. WavDecoder walks the RIFF chunks itself and
 * converts integer or float samples. VorbisDecoder hands the source to libvorbisfile through three
 * callbacks. Both pass each decoded frame of up to eight channels through a StereoDownmix built in
 * Open, so Read writes two floats per frame, and OpenDecoder returns a decoder only after its Open
 * has succeeded.
 */
#include "compat/bass/Decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "compat/bass/Downmix.h"

namespace bass_compat {

// ---------------------------------------------------------------------------------------------------------
// Sources

std::uint32_t MemorySource::Read(void* buffer, std::uint32_t count)
{
    // At or past the end this answers 0, which ReadAll and both decoders take as end of data.
    if (m_position >= m_size) {
        return 0;
    }
    // Clamps to the bytes left: with 100 bytes and the position at 90, a request for 32 copies 10.
    std::uint64_t n = std::min<std::uint64_t>(count, m_size - m_position);
    std::memcpy(buffer, m_data + m_position, static_cast<std::size_t>(n));
    m_position += n;
    return static_cast<std::uint32_t>(n);
}

bool MemorySource::Seek(std::uint64_t offset)
{
    // Seeking exactly to m_size is allowed and leaves the source at its end; a seek beyond it is
    // refused and the position stays.
    if (offset > m_size) {
        return false;
    }
    m_position = offset;
    return true;
}

UserSource::~UserSource()
{
    // close is optional; when it is set it runs here, and it can run only once because copies are
    // deleted.
    if (m_procs.close != nullptr) {
        m_procs.close(m_user);
    }
}

std::uint32_t UserSource::Read(void* buffer, std::uint32_t count)
{
    // With no read callback, or a zero count, nothing is read, so the caller sees end of data.
    if (m_procs.read == nullptr || count == 0) {
        return 0;
    }
    std::uint32_t n = m_procs.read(buffer, count, m_user);
    if (n == 0xFFFFFFFFu) {
        return 0; // the callback's error answer
    }
    // A callback that claims more bytes than were asked is clamped, so m_position and the callers
    // never run past the buffer.
    n = std::min(n, count);
    m_position += n;
    return n;
}

bool UserSource::Seek(std::uint64_t offset)
{
    // With no seek callback every seek fails, which stops the WAV chunk walk and Vorbis seeking;
    // m_position moves only when the callback reports success.
    if (m_procs.seek == nullptr || !m_procs.seek(offset, m_user)) {
        return false;
    }
    m_position = offset;
    return true;
}

std::uint64_t UserSource::Length()
{
    // With no length callback the length is 0, so WavDecoder::Open finds no chunk (at + 8 <= 0
    // fails) and VorbisSeek measures SEEK_END from 0.
    return m_procs.length != nullptr ? m_procs.length(m_user) : 0;
}

namespace {

std::uint32_t ReadU32(const std::uint8_t* p)
{
    // Little-endian, as RIFF stores its numbers: the bytes 01 02 03 04 give 0x04030201.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Reads exactly count bytes or fails.
bool ReadAll(ByteSource& source, void* buffer, std::uint32_t count)
{
    // Loops because a source may return fewer bytes than asked; a 0 means end or error and fails
    // the whole read, leaving whatever was already copied in buffer.
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        std::uint32_t n = source.Read(p, count);
        if (n == 0) {
            return false;
        }
        p += n;
        count -= n;
    }
    return true;
}

float Finite(float v)
{
    // NaN and infinite float samples become silence, so they cannot spread through the mix sums.
    return std::isfinite(v) ? v : 0.0f;
}

// ---------------------------------------------------------------------------------------------------------
// WAV: RIFF/WAVE with integer PCM (8, 16, 24, 32 bits) or IEEE float (32, 64 bits), also in the extensible form.

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
// Equal to StereoDownmix::kMaxChannels, so the frame buffer in Read holds every channel the mix
// reads.
constexpr std::uint32_t kMaxChannels = 8;
constexpr std::uint32_t kMaxRate = 384000;
// Bounds the chunk walk, so a file made of many tiny chunks cannot keep Open looping.
constexpr int kMaxChunks = 4096;

// Decodes the data chunk of a RIFF/WAVE file straight from the source, locating each frame by its
// byte offset from the block size.
class WavDecoder : public Decoder {
public:
    explicit WavDecoder(std::unique_ptr<ByteSource> source) : m_source(std::move(source)) {}

    // Walks the chunks from byte 12 until both fmt and data are found, checks the format, and
    // leaves the source at the first data byte; the source's length bounds the walk.
    bool Open()
    {
        std::uint64_t length = m_source->Length();
        std::uint8_t header[12];
        if (!m_source->Seek(0) || !ReadAll(*m_source, header, 12)) {
            return false;
        }
        if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) {
            return false;
        }
        bool haveFormat = false;
        bool haveData = false;
        std::uint64_t dataOffset = 0;
        std::uint64_t dataSize = 0;
        std::uint16_t tag = 0;
        std::uint32_t channels = 0;
        std::uint32_t rate = 0;
        std::uint32_t bits = 0;
        std::uint32_t mask = 0;
        std::uint64_t at = 12;
        for (int i = 0; i < kMaxChunks && !(haveFormat && haveData) && at + 8 <= length; ++i) {
            std::uint8_t chunk[8];
            if (!m_source->Seek(at) || !ReadAll(*m_source, chunk, 8)) {
                break;
            }
            // The size is widened to 64 bits, so body + size cannot wrap even for the largest
            // 32-bit size.
            std::uint64_t size = ReadU32(chunk + 4);
            std::uint64_t body = at + 8;
            // Only the first fmt and the first data chunk count; later ones are skipped like
            // unknown chunks.
            if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
                if (size < 16) {
                    return false;
                }
                // Zeroed so that fields past a short fmt body read as 0; at most 40 bytes are
                // read, which covers the extensible form, and the rest of the chunk is passed over
                // by the seek to the next chunk.
                std::uint8_t fmt[40] = {};
                std::uint32_t want = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, sizeof fmt));
                if (!ReadAll(*m_source, fmt, want)) {
                    return false;
                }
                tag = ReadU16(fmt);
                channels = ReadU16(fmt + 2);
                rate = ReadU32(fmt + 4);
                // Offset 14 holds the bits per sample; the byte rate and block align at offsets 8
                // and 12 are not read, and the block size is recomputed from channels and bits.
                bits = ReadU16(fmt + 14);
                if (tag == kTagExtensible) {
                    // The extensible fields need the full 40-byte body; a shorter one is refused.
                    if (want < 40) {
                        return false;
                    }
                    // The channel mask at offset 20 places the channels for the downmix.
                    mask = ReadU32(fmt + 20);
                    tag = ReadU16(fmt + 24); // the sub-format's leading code
                }
                haveFormat = true;
            } else if (std::memcmp(chunk, "data", 4) == 0 && !haveData) {
                dataOffset = body;
                // A data size larger than the file is cut down: a size of 1000 at body 44 in a
                // 500-byte file gives 456 bytes.
                dataSize = std::min<std::uint64_t>(size, length > body ? length - body : 0);
                haveData = true;
            }
            at = body + size + (size & 1); // chunks are padded to even sizes
        }
        if (!haveFormat || !haveData || channels == 0 || channels > kMaxChannels || rate == 0 || rate > kMaxRate) {
            return false;
        }
        // Only integer PCM of 8, 16, 24 or 32 bits and float of 32 or 64 bits pass, which Convert
        // relies on, since its default branch reads 64-bit float.
        bool ok = (tag == kTagPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                  (tag == kTagFloat && (bits == 32 || bits == 64));
        if (!ok) {
            return false;
        }
        m_float = tag == kTagFloat;
        m_bits = bits;
        m_channels = channels;
        m_rate = rate;
        m_mix = StereoDownmix::ForWav(channels, mask);
        // Bytes per frame: 2 channels of 24 bits give 6.
        m_blockAlign = channels * (bits / 8);
        m_dataOffset = dataOffset;
        // A partial frame at the end of the data is dropped: 1003 bytes with 6-byte frames give
        // 167 frames.
        m_frames = dataSize / m_blockAlign;
        m_frame = 0;
        // Leaves the source at the first data byte, so the first Read needs no seek.
        return m_source->Seek(m_dataOffset);
    }

    // Reads at most kChunkBytes at a time into m_bytes, converts each whole frame's channels to
    // floats, and mixes them into two output floats.
    std::uint32_t Read(float* out, std::uint32_t frames) override
    {
        std::uint32_t done = 0;
        float frame[kMaxChannels];
        while (done < frames && m_frame < m_frames) {
            // Each batch is bounded by the request, the frames left and the scratch buffer: 16384
            // bytes with 6-byte frames hold 2730 frames.
            std::uint64_t want = std::min<std::uint64_t>({frames - done, m_frames - m_frame, kChunkBytes / m_blockAlign});
            std::uint64_t at = m_dataOffset + m_frame * m_blockAlign;
            // The byte position comes from m_frame, so after a batch whose last frame arrived only
            // in part, the next call seeks back to that frame's start.
            if (m_source->Tell() != at && !m_source->Seek(at)) {
                break;
            }
            std::uint32_t bytes = static_cast<std::uint32_t>(want * m_blockAlign);
            std::uint32_t got = 0;
            while (got < bytes) {
                std::uint32_t n = m_source->Read(m_bytes + got, bytes - got);
                if (n == 0) {
                    break;
                }
                got += n;
            }
            // Bytes of a trailing partial frame are not converted, and m_frame advances by whole
            // frames only.
            std::uint32_t whole = got / m_blockAlign;
            for (std::uint32_t f = 0; f < whole; ++f) {
                const std::uint8_t* p = m_bytes + std::size_t(f) * m_blockAlign;
                for (std::uint32_t c = 0; c < m_channels; ++c) {
                    // Each sample starts at its channel index times the bytes per sample within
                    // the frame.
                    frame[c] = Convert(p + c * (m_bits / 8));
                }
                m_mix.Mix(frame, out + 2 * std::size_t(done + f));
            }
            done += whole;
            m_frame += whole;
            if (whole < want) {
                break; // the file ends early
            }
        }
        return done;
    }

    // Seeking to m_frames, the end, is allowed; Read then returns 0.
    bool Seek(std::uint64_t frame) override
    {
        if (frame > m_frames || !m_source->Seek(m_dataOffset + frame * m_blockAlign)) {
            return false;
        }
        m_frame = frame;
        return true;
    }

private:
    static constexpr std::uint32_t kChunkBytes = 16384;

    // Scales each integer width to [-1, 1): 8-bit samples are unsigned around 128, while the wider
    // ones are signed.
    float Convert(const std::uint8_t* p) const
    {
        switch (m_bits) {
        case 8:
            return (int(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<std::int16_t>(ReadU16(p)) / 32768.0f;
        case 24: {
            // The three bytes fill the top of a 32-bit word and the shift right carries the sign
            // down: the bytes 00 00 80 give -8388608, that is -1.0.
            std::int32_t v = static_cast<std::int32_t>(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 |
                                                       std::uint32_t(p[2]) << 24) >> 8;
            return v / 8388608.0f;
        }
        case 32:
            if (m_float) {
                float f;
                std::uint32_t u = ReadU32(p);
                std::memcpy(&f, &u, 4);
                return Finite(f);
            }
            // The division is done in double before the result is narrowed to float.
            return static_cast<float>(static_cast<std::int32_t>(ReadU32(p)) / 2147483648.0);
        default: { // 64-bit float
            // Built from two little-endian halves, then copied bit for bit into a double.
            std::uint64_t u = ReadU32(p) | std::uint64_t(ReadU32(p + 4)) << 32;
            double d;
            std::memcpy(&d, &u, 8);
            return Finite(static_cast<float>(d));
        }
        }
    }

    std::unique_ptr<ByteSource> m_source;
    StereoDownmix m_mix;
    bool m_float = false;
    std::uint32_t m_bits = 0;
    // Nonzero from construction, as Read and Seek divide and multiply by it.
    std::uint32_t m_blockAlign = 1;
    std::uint64_t m_dataOffset = 0;
    std::uint64_t m_frame = 0;
    // Scratch space for one batch of raw bytes, held inside every WavDecoder.
    std::uint8_t m_bytes[kChunkBytes];
};

// ---------------------------------------------------------------------------------------------------------
// Ogg Vorbis through libvorbisfile over the byte source.

std::size_t VorbisRead(void* ptr, std::size_t size, std::size_t nmemb, void* ds)
{
    // The read callback for libvorbisfile. It reads at most 1 MiB per call and answers whole
    // elements, so with size 1 it returns a byte count; an answer of 0 tells the library the file
    // has ended.
    auto* source = static_cast<ByteSource*>(ds);
    std::uint64_t bytes = std::uint64_t(size) * nmemb;
    if (size == 0 || bytes == 0) {
        return 0;
    }
    std::uint32_t count = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 1u << 20));
    return source->Read(ptr, count) / size;
}

int VorbisSeek(void* ds, ogg_int64_t offset, int whence)
{
    // The seek callback. It resolves whence against Tell or Length and answers 0 on success, or -1
    // when the target is negative or the source refuses it.
    auto* source = static_cast<ByteSource*>(ds);
    std::int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<std::int64_t>(source->Tell());
    } else if (whence == SEEK_END) {
        base = static_cast<std::int64_t>(source->Length());
    }
    std::int64_t target = base + offset;
    if (target < 0 || !source->Seek(static_cast<std::uint64_t>(target))) {
        return -1;
    }
    return 0;
}

long VorbisTell(void* ds)
{
    return static_cast<long>(static_cast<ByteSource*>(ds)->Tell());
}

// Wraps an OggVorbis_File opened on the source; m_open records whether ov_clear is owed.
class VorbisDecoder : public Decoder {
public:
    explicit VorbisDecoder(std::unique_ptr<ByteSource> source) : m_source(std::move(source)) {}

    ~VorbisDecoder() override
    {
        if (m_open) {
            ov_clear(&m_file);
        }
    }

    bool Open()
    {
        if (!m_source->Seek(0)) {
            return false;
        }
        // The close callback is null because the source belongs to m_source and is destroyed with
        // the decoder, not by the library.
        ov_callbacks callbacks{VorbisRead, VorbisSeek, nullptr, VorbisTell};
        if (ov_open_callbacks(m_source.get(), &m_file, nullptr, 0, callbacks) != 0) {
            return false;
        }
        // Set as soon as the open succeeds, so the destructor clears the file even when the checks
        // below refuse it.
        m_open = true;
        vorbis_info* info = ov_info(&m_file, -1);
        // The total length across every chained link; a negative value is an error code and is
        // refused.
        ogg_int64_t total = ov_pcm_total(&m_file, -1);
        if (info == nullptr || info->channels < 1 || info->rate < 1 || info->rate > long(kMaxRate) || total < 0) {
            return false;
        }
        m_channels = static_cast<std::uint32_t>(info->channels);
        m_rate = static_cast<std::uint32_t>(info->rate);
        m_frames = static_cast<std::uint64_t>(total);
        // The mix follows the first link's channel count, and Read stops at any link whose count
        // differs.
        m_mix = StereoDownmix::ForVorbis(m_channels);
        return true;
    }

    std::uint32_t Read(float* out, std::uint32_t frames) override
    {
        std::uint32_t done = 0;
        // Holes (gaps in the stream) are skipped up to 63 times per call; the 64th ends the read.
        int holes = 0;
        float frame[StereoDownmix::kMaxChannels];
        // Channels beyond eight are not copied, and the mix reads only its first m_count entries.
        const std::uint32_t used = std::min(m_channels, StereoDownmix::kMaxChannels);
        while (done < frames) {
            float** pcm = nullptr;
            int link = 0;
            // At most 4096 frames per call; pcm points at per-channel arrays owned by the library,
            // which the next call replaces.
            long n = ov_read_float(&m_file, &pcm, static_cast<int>(std::min<std::uint32_t>(frames - done, 4096)), &link);
            if (n == OV_HOLE && ++holes < 64) {
                continue;
            }
            // 0 is the end of the stream and other negative values are errors; either ends the
            // read with the frames gathered so far.
            if (n <= 0) {
                break;
            }
            vorbis_info* info = ov_info(&m_file, link);
            if (info == nullptr || std::uint32_t(info->channels) != m_channels) {
                break; // a chained link of another layout ends the sound
            }
            for (long i = 0; i < n; ++i) {
                for (std::uint32_t c = 0; c < used; ++c) {
                    frame[c] = Finite(pcm[c][i]);
                }
                m_mix.Mix(frame, out + 2 * std::size_t(done + i));
            }
            done += static_cast<std::uint32_t>(n);
        }
        return done;
    }

    bool Seek(std::uint64_t frame) override
    {
        return ov_pcm_seek(&m_file, static_cast<ogg_int64_t>(frame)) == 0;
    }

private:
    std::unique_ptr<ByteSource> m_source;
    StereoDownmix m_mix;
    OggVorbis_File m_file{};
    bool m_open = false;
};

} // namespace

// Chooses a decoder by the first four bytes, and that decoder's Open seeks back to 0 itself. Files
// shorter than 12 bytes are refused. When Open fails, the decoder and the source it owns are
// destroyed at return, which runs a user source's close.
std::unique_ptr<Decoder> OpenDecoder(std::unique_ptr<ByteSource> source)
{
    std::uint8_t magic[12] = {};
    if (!source || !source->Seek(0) || !ReadAll(*source, magic, 12)) {
        return nullptr;
    }
    if (std::memcmp(magic, "RIFF", 4) == 0) {
        auto wav = std::make_unique<WavDecoder>(std::move(source));
        if (wav->Open()) {
            return wav;
        }
    } else if (std::memcmp(magic, "OggS", 4) == 0) {
        auto ogg = std::make_unique<VorbisDecoder>(std::move(source));
        if (ogg->Open()) {
            return ogg;
        }
    }
    return nullptr;
}

} // namespace bass_compat
