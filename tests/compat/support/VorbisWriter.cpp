/*
 * Round-trips audio through Ogg Vorbis in memory for tests. EncodeVorbis feeds libvorbisenc its
 * three header packets, then blocks of at most 1024 frames, then an end-of-stream mark, and
 * appends every finished Ogg page to a byte vector. DecodeVorbis gives such a vector to
 * libvorbisfile through read, seek and tell callbacks that move a MemoryReader cursor, and turns
 * the planar output back into interleaved floats. Neither function touches the file system.
 */
#include "compat/support/VorbisWriter.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

#include <vorbis/vorbisenc.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

// libvorbisenc 1.3.7 keeps one block of its 5.1 set-up after vorbis_info_clear; that leak is the
// library's, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads this text at start-up, one rule per line, and skips any leak whose stack
    // holds the named function.
    return "leak:vorbis_encode_setup_init\n";
}

namespace test_support {

std::vector<std::uint8_t> EncodeVorbis(const std::vector<float>& interleaved, int channels, int rate, float quality,
                                       int serial)
{
    std::vector<std::uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Channels are checked before the encoder is asked, so the later division by channels never
    // sees zero; vi was initialised, so it is cleared on this path too.
    if (channels < 1 || vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_page og;
    ogg_packet op;
    // og's header and body point into the stream's own buffers and stay valid only until the next
    // pageout or flush on os, so each page is copied out at once.
    auto putPage = [&] {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet h1, h2, h3;
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_stream_packetin(&os, &h3);
    // Flushing forces the header packets out before any audio packet is queued, so audio starts on
    // a page of its own.
    while (ogg_stream_flush(&os, &og) != 0) {
        putPage();
    }
    // blockout returns 1 while a block is ready; with bitrate management each block goes through
    // addblock and may give zero or more packets. pageout emits only full pages and holds back a
    // partial one.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    putPage();
                }
            }
        }
    };
    // An incomplete last frame is dropped: 7 floats with 2 channels give 3 frames.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    for (std::size_t at = 0; at < frames; at += 1024) {
        // 2500 frames go in as 1024, 1024 and 452.
        const int n = static_cast<int>(std::min<std::size_t>(1024, frames - at));
        float** buf = vorbis_analysis_buffer(&vd, n);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c) {
                // The analysis buffer is planar, so sample i of channel c comes from interleaved
                // index (at + i) * channels + c.
                buf[c][i] = interleaved[(at + static_cast<std::size_t>(i)) * static_cast<std::size_t>(channels) +
                                        static_cast<std::size_t>(c)];
            }
        }
        vorbis_analysis_wrote(&vd, n);
        drain();
    }
    // Writing zero frames marks the end of input, so the last partial block and the end-of-stream
    // packet come out of the drain that follows.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    // flush emits the final partial page that pageout kept back.
    while (ogg_stream_flush(&os, &og) != 0) {
        putPage();
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {

// Cursor over a borrowed vector; the vector has to outlive every callback made through it.
struct MemoryReader {
    const std::vector<std::uint8_t>* data;
    std::size_t pos = 0;
};

// Works like fread: copies at most size * count bytes, clamped to what is left. For example, with
// 100 bytes left and a request of 4096 one-byte items, it copies 100 and returns 100. Past the end
// it returns 0, which vorbisfile reads as end of file.
std::size_t ReadMemory(void* ptr, std::size_t size, std::size_t count, void* source)
{
    auto* m = static_cast<MemoryReader*>(source);
    const std::size_t n = std::min(size * count, m->data->size() - m->pos);
    std::memcpy(ptr, m->data->data() + m->pos, n);
    m->pos += n;
    // A zero size would divide by zero.
    return size == 0 ? 0 : n / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* m = static_cast<MemoryReader*>(source);
    // With 100 bytes, SEEK_END and offset -10 give 90; a target below 0 or past the end returns -1
    // and leaves the cursor where it was.
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m->pos) : ogg_int64_t(m->data->size());
    if (base + offset < 0 || base + offset > ogg_int64_t(m->data->size())) {
        return -1;
    }
    m->pos = static_cast<std::size_t>(base + offset);
    return 0;
}

long TellMemory(void* source)
{
    return static_cast<long>(static_cast<MemoryReader*>(source)->pos);
}

} // namespace

// channels is written only when the open succeeds; on failure the result is empty and channels
// keeps the caller's value.
std::vector<float> DecodeVorbis(const std::vector<std::uint8_t>& file, int& channels)
{
    std::vector<float> out;
    MemoryReader reader{&file};
    OggVorbis_File vf;
    // The close callback is null, so vorbisfile never tries to close the source, which is a stack
    // object here.
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, ov_callbacks{ReadMemory, SeekMemory, nullptr, TellMemory}) != 0) {
        return out;
    }
    // Index -1 asks for the info of the current link.
    channels = ov_info(&vf, -1)->channels;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long n = ov_read_float(&vf, &pcm, 4096, &link);
        // 0 means end of stream and a negative value means an error, so a damaged stream yields
        // whatever decoded before the fault.
        if (n <= 0) {
            break;
        }
        for (long i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c) {
                out.push_back(pcm[c][i]);
            }
        }
    }
    ov_clear(&vf);
    return out;
}

} // namespace test_support
