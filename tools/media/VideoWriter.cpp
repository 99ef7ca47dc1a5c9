/*
 * Encodes RGB pictures with libtheora into a byte vector of Ogg pages. An optional second logical
 * stream puts one packet after the identification header, one after the remaining headers and one
 * after all video pages. While encoding, WriteVideo records a seek entry for each forced key frame
 * and flushes pages so that each key frame starts a page. WriteSeekFile serialises those entries,
 * and WriteVideoFiles writes the video and, on request, the seek file beside it.
 */
#include "tools/media/VideoWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace LumoraTools {

namespace {

// Fixed, distinct serial numbers tell the two logical streams apart in the pages.
constexpr int kTheoraSerial = 0x4c4d5631;
constexpr int kOtherSerial = 0x4c4d5832;

void Append(std::vector<std::uint8_t>& out, const ogg_page& page)
{
    // A page's header followed by its body is the complete page as it appears in the file.
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

std::uint8_t Clamp255(int v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// Video-range BT.601, the inverse of the player's conversion.
void RgbToYuv(int r, int g, int b, int& y, int& u, int& v)
{
    // Integer form with +128 rounding before the shift. White maps to Y 235 and black to Y 16,
    // both with U and V 128.
    y = 16 + ((66 * r + 129 * g + 25 * b + 128) >> 8);
    u = 128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8);
    v = 128 + ((112 * r - 94 * g - 18 * b + 128) >> 8);
}

// A packet of the extra stream: a few bytes no Theora header starts with.
void WriteOtherPacket(ogg_stream_state& other, std::vector<std::uint8_t>& out, bool first, bool last, long number)
{
    // Static, so the buffer the packet points to outlives this call.
    static unsigned char bytes[] = {'L', 'M', 'X', 'S', 0, 1, 2, 3};
    ogg_packet op{};
    op.packet = bytes;
    op.bytes = sizeof(bytes);
    // The flags mark the stream's first and last packets.
    op.b_o_s = first ? 1 : 0;
    op.e_o_s = last ? 1 : 0;
    op.granulepos = number;
    op.packetno = number;
    ogg_stream_packetin(&other, &op);
    ogg_page page;
    // Flushing after every packet puts it on a page at once, which fixes where it falls among the
    // Theora pages.
    while (ogg_stream_flush(&other, &page) > 0) {
        Append(out, page);
    }
}

} // namespace

void VideoPicture::Set(std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Coordinates outside the picture are ignored.
    if (x < width && y < height) {
        std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
}

void VideoPicture::Fill(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Stops before any incomplete triple at the end.
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
}

void DefaultFrameColour(std::uint32_t frame, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b)
{
    static const std::uint8_t colours[8][3] = {{200, 40, 40},  {40, 200, 40},  {40, 40, 200},  {200, 200, 40},
                                               {40, 200, 200}, {200, 40, 200}, {120, 120, 120}, {230, 140, 60}};
    // Colours repeat every 8 frames, so frame 9 gets the second one.
    const std::uint8_t* c = colours[frame % 8];
    r = c[0];
    g = c[1];
    b = c[2];
}

std::vector<std::uint8_t> WriteVideo(const VideoSpec& spec, std::vector<VideoSeekEntry>* keys)
{
    // Rejects a zero size or rate before any encoder state is allocated.
    if (spec.width == 0 || spec.height == 0 || spec.fpsNumerator == 0 || spec.fpsDenominator == 0) {
        throw std::runtime_error("WriteVideo: empty size or rate");
    }
    th_info info;
    th_info_init(&info);
    // The coded frame is rounded up to a multiple of 16, so 70 becomes 80. The picture sits at its
    // top-left corner.
    info.frame_width = (spec.width + 15) & ~15u;
    info.frame_height = (spec.height + 15) & ~15u;
    info.pic_width = spec.width;
    info.pic_height = spec.height;
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = spec.fpsNumerator;
    info.fps_denominator = spec.fpsDenominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.target_bitrate = 0;
    // Quality 63, the top of the encoder's scale, with no bitrate target.
    info.quality = 63;
    // The granule position keeps the key frame number above the low 6 bits and the frames since
    // that key frame in them.
    info.keyframe_granule_shift = 6;
    th_enc_ctx* enc = th_encode_alloc(&info);
    th_info_clear(&info);
    if (enc == nullptr) {
        throw std::runtime_error("WriteVideo: the encoder refused the format");
    }
    // An interval of 0 becomes 1; the same value later selects which key frames get seek entries.
    ogg_uint32_t interval = std::max<std::uint32_t>(1, spec.keyInterval);
    th_encode_ctl(enc, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof(interval));

    std::vector<std::uint8_t> out;
    ogg_stream_state os;
    ogg_stream_init(&os, kTheoraSerial);
    ogg_stream_state other;
    ogg_stream_init(&other, kOtherSerial);
    ogg_page page;
    ogg_packet op;

    th_comment tc;
    th_comment_init(&tc);
    bool first = true;
    // Returns a positive value for each header packet and 0 once all are out.
    while (th_encode_flushheader(enc, &tc, &op) > 0) {
        ogg_stream_packetin(&os, &op);
        if (first) {
            // The identification header alone on the first page; other streams' first pages follow.
            while (ogg_stream_flush(&os, &page) > 0) {
                Append(out, page);
            }
            if (spec.secondStream) {
                WriteOtherPacket(other, out, true, false, 0);
            }
            first = false;
        }
    }
    th_comment_clear(&tc);
    // Flushes the remaining headers onto their own pages before any video data.
    while (ogg_stream_flush(&os, &page) > 0) {
        Append(out, page);
    }
    // The extra stream's second packet follows the Theora headers.
    if (spec.secondStream) {
        WriteOtherPacket(other, out, false, false, 1);
    }

    const std::uint32_t fw = (spec.width + 15) & ~15u;
    const std::uint32_t fh = (spec.height + 15) & ~15u;
    // Planes start as video-range black with neutral chroma; the chroma planes are half size in
    // each direction, and fw and fh are always even.
    std::vector<std::uint8_t> yPlane(static_cast<std::size_t>(fw) * fh, 16);
    std::vector<std::uint8_t> uPlane(static_cast<std::size_t>(fw / 2) * (fh / 2), 128);
    std::vector<std::uint8_t> vPlane(uPlane.size(), 128);
    VideoPicture picture;
    picture.width = spec.width;
    picture.height = spec.height;
    // The picture is not cleared between frames, so a paint function that draws only part of it
    // sees the previous frame's pixels.
    picture.rgb.assign(static_cast<std::size_t>(spec.width) * spec.height * 3, 0);

    std::uint32_t packetFrame = 0;
    for (std::uint32_t n = 0; n < spec.frameCount; ++n) {
        if (spec.paint) {
            spec.paint(n, picture);
        } else {
            std::uint8_t r, g, b;
            DefaultFrameColour(n, r, g, b);
            picture.Fill(r, g, b);
        }
        // Luma per pixel; chroma from the 2 x 2 block average (edges repeat the picture's border).
        std::vector<int> us(static_cast<std::size_t>(fw) * fh), vs(us.size());
        for (std::uint32_t y = 0; y < fh; ++y) {
            for (std::uint32_t x = 0; x < fw; ++x) {
                const std::uint32_t px = std::min(x, spec.width - 1), py = std::min(y, spec.height - 1);
                const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(py) * spec.width + px) * 3];
                int Y, U, V;
                RgbToYuv(p[0], p[1], p[2], Y, U, V);
                yPlane[static_cast<std::size_t>(y) * fw + x] = Clamp255(Y);
                us[static_cast<std::size_t>(y) * fw + x] = U;
                vs[static_cast<std::size_t>(y) * fw + x] = V;
            }
        }
        for (std::uint32_t y = 0; y < fh / 2; ++y) {
            for (std::uint32_t x = 0; x < fw / 2; ++x) {
                int su = 0, sv = 0;
                for (std::uint32_t k = 0; k < 4; ++k) {
                    // k from 0 to 3 picks the block's pixels (0,0), (1,0), (0,1) and (1,1).
                    const std::size_t i = static_cast<std::size_t>(2 * y + k / 2) * fw + 2 * x + k % 2;
                    su += us[i];
                    sv += vs[i];
                }
                // Adding 2 before dividing rounds a non-negative sum to the nearest value.
                uPlane[static_cast<std::size_t>(y) * (fw / 2) + x] = Clamp255((su + 2) / 4);
                vPlane[static_cast<std::size_t>(y) * (fw / 2) + x] = Clamp255((sv + 2) / 4);
            }
        }
        th_ycbcr_buffer buffer;
        // Each plane is given as width, height, stride and data.
        buffer[0] = {static_cast<int>(fw), static_cast<int>(fh), static_cast<int>(fw), yPlane.data()};
        buffer[1] = {static_cast<int>(fw / 2), static_cast<int>(fh / 2), static_cast<int>(fw / 2), uPlane.data()};
        buffer[2] = {static_cast<int>(fw / 2), static_cast<int>(fh / 2), static_cast<int>(fw / 2), vPlane.data()};
        // On failure, the encoder and both stream states are released before throwing.
        if (th_encode_ycbcr_in(enc, buffer) != 0) {
            th_encode_free(enc);
            ogg_stream_clear(&os);
            ogg_stream_clear(&other);
            throw std::runtime_error("WriteVideo: the encoder refused a frame");
        }
        // Marks the final frame so the encoder can end the stream with its last packet.
        const int last = n + 1 == spec.frameCount ? 1 : 0;
        while (th_encode_packetout(enc, last, &op) > 0) {
            if (th_packet_iskeyframe(&op) == 1) {
                // A key frame starts a page of its own, so a reader can restart there.
                while (ogg_stream_flush(&os, &page) > 0) {
                    Append(out, page);
                }
                // Entries for the forced key frames only; the encoder may add others at scene cuts.
                if (keys != nullptr && packetFrame % interval == 0) {
                    VideoSeekEntry e;
                    e.offset = static_cast<std::uint32_t>(out.size());
                    e.frameIndex = packetFrame;
                    e.granule = static_cast<std::uint64_t>(op.granulepos);
                    // Time is frame × denominator / numerator; frame 5 at 10/1 fps is 0.5 s.
                    e.time = static_cast<float>(static_cast<double>(packetFrame) * spec.fpsDenominator /
                                                spec.fpsNumerator);
                    keys->push_back(e);
                }
            }
            ogg_stream_packetin(&os, &op);
            ++packetFrame;
            // pageout emits only full pages; the rest stays buffered until a flush.
            while (ogg_stream_pageout(&os, &page) > 0) {
                Append(out, page);
            }
        }
    }
    while (ogg_stream_flush(&os, &page) > 0) {
        Append(out, page);
    }
    if (spec.secondStream) {
        // The extra stream's end packet comes after every video page.
        WriteOtherPacket(other, out, false, true, 2);
    }
    th_encode_free(enc);
    ogg_stream_clear(&os);
    ogg_stream_clear(&other);
    return out;
}

std::vector<std::uint8_t> WriteSeekFile(const std::vector<VideoSeekEntry>& entries)
{
    std::vector<std::uint8_t> out;
    // 17 header bytes (size, five tag characters, version, count) plus 20 per entry, so 3 entries
    // give 77.
    const std::uint32_t size = 17 + 20 * static_cast<std::uint32_t>(entries.size());
    out.reserve(size);
    PutU32(out, size);
    out.insert(out.end(), {'L', 'M', 'V', 'K', 'F'});
    PutU32(out, 100);
    PutU32(out, static_cast<std::uint32_t>(entries.size()));
    for (const VideoSeekEntry& e : entries) {
        PutU32(out, e.offset);
        PutU32(out, e.frameIndex);
        // The 64-bit granule goes out as two u32 values, low half first.
        PutU32(out, static_cast<std::uint32_t>(e.granule));
        PutU32(out, static_cast<std::uint32_t>(e.granule >> 32));
        std::uint32_t bits;
        std::memcpy(&bits, &e.time, 4);
        PutU32(out, bits);
    }
    return out;
}

void WriteVideoFiles(const std::string& path, const VideoSpec& spec, bool seek)
{
    std::vector<VideoSeekEntry> keys;
    // Seek entries are collected even when no seek file is asked for.
    const std::vector<std::uint8_t> video = WriteVideo(spec, &keys);
    auto save = [](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream f(name, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!f) {
            throw std::runtime_error("WriteVideoFiles: cannot write '" + name + "'");
        }
    };
    save(path, video);
    if (seek) {
        std::string seekPath = path;
        const std::size_t slash = seekPath.find_last_of("/\\");
        const std::size_t dot = seekPath.rfind('.');
        // Strips the extension only when its dot is in the last path component: "out/clip.ogv"
        // gives "out/clip.vkf", while "dir.v/clip" gives "dir.v/clip.vkf".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
            seekPath.erase(dot);
        }
        save(seekPath + ".vkf", WriteSeekFile(keys));
    }
}

} // namespace LumoraTools
