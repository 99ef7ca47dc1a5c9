/*
 * Reads and writes PNG files for Image through libpng. Decode registers one PngContext as both the
 * error pointer and the I/O pointer. PngRead pulls bytes from the FileBinary, and PngError stores
 * libpng's text before jumping back to Decode's setjmp, where the row table and the libpng
 * structures are released. After the header, transforms are chosen so that every accepted file
 * decodes to 8-bit R, G, B or R, G, B, A, and rows are read bottom-up into the image. Encode
 * writes grey, RGB or RGBA rows, top first, to a C FILE that SavePNG opens and closes.
 */
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/render/Image.h"
#include "engine/render/ImageFileCommon.h"

namespace LumoraEngine {

using namespace ImageFiles;

namespace {

// libpng's errors come back by longjmp (png_jmpbuf); the functions that call libpng keep no object
// with a destructor alive across those calls. Its message is kept for the log.
struct PngContext {
    // Set by Decode for PngRead. On the write path it stays null from the callers' memset, since
    // output goes through png_init_io.
    FileBinary* file;
    char message[256];
};

void PngError(png_structp png, png_const_charp text)
{
    auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
    // A null text is stored as an empty string. A libpng error callback must not return, so
    // png_longjmp unwinds to the setjmp in Decode or Encode.
    std::snprintf(context->message, sizeof context->message, "%s", text != nullptr ? text : "");
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Reads exactly the requested length; anything less is a "Read Error".
void PngRead(png_structp png, png_bytep data, png_size_t length)
{
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    u32 count = 0;
    // Read takes a 32-bit count, so a larger request fails at once.
    bool complete = length <= 0xFFFFFFFFu;
    if (complete) {
        try {
            context->file->Read(data, 1, static_cast<u32>(length), &count);
        } catch (...) {
            count = 0;
        }
        complete = count == length;
    }
    if (!complete) {
        // png_error does not return: PngError jumps out to the caller's setjmp.
        png_error(png, "Read Error");
    }
}

enum class Outcome { Ok, Unsupported, LibraryError };

Outcome Decode(FileBinary& file, Image& image, bool readPixels, PngContext& context)
{
    context.file = &file;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, PngError, PngWarning);
    if (png == nullptr) {
        return Outcome::LibraryError;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Outcome::LibraryError;
    }
    // rows is volatile because it changes after setjmp and is read again after a longjmp, where a
    // plain local could hold a stale value. It starts null, so delete[] in the error branch does
    // nothing before allocation.
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        delete[] rows;
        png_destroy_read_struct(&png, &info, nullptr);
        return Outcome::LibraryError;
    }
    // Wider or taller files make png_read_info fail through the error path before anything is
    // allocated.
    png_set_user_limits(png, Image::MaxFileSide, Image::MaxFileSide);
    png_set_read_fn(png, &context, PngRead);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    // Palette data, grey below 8 bits and tRNS all expand to 8-bit samples, and tRNS becomes an
    // alpha channel. Example: a palette file with tRNS ends as 4 x 8 = 32 bits. A grey file
    // without tRNS ends as 3 x 8 = 24 once it is turned into RGB.
    if (colorType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 || png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_expand(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // This lets png_read_image run every interlace pass, so interlaced files fill the same row
    // table.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The header is read again because the transforms chosen above change the reported bit depth
    // and channel count.
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    const u32 bits = static_cast<u32>(png_get_channels(png, info)) * static_cast<u32>(bitDepth);
    const u64 rowBytes = static_cast<u64>(width) * (bits / 8);
    // The row-size check makes libpng write exactly one image row per table entry.
    if ((bits != 24 && bits != 32) || !FitsReadLimits(width, height, bits) || png_get_rowbytes(png, info) != rowBytes) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Outcome::Unsupported;
    }
    try {
        image.Create(width, height, bits, readPixels);
        if (readPixels) {
            rows = new png_bytep[height];
        }
    } catch (...) {
        // The libpng structures are released before an exception from Create or new passes on.
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    if (readPixels) {
        // PNG rows come top first; image rows are stored bottom-up.
        for (u32 i = 0; i < height; ++i) {
            rows[i] = image.GetData() + (height - 1 - i) * rowBytes;
        }
        png_read_image(png, rows);
        // Chunks after the image data are read too, so a file cut short there still fails through
        // the error path.
        png_read_end(png, nullptr);
        delete[] rows;
        rows = nullptr;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return Outcome::Ok;
}

bool Encode(std::FILE* out, const Image& image, PngContext& context)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, PngError, PngWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    const u32 bits = image.GetBits();
    png_color_8 significant;
    std::memset(&significant, 0, sizeof significant);
    if (bits == 8) {
        significant.gray = 8;
    } else {
        significant.red = 8;
        significant.green = 8;
        significant.blue = 8;
        if (bits == 32) {
            significant.alpha = 8;
        }
    }
    // sBIT records that every written channel carries all 8 significant bits.
    png_set_sBIT(png, info, &significant);
    const int colorType = bits == 8 ? PNG_COLOR_TYPE_GRAY : (bits == 32 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
    png_set_IHDR(png, info, image.GetWidth(), image.GetHeight(), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const u64 rowBytes = static_cast<u64>(image.GetWidth()) * (bits / 8);
    // The loop counts from height - 1 down to 0, so the picture's top row, which is the image's
    // last stored row, is written first.
    for (u32 i = image.GetHeight(); i-- > 0;) {
        png_bytep row = const_cast<u8*>(image.GetData()) + i * rowBytes;
        png_write_rows(png, &row, 1);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

// Palette, grey and 16-bit pictures are widened to 8-bit R, G, B; a transparency chunk or an alpha
// channel gives R, G, B, A. Errors (a short file, bad data) are logged with libpng's message.
bool Image::ReadPNG(FileBinary& file, bool readPixels)
{
    return ReadPNG(file, readPixels, file.GetPath());
}

bool Image::ReadPNG(FileBinary& file, bool readPixels, const std::wstring& path)
{
    PngContext context;
    std::memset(&context, 0, sizeof context);
    switch (Decode(file, *this, readPixels, context)) {
    case Outcome::Ok:
        return true;
    case Outcome::Unsupported:
        LogImageError(UnsupportedFormatMessage(path));
        return false;
    case Outcome::LibraryError:
        // context.message holds libpng's text. It is empty from the memset when
        // png_create_read_struct or png_create_info_struct failed before any callback ran.
        LogImageError(IncorrectFormatMessage(path) + L": " + CStringToWide(context.message));
        return false;
    }
    return false;
}

bool Image::SavePNG(const std::wstring& path)
{
    // PNG sides must lie between 1 and 0x7FFFFFFF.
    if (!HasPixels() || !(m_bits == 8 || m_bits == 24 || m_bits == 32) || m_width == 0 || m_height == 0 ||
        m_width > 0x7FFFFFFFu || m_height > 0x7FFFFFFFu) {
        LogImageError(FailedToSaveMessage(path));
        return false;
    }
    std::FILE* out = OpenOutputFile(path);
    if (out == nullptr) {
        LogImageError(FailedToSaveMessage(path));
        return false;
    }
    PngContext context;
    std::memset(&context, 0, sizeof context);
    const bool encoded = Encode(out, *this, context);
    // fclose runs whatever Encode returned, and a failed close also counts as a failed save.
    const bool closed = std::fclose(out) == 0;
    if (!encoded || !closed) {
        LogImageError(FailedToSaveMessage(path) + (encoded ? L"" : L": " + CStringToWide(context.message)));
        return false;
    }
    return true;
}

} // namespace LumoraEngine
