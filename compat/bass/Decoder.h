#pragma once

// Byte sources and the decoders of the sound stand-in. Decoders deliver interleaved stereo floats at the
// file's own rate, multichannel layouts mixed down as compat/bass/Downmix.h says.

#include <cstdint>
#include <memory>

#include "compat/bass/bass.h"

namespace bass_compat {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to count bytes at the current position; answers the number read.
    virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
    virtual bool Seek(std::uint64_t offset) = 0;
    virtual std::uint64_t Length() = 0;
    std::uint64_t Tell() const { return m_position; }

protected:
    std::uint64_t m_position = 0;
};

// A block the caller keeps alive while the source is used.
class MemorySource : public ByteSource {
public:
    MemorySource(const void* data, std::uint64_t size) : m_data(static_cast<const std::uint8_t*>(data)), m_size(size) {}
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    bool Seek(std::uint64_t offset) override;
    std::uint64_t Length() override { return m_size; }

private:
    const std::uint8_t* m_data;
    std::uint64_t m_size;
};

// The user's file callbacks; close runs exactly once, when the source is destroyed.
class UserSource : public ByteSource {
public:
    UserSource(const BASS_FILEPROCS& procs, void* user) : m_procs(procs), m_user(user) {}
    ~UserSource() override;
    UserSource(const UserSource&) = delete;
    UserSource& operator=(const UserSource&) = delete;
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    bool Seek(std::uint64_t offset) override;
    std::uint64_t Length() override;

private:
    BASS_FILEPROCS m_procs;
    void* m_user;
};

class Decoder {
public:
    virtual ~Decoder() = default;
    std::uint32_t Rate() const { return m_rate; }
    std::uint32_t Channels() const { return m_channels; }
    std::uint64_t Frames() const { return m_frames; }
    // Decodes up to frames frames into out (2 floats each) from the current frame; answers the count.
    virtual std::uint32_t Read(float* out, std::uint32_t frames) = 0;
    virtual bool Seek(std::uint64_t frame) = 0;

protected:
    std::uint32_t m_rate = 0;
    std::uint32_t m_channels = 0;
    std::uint64_t m_frames = 0;
};

// Recognises WAV and Ogg Vorbis by content; null (and the source destroyed) for anything else.
std::unique_ptr<Decoder> OpenDecoder(std::unique_ptr<ByteSource> source);

} // namespace bass_compat
