// Decoders of the picture kinds that need a library: JPEG (libjpeg), JPEG 2000 (OpenJPEG), PNG
// (libpng). Every library error comes back as false; nothing is printed.

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

#include "compat/pyro/PyroBitmap.h"

namespace PyroParticles {

namespace {

// ---- JPEG ---------------------------------------------------------------------------------------

struct JpegErrors {
    // Must stay the first member: libjpeg hands back only the jpeg_error_mgr pointer, and JpegFail
    // casts it to the whole struct to reach jump.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Installed as error_exit, which libjpeg expects never to return. It jumps back to the setjmp in
// JpegRead, whose branch returns false.
void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Replaces output_message, so warnings and trace text are dropped instead of printed.
void JpegQuiet(j_common_ptr) {}

// Progressive files of endless scans are refused rather than decoded for ever.
constexpr long kMaxJpegScans = 1000;

struct JpegProgress {
    jpeg_progress_mgr pub;
    j_decompress_ptr info;
};

// Called by libjpeg as it reads. input_scan_number counts the scans begun, so a file past the
// limit leaves through the same error jump as any library error.
void JpegCheckScans(j_common_ptr common)
{
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > kMaxJpegScans)
        JpegFail(common);
}

// Kept apart from the function with setjmp, so no object with a destructor lives across it.
bool JpegRead(jpeg_decompress_struct& info, JpegErrors& errors, const std::uint8_t* data, std::size_t size,
              DecodedBitmap& out)
{
    // setjmp gives 0 when set and 1 when JpegFail jumps back, so every libjpeg error in the calls
    // below ends here. DecodeJpeg still destroys the struct afterwards.
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    JpegProgress progress{};
    progress.pub.progress_monitor = JpegCheckScans;
    info.progress = &progress.pub;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Zero or oversized dimensions are refused after the header, before any pixel memory is
    // allocated.
    if (info.image_width == 0 || info.image_height == 0 || !BitmapFits(info.image_width, info.image_height))
        return false;
    // Four bytes per pixel in blue, green, red, alpha order fill one uint32 of out.pixels each. On
    // a little-endian machine each pixel reads as 0xAARRGGBB.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    out.width = info.output_width;
    out.height = info.output_height;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    while (info.output_scanline < info.output_height) {
        // Rows are width uint32 values apart, so row n starts at pixel n times width. One line is
        // read per call.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out.pixels.data() + static_cast<std::size_t>(info.output_scanline) * out.width);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    // Sets every alpha byte to opaque.
    for (std::uint32_t& p : out.pixels)
        p |= 0xFF000000u;
    return true;
}

// ---- JPEG 2000 ----------------------------------------------------------------------------------

struct MemoryStream {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T bytes, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    // Copies at most the bytes left after position. With none left it returns -1, which OpenJPEG
    // takes as the end of the stream.
    const std::size_t n = std::min<std::size_t>(bytes, s->size - s->position);
    if (n == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    std::memcpy(buffer, s->data + s->position, n);
    s->position += n;
    return n;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T bytes, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    if (bytes < 0) {
        // Clamped to the buffer: no further back than the start and no further forward than the
        // end, reporting the distance actually moved. Skipping 10 with 4 bytes left returns 4.
        const std::size_t back = std::min<std::size_t>(static_cast<std::size_t>(-bytes), s->position);
        s->position -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(bytes), s->size - s->position);
    s->position += n;
    return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    // Offsets from 0 to size inclusive are accepted; size itself leaves the stream at its end.
    if (offset < 0 || static_cast<std::uint64_t>(offset) > s->size)
        return OPJ_FALSE;
    s->position = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

void OpjQuiet(const char*, void*) {}

std::uint32_t Scale(OPJ_INT32 v, std::uint32_t precision)
{
    // Clamps to 0 through 2^precision - 1, then maps onto 0 to 255 with rounding. At 12 bits max
    // is 4095, and 2048 gives (2048*255 + 2047) / 4095 = 128; at 1 bit, 1 gives 255.
    const std::int64_t max = (std::int64_t{1} << precision) - 1;
    const std::int64_t c = v < 0 ? 0 : v > max ? max : v;
    return static_cast<std::uint32_t>((c * 255 + max / 2) / max);
}

bool Jp2Convert(const opj_image_t& image, DecodedBitmap& out)
{
    const std::uint32_t count = image.numcomps;
    if (count < 1 || count > 4 || image.x1 <= image.x0 || image.y1 <= image.y0)
        return false;
    const std::uint32_t width = image.x1 - image.x0;
    const std::uint32_t height = image.y1 - image.y0;
    if (!BitmapFits(width, height))
        return false;
    for (std::uint32_t c = 0; c < count; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        // Each component must cover the whole picture at full size, be unsigned and have 1 to 16
        // bits. That way data[i] is the same pixel in each component.
        if (comp.data == nullptr || comp.w != width || comp.h != height || comp.prec < 1 || comp.prec > 16 || comp.sgnd)
            return false;
    }
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * height);
    const bool grey = count <= 2;
    // One component is grey, two grey and alpha, three RGB, four RGBA. With two, red, green and
    // blue all take component 0, and alpha takes component 1.
    const bool alpha = count == 2 || count == 4;
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        const auto at = [&](std::uint32_t c) { return Scale(image.comps[c].data[i], image.comps[c].prec); };
        const std::uint32_t r = at(0);
        const std::uint32_t g = grey ? r : at(1);
        const std::uint32_t b = grey ? r : at(2);
        const std::uint32_t a = alpha ? at(count - 1) : 255u;
        out.pixels[i] = a << 24 | r << 16 | g << 8 | b;
    }
    return true;
}

} // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedBitmap& out)
{
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    // The error manager is attached before jpeg_create_decompress runs in JpegRead, so errors from
    // creation on reach JpegFail.
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JpegFail;
    errors.pub.output_message = JpegQuiet;
    const bool ok = JpegRead(info, errors, data, size, out);
    // Runs after both success and failure.
    jpeg_destroy_decompress(&info);
    return ok;
}

bool DecodeJpeg2000(const std::uint8_t* data, std::size_t size, DecodedBitmap& out)
{
    MemoryStream memory{data, size, 0};
    // OPJ_TRUE makes this an input stream. The codec reads only the JP2 container.
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_JP2);
    opj_image_t* image = nullptr;
    bool ok = false;
    if (stream != nullptr && codec != nullptr) {
        opj_stream_set_user_data(stream, &memory, nullptr);
        // Gives OpenJPEG the total length of the data.
        opj_stream_set_user_data_length(stream, size);
        opj_stream_set_read_function(stream, StreamRead);
        opj_stream_set_skip_function(stream, StreamSkip);
        opj_stream_set_seek_function(stream, StreamSeek);
        opj_set_info_handler(codec, OpjQuiet, nullptr);
        opj_set_warning_handler(codec, OpjQuiet, nullptr);
        opj_set_error_handler(codec, OpjQuiet, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        // The size check after the header refuses oversized pictures before opj_decode runs. The
        // chain stops at the first failing step and leaves ok false.
        if (opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) && image != nullptr &&
            image->x1 > image->x0 && image->y1 > image->y0 &&
            BitmapFits(image->x1 - image->x0, image->y1 - image->y0) && opj_decode(codec, stream, image) &&
            opj_end_decompress(codec, stream))
            ok = Jp2Convert(*image, out);
    }
    // Each object is destroyed only if it was created, in reverse order of creation.
    if (image != nullptr)
        opj_image_destroy(image);
    if (codec != nullptr)
        opj_destroy_codec(codec);
    if (stream != nullptr)
        opj_stream_destroy(stream);
    return ok;
}

bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedBitmap& out)
{
    // Zeroed, with only version set before the first read.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return false;
    if (image.width == 0 || image.height == 0 || !BitmapFits(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    // Chosen after the header and before finishing. BGRA gives the same pixel layout as the other
    // decoders.
    image.format = PNG_FORMAT_BGRA;
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    // A row stride of 0 lets libpng use width times four bytes, matching out.pixels. No background
    // colour or colormap is passed.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

} // namespace PyroParticles
