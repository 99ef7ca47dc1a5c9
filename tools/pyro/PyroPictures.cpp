// Picture files for effect files: every kind the kit decodes, written from 32-bit pixels.

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

#include "tools/pyro/PyroWriter.h"

namespace PyroWriter {

namespace {

// Appends only the low byte; the wider writers below build on it, so bits above their width are
// cut off.
void Put8(Bytes& out, std::uint32_t v) { out.push_back(static_cast<std::uint8_t>(v)); }
void PutLE16(Bytes& out, std::uint32_t v)
{
    Put8(out, v);
    Put8(out, v >> 8);
}
// PutLE32(out, 0x11223344) appends 44 33 22 11.
void PutLE32(Bytes& out, std::uint32_t v)
{
    PutLE16(out, v);
    PutLE16(out, v >> 16);
}
void PutBE16(Bytes& out, std::uint32_t v)
{
    Put8(out, v >> 8);
    Put8(out, v);
}
// PutBE32(out, 0x11223344) appends 11 22 33 44.
void PutBE32(Bytes& out, std::uint32_t v)
{
    PutBE16(out, v >> 16);
    PutBE16(out, v);
}

// Pixels are 0xAARRGGBB words; alpha needs no mask because it is the top byte.
std::uint32_t A(std::uint32_t p) { return p >> 24; }
std::uint32_t R(std::uint32_t p) { return p >> 16 & 255; }
std::uint32_t G(std::uint32_t p) { return p >> 8 & 255; }
std::uint32_t B(std::uint32_t p) { return p & 255; }

// ---- JPEG ----

struct JpegErrors {
    // pub must stay the first member: JpegFail casts the library's err pointer, which points at
    // pub, back to the whole struct to reach jump.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Replaces the library's default error exit, which ends the process, with a jump back to the
// setjmp in JpegWrite.
void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// setjmp lives in this frame, which is still active whenever the library can fail, so a jump lands
// here and turns into a false return; MakeJpeg then cleans up.
bool JpegWrite(jpeg_compress_struct& info, JpegErrors& errors, const Picture& picture, int quality,
               unsigned char** buffer, unsigned long* size)
{
    // Nonzero only when JpegFail jumps back, whatever step of the compression failed.
    if (setjmp(errors.jump))
        return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = picture.width;
    info.image_height = picture.height;
    info.input_components = 4;
    // Read in memory, the 0xAARRGGBB words are the bytes B, G, R, A on a little-endian machine,
    // which is the order this extended colour space names.
    info.in_color_space = JCS_EXT_BGRA;
    // The defaults are derived from in_color_space, so they must follow it; quality then overrides
    // the default tables, forced to baseline.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Full-resolution colour, so sharp colour edges on block borders survive.
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    // Each jpeg_write_scanlines call advances next_scanline, so rows go in top to bottom, one per
    // call.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(
            reinterpret_cast<const JSAMPLE*>(picture.pixels.data() + static_cast<std::size_t>(info.next_scanline) * picture.width));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

// ---- JPEG 2000 ----

struct GrowingStream {
    // An in-memory sink for OpenJPEG: the position moves on skips and seeks, and bytes grows to
    // cover any position reached, zero-filling the gaps.
    Bytes bytes;
    std::size_t position = 0;
};

OPJ_SIZE_T StreamWrite(void* buffer, OPJ_SIZE_T size, void* user)
{
    auto* s = static_cast<GrowingStream*>(user);
    // Growing before the copy means a write after a backward seek overwrites in place, and one
    // past the end extends the buffer.
    if (s->bytes.size() < s->position + size)
        s->bytes.resize(s->position + size);
    std::memcpy(s->bytes.data() + s->position, buffer, size);
    s->position += size;
    return size;
}

// Returns the full count, so every skip reports that it succeeded.
OPJ_OFF_T StreamSkip(OPJ_OFF_T bytes, void* user)
{
    auto* s = static_cast<GrowingStream*>(user);
    s->position = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(s->position) + bytes);
    if (s->bytes.size() < s->position)
        s->bytes.resize(s->position);
    return bytes;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* user)
{
    auto* s = static_cast<GrowingStream*>(user);
    s->position = static_cast<std::size_t>(offset);
    if (s->bytes.size() < s->position)
        s->bytes.resize(s->position);
    return OPJ_TRUE;
}

// Drops every message, so the library prints nothing.
void OpjQuiet(const char*, void*) {}

// ---- DXT ----

std::uint32_t To565(std::uint32_t p) { return (R(p) >> 3) << 11 | (G(p) >> 2) << 5 | B(p) >> 3; }

// Widens the 5- and 6-bit fields by repeating their top bits: 31 becomes 255, 63 becomes 255 and 0
// stays 0.
std::uint32_t From565(std::uint32_t c)
{
    const std::uint32_t r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Squared RGB distance; alpha is ignored.
std::uint32_t Distance(std::uint32_t a, std::uint32_t b)
{
    const auto d = [](std::uint32_t x, std::uint32_t y) { return x > y ? x - y : y - x; };
    return d(R(a), R(b)) * d(R(a), R(b)) + d(G(a), G(b)) * d(G(a), G(b)) + d(B(a), B(b)) * d(B(a), B(b));
}

// A weighted mean per channel: Mix(a, b, 2, 1, 3) is two thirds a and one third b.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t wa, std::uint32_t wb, std::uint32_t div)
{
    return ((R(a) * wa + R(b) * wb) / div) << 16 | ((G(a) * wa + G(b) * wb) / div) << 8 | (B(a) * wa + B(b) * wb) / div;
}

// The colour half of a block in four-colour mode: the brightest and darkest pixel as ends.
void PutColourBlock(Bytes& out, const std::uint32_t block[16])
{
    // hi and lo compare packed 565 words, which order by red first, then green, then blue.
    std::uint32_t hi = 0, lo = 0xFFFF;
    for (int i = 0; i < 16; ++i) {
        hi = std::max(hi, To565(block[i]));
        lo = std::min(lo, To565(block[i]));
    }
    // hi is written first and hi >= lo, so unequal ends select four-colour mode; entries 2 and 3
    // lie one third and two thirds of the way from hi to lo.
    const std::uint32_t palette[4] = {From565(hi), From565(lo), Mix(From565(hi), From565(lo), 2, 1, 3),
                                      Mix(From565(hi), From565(lo), 1, 2, 3)};
    std::uint32_t bits = 0;
    // When every pixel packs to the same word, all indices stay 0, which selects hi.
    if (hi != lo) {
        for (int i = 0; i < 16; ++i) {
            std::uint32_t best = 0;
            for (std::uint32_t k = 1; k < 4; ++k)
                if (Distance(block[i], palette[k]) < Distance(block[i], palette[best]))
                    best = k;
            bits |= best << (2 * i);
        }
    }
    PutLE16(out, hi);
    PutLE16(out, lo);
    PutLE32(out, bits);
}

void PutAlphaBlock(Bytes& out, const std::uint32_t block[16], bool explicitAlpha)
{
    // Explicit alpha keeps the top four bits per pixel, pixel 0 in the lowest nibble: alpha 0xF3
    // is stored as 15, and 16 pixels fill 8 bytes.
    if (explicitAlpha) {
        std::uint64_t bits = 0;
        for (int i = 0; i < 16; ++i)
            bits |= static_cast<std::uint64_t>(A(block[i]) >> 4) << (4 * i);
        for (int i = 0; i < 8; ++i)
            Put8(out, static_cast<std::uint32_t>(bits >> (8 * i)));
        return;
    }
    // Interpolated alpha: hi is written before lo, and hi > lo gives the eight-value mode.
    std::uint32_t hi = 0, lo = 255;
    for (int i = 0; i < 16; ++i) {
        hi = std::max(hi, A(block[i]));
        lo = std::min(lo, A(block[i]));
    }
    std::uint32_t alpha[8] = {hi, lo};
    for (std::uint32_t i = 1; i < 7; ++i)
        alpha[i + 1] = ((7 - i) * hi + i * lo) / 7;
    std::uint64_t bits = 0;
    if (hi != lo) {
        for (int i = 0; i < 16; ++i) {
            std::uint32_t best = 0;
            for (std::uint32_t k = 1; k < 8; ++k)
                if (std::abs(static_cast<int>(A(block[i])) - static_cast<int>(alpha[k])) <
                    std::abs(static_cast<int>(A(block[i])) - static_cast<int>(alpha[best])))
                    best = k;
            // Sixteen 3-bit indices make 48 bits, written as the six low bytes.
            bits |= static_cast<std::uint64_t>(best) << (3 * i);
        }
    }
    Put8(out, hi);
    Put8(out, lo);
    for (int i = 0; i < 6; ++i)
        Put8(out, static_cast<std::uint32_t>(bits >> (8 * i)));
}

// ---- PackBits ----

void PackRow(Bytes& out, const std::uint8_t* row, std::size_t width)
{
    // PackBits: a run of 3 to 128 equal bytes becomes the count byte 257 - run (254 for a run of
    // 3, read as -2) and the byte; anything else becomes a literal packet, whose header is its
    // length minus 1.
    std::size_t i = 0;
    while (i < width) {
        std::size_t run = 1;
        while (i + run < width && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            Put8(out, static_cast<std::uint32_t>(257 - run));
            Put8(out, row[i]);
            i += run;
            continue;
        }
        // A literal stops just before three equal bytes so they can start a run, while pairs stay
        // inside literals; it holds at least one byte, since the run test has just failed at i.
        std::size_t literal = 0;
        while (i + literal < width && literal < 128 &&
               !(i + literal + 2 < width && row[i + literal] == row[i + literal + 1] && row[i + literal] == row[i + literal + 2]))
            ++literal;
        Put8(out, static_cast<std::uint32_t>(literal - 1));
        out.insert(out.end(), row + i, row + i + literal);
        i += literal;
    }
}

} // namespace

// A pattern fixed by position and seed, each channel wrapped to 0..255: x = 1, y = 0, seed 0 gives
// red 37, green 13 and blue 71; without alpha every pixel is opaque.
Picture MakeTestPicture(std::uint32_t width, std::uint32_t height, bool withAlpha, std::uint32_t seed)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t r = (x * 37 + y * 11 + seed * 29) & 255;
            const std::uint32_t g = (x * 13 + y * 53 + seed * 7) & 255;
            const std::uint32_t b = (x * 71 + y * 23 + seed * 101) & 255;
            const std::uint32_t a = withAlpha ? (x * 41 + y * 89 + seed) & 255 : 255;
            p.pixels[static_cast<std::size_t>(y) * width + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return p;
}

// Alpha falls as the square of 1 - distance / (side / 2) from the centre, and the colour is rgb
// everywhere: with side 3 the centre pixel gets 255, and a corner gets round(0.057^2 * 255) = 1.
Picture MakeSpot(std::uint32_t side, std::uint32_t rgb)
{
    Picture p;
    p.width = side;
    p.height = side;
    p.pixels.resize(static_cast<std::size_t>(side) * side);
    const double c = (side - 1) / 2.0;
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            const double d = std::hypot(x - c, y - c) / (side / 2.0);
            const double a = std::clamp(1.0 - d, 0.0, 1.0);
            p.pixels[static_cast<std::size_t>(y) * side + x] =
                static_cast<std::uint32_t>(std::lround(a * a * 255)) << 24 | (rgb & 0xFFFFFF);
        }
    return p;
}

// The error exit must be in place before JpegWrite creates the compressor; destroying the
// compressor and freeing the library's buffer run on both paths before the throw.
Bytes MakeJpeg(const Picture& picture, int quality)
{
    jpeg_compress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = JpegWrite(info, errors, picture, quality, &buffer, &size);
    jpeg_destroy_compress(&info);
    Bytes out;
    if (ok)
        out.assign(buffer, buffer + size);
    std::free(buffer);
    if (!ok)
        throw std::runtime_error("JPEG encoding failed");
    return out;
}

Bytes MakeJp2(const Picture& picture, bool alpha)
{
    // Three components give RGB, and a fourth, flagged as alpha, carries A.
    const std::uint32_t count = alpha ? 4 : 3;
    opj_image_cmptparm_t parms[4]{};
    for (std::uint32_t c = 0; c < count; ++c) {
        parms[c].dx = parms[c].dy = 1;
        parms[c].w = picture.width;
        parms[c].h = picture.height;
        parms[c].prec = 8;
    }
    opj_image_t* image = opj_image_create(count, parms, OPJ_CLRSPC_SRGB);
    if (image == nullptr)
        throw std::runtime_error("JPEG 2000 image");
    image->x1 = picture.width;
    image->y1 = picture.height;
    if (alpha)
        image->comps[3].alpha = 1;
    // The pixels are split into one array per component, in the picture's row order.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t p = picture.pixels[i];
        image->comps[0].data[i] = static_cast<OPJ_INT32>(R(p));
        image->comps[1].data[i] = static_cast<OPJ_INT32>(G(p));
        image->comps[2].data[i] = static_cast<OPJ_INT32>(B(p));
        if (alpha)
            image->comps[3].data[i] = static_cast<OPJ_INT32>(A(p));
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_rates[0] = 0; // lossless
    parameters.tcp_numlayers = 1;
    parameters.cp_disto_alloc = 1;
    // Resolutions grow while 2^n fits the shorter side, up to 6: for a 20 x 12 picture 2, 4 and 8
    // fit and 16 does not, giving 4.
    int resolutions = 1;
    while (resolutions < 6 && (1u << resolutions) <= std::min(picture.width, picture.height))
        ++resolutions;
    parameters.numresolution = resolutions;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    opj_set_info_handler(codec, OpjQuiet, nullptr);
    opj_set_warning_handler(codec, OpjQuiet, nullptr);
    opj_set_error_handler(codec, OpjQuiet, nullptr);
    GrowingStream memory;
    // OPJ_FALSE makes this an output stream; no free function is given because memory lives on
    // this frame and outlives the stream.
    opj_stream_t* stream = opj_stream_default_create(OPJ_FALSE);
    opj_stream_set_user_data(stream, &memory, nullptr);
    opj_stream_set_write_function(stream, StreamWrite);
    opj_stream_set_skip_function(stream, StreamSkip);
    opj_stream_set_seek_function(stream, StreamSeek);
    // The && chain stops at the first failing step; the stream, codec and image are released in
    // every case before the throw.
    const bool ok = opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        throw std::runtime_error("JPEG 2000 encoding failed");
    return memory.bytes;
}

Bytes MakePng(const Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // The first call, with no buffer, only asks for the size; the second writes into a buffer of
    // that size, and the final resize keeps only the bytes actually written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error("PNG encoding failed");
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error("PNG encoding failed");
    out.resize(size);
    return out;
}

// bits is expected to be 8, 16, 24 or 32, and mapped applies only at 8 bits; the type is 1
// (mapped), 3 (grey) or 2 (true colour), plus 8 for run length, so a run-length 8-bit grey picture
// is type 11.
Bytes MakeTga(const Picture& picture, int bits, bool runLength, bool mapped)
{
    Bytes out;
    const bool map = mapped && bits == 8;
    Put8(out, 0);                                                         // no id
    Put8(out, map ? 1 : 0);                                               // colour map
    Put8(out, (map ? 1 : bits == 8 ? 3 : 2) + (runLength ? 8 : 0));       // type
    PutLE16(out, 0);                                                      // first map entry
    PutLE16(out, map ? 256 : 0);                                          // map length
    Put8(out, map ? 24 : 0);                                              // map entry bits
    PutLE32(out, 0);                                                      // origin
    PutLE16(out, picture.width);
    PutLE16(out, picture.height);
    Put8(out, static_cast<std::uint32_t>(bits));
    // 0x20 puts the first row at the top; the low bits give the alpha bits: 8 at 32 bits, 1 at 16
    // bits.
    Put8(out, 0x20 | (bits == 32 ? 8 : bits == 16 ? 1 : 0)); // top row first, alpha bits
    if (map)
        for (std::uint32_t i = 0; i < 256; ++i) {
            // Entry i is the grey (255 - i), so the index is not the colour.
            Put8(out, 255 - i);
            Put8(out, 255 - i);
            Put8(out, 255 - i);
        }
    // At 8 bits only red is stored; a mapped picture stores 255 - R, which its map entry turns
    // back into grey R. At 16 bits alpha becomes one bit, set when A >= 128.
    const auto encode = [&](std::uint32_t p, Bytes& to) {
        switch (bits) {
        case 8:
            Put8(to, map ? 255 - R(p) : R(p));
            break;
        case 16:
            PutLE16(to, (A(p) >= 128 ? 0x8000u : 0u) | (R(p) >> 3) << 10 | (G(p) >> 3) << 5 | B(p) >> 3);
            break;
        default:
            Put8(to, B(p));
            Put8(to, G(p));
            Put8(to, R(p));
            if (bits == 32)
                Put8(to, A(p));
        }
    };
    const std::vector<std::uint32_t>& px = picture.pixels;
    if (!runLength) {
        for (std::uint32_t p : px)
            encode(p, out);
        return out;
    }
    // Runs of equal pixels become run packets, everything else raw packets.
    std::size_t i = 0;
    // A run packet covers 2 to 128 equal pixels, with header 0x80 | (run - 1): five equal pixels
    // give 0x84 followed by one pixel.
    while (i < px.size()) {
        std::size_t run = 1;
        while (i + run < px.size() && run < 128 && px[i + run] == px[i])
            ++run;
        if (run >= 2) {
            Put8(out, 0x80 | static_cast<std::uint32_t>(run - 1));
            encode(px[i], out);
            i += run;
            continue;
        }
        std::size_t raw = 1;
        // A raw packet stops before two equal neighbours, leaving them for a run packet; it holds
        // at least one pixel.
        while (i + raw < px.size() && raw < 128 && !(i + raw + 1 < px.size() && px[i + raw] == px[i + raw + 1]))
            ++raw;
        Put8(out, static_cast<std::uint32_t>(raw - 1));
        for (std::size_t k = 0; k < raw; ++k)
            encode(px[i + k], out);
        i += raw;
    }
    return out;
}

Bytes MakeDds(const Picture& picture, DdsForm form)
{
    // The magic, then a 124-byte header.
    Bytes out{'D', 'D', 'S', ' '};
    const bool compressed = form == DdsForm::Dxt1 || form == DdsForm::Dxt3 || form == DdsForm::Dxt5;
    const std::uint32_t bits = form == DdsForm::Rgb24 ? 24 : 32;
    PutLE32(out, 124);
    // The size-or-pitch flag is 0x80000 (linear size) for compressed forms and 0x8 (pitch)
    // otherwise.
    PutLE32(out, 0x1007 | (compressed ? 0x80000 : 0x8)); // caps, height, width, pixel format; size or pitch
    PutLE32(out, picture.height);
    PutLE32(out, picture.width);
    // Blocks round up: a 10 x 6 picture has 3 * 2 = 6 blocks, 48 bytes in DXT1 and 96 in DXT3 or
    // DXT5.
    const std::uint32_t blocks = ((picture.width + 3) / 4) * ((picture.height + 3) / 4);
    PutLE32(out, compressed ? blocks * (form == DdsForm::Dxt1 ? 8 : 16) : picture.width * bits / 8);
    PutLE32(out, 0); // depth
    PutLE32(out, 1); // levels
    for (int i = 0; i < 11; ++i)
        PutLE32(out, 0);
    // The pixel-format block starts with its own size, 32.
    PutLE32(out, 32);
    if (compressed) {
        PutLE32(out, 0x4);
        const char* fourCC = form == DdsForm::Dxt1 ? "DXT1" : form == DdsForm::Dxt3 ? "DXT3" : "DXT5";
        out.insert(out.end(), fourCC, fourCC + 4);
        for (int i = 0; i < 5; ++i)
            PutLE32(out, 0);
    } else {
        // 0x40 marks RGB masks, and 0x1 adds the alpha mask at 32 bits.
        PutLE32(out, 0x40 | (bits == 32 ? 0x1 : 0));
        PutLE32(out, 0);
        PutLE32(out, bits);
        PutLE32(out, 0xFF0000);
        PutLE32(out, 0xFF00);
        PutLE32(out, 0xFF);
        PutLE32(out, bits == 32 ? 0xFF000000u : 0);
    }
    PutLE32(out, 0x1000); // caps: texture
    for (int i = 0; i < 4; ++i)
        PutLE32(out, 0);
    if (!compressed) {
        for (std::uint32_t p : picture.pixels) {
            Put8(out, B(p));
            Put8(out, G(p));
            Put8(out, R(p));
            if (bits == 32)
                Put8(out, A(p));
        }
        return out;
    }
    // 4 x 4 blocks run from the first stored row; blocks at the right or bottom edge repeat the
    // last column or row.
    for (std::uint32_t by = 0; by < picture.height; by += 4)
        for (std::uint32_t bx = 0; bx < picture.width; bx += 4) {
            std::uint32_t block[16];
            for (std::uint32_t i = 0; i < 16; ++i) {
                const std::uint32_t x = std::min(bx + i % 4, picture.width - 1);
                const std::uint32_t y = std::min(by + i / 4, picture.height - 1);
                block[i] = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
            }
            // DXT3 and DXT5 write the alpha half before the colour half; DXT1 has no alpha half.
            if (form != DdsForm::Dxt1)
                PutAlphaBlock(out, block, form == DdsForm::Dxt3);
            PutColourBlock(out, block);
        }
    return out;
}

Bytes MakePsd(const Picture& picture, int channels, bool runLength)
{
    // The signature, then version 1 and six reserved bytes.
    Bytes out{'8', 'B', 'P', 'S'};
    PutBE16(out, 1);
    for (int i = 0; i < 6; ++i)
        out.push_back(0); // reserved
    // channels indexes the four-entry values array below, so it must be between 1 and 4.
    PutBE16(out, static_cast<std::uint32_t>(channels));
    PutBE32(out, picture.height);
    PutBE32(out, picture.width);
    PutBE16(out, 8);
    PutBE16(out, channels == 1 ? 1 : 3); // grey or RGB
    PutBE32(out, 0);                     // colour mode data
    // The resource section holds four bytes of nothing, as its length says.
    PutBE32(out, 4);                     // image resources: four bytes of nothing, skipped
    PutBE32(out, 0);
    PutBE32(out, 0); // layers and masks
    PutBE16(out, runLength ? 1 : 0);
    const std::size_t plane = picture.pixels.size();
    // Planar layout: channel c fills plane c, in the order R, G, B, A, so a one-channel picture
    // carries red as grey.
    std::vector<std::uint8_t> planes(plane * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < plane; ++i) {
        const std::uint32_t p = picture.pixels[i];
        const std::uint32_t values[4] = {R(p), G(p), B(p), A(p)};
        for (int c = 0; c < channels; ++c)
            planes[static_cast<std::size_t>(c) * plane + i] = static_cast<std::uint8_t>(values[c]);
    }
    if (!runLength) {
        out.insert(out.end(), planes.begin(), planes.end());
        return out;
    }
    // Run-length data starts with one big-endian 16-bit byte count per row of every channel; the
    // table is reserved first and filled in as each row is packed.
    const std::size_t rows = static_cast<std::size_t>(channels) * picture.height;
    const std::size_t table = out.size();
    out.resize(out.size() + rows * 2);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t before = out.size();
        PackRow(out, planes.data() + r * picture.width, picture.width);
        const std::size_t length = out.size() - before;
        out[table + 2 * r] = static_cast<std::uint8_t>(length >> 8);
        out[table + 2 * r + 1] = static_cast<std::uint8_t>(length);
    }
    return out;
}

} // namespace PyroWriter
