/*
 * Reads and writes JPEG files for Image through libjpeg. Decode installs three things: a longjmp
 * error manager, a progress monitor that caps progressive scans, and a source that serves the
 * FileBinary's bytes. It reads the header, checks the size and component count, creates the image
 * and, when pixels are wanted, decodes scanlines into it bottom-up. Decode reports through an
 * Outcome value and Encode through a bool, each with a message buffer, and ReadJPEG and SaveJPEG
 * turn these into log entries. SaveJPEG first converts images of other depths to 24 bits, then
 * writes through a C FILE that it opens and closes itself.
 */
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/render/Image.h"
#include "engine/render/ImageFileCommon.h"

namespace LumoraEngine {

using namespace ImageFiles;

namespace {

// libjpeg's errors come back here by longjmp instead of ending the process. The functions that call
// libjpeg therefore keep no object with a destructor alive across those calls.
struct JpegErrorManager {
    // pub must stay the first member: libjpeg holds a pointer to it as cinfo->err, and
    // JpegErrorExit casts that pointer back to the whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    // error_exit must not return into libjpeg. The jump lands in the setjmp branch of Decode or
    // Encode, which copies the message formatted just above.
    std::longjmp(manager->jump, 1);
}

// Warnings (a premature end of data and the like) are not printed; the decoder carries on.
void JpegOutputMessage(j_common_ptr) {}

void InstallErrorManager(JpegErrorManager& manager)
{
    // Zeroing first leaves message as an empty string until something formats one.
    std::memset(&manager, 0, sizeof manager);
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = JpegErrorExit;
    manager.pub.output_message = JpegOutputMessage;
}

// A progressive file with an absurd number of scans would take unbounded time; stop it.
constexpr int MaxScans = 1000;

struct JpegProgress {
    // pub comes first for the same reason as in JpegErrorManager. errors lets the monitor abort
    // through the decoder's own jump buffer.
    jpeg_progress_mgr pub;
    JpegErrorManager* errors;
};

void JpegProgressMonitor(j_common_ptr cinfo)
{
    auto* progress = reinterpret_cast<JpegProgress*>(cinfo->progress);
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    // libjpeg calls this periodically while it works. Once the decoder reaches scan 1001, decoding
    // ends through Decode's error branch, with this text for the log.
    if (cinfo->is_decompressor && decompress->input_scan_number > MaxScans) {
        std::snprintf(progress->errors->message, sizeof progress->errors->message, "Too many scans");
        std::longjmp(progress->errors->jump, 1);
    }
}

// The source: the file's bytes in memory when the file offers them, otherwise reads of up to 4096
// bytes. After the last byte it hands out an end-of-image marker, as often as asked.
constexpr u32 SourceChunk = 4096;
const JOCTET EndOfImage[2] = {0xFF, 0xD9};

struct JpegSource {
    // pub comes first because SourceInit and SourceFill cast cinfo->src back to JpegSource.
    // handedOut counts the bytes of memory given out so far.
    jpeg_source_mgr pub;
    FileBinary* file;
    const u8* memory;
    u32 memorySize;
    u32 handedOut;
    JOCTET* buffer;
};

void SourceInit(j_decompress_ptr cinfo)
{
    reinterpret_cast<JpegSource*>(cinfo->src)->handedOut = 0;
}

// In the memory case a 10000-byte file is handed out as 4096, 4096 and 1808 bytes, pointing
// straight into the buffer. After that, every call hands out the two-byte end marker. Returning
// TRUE means libjpeg never suspends waiting for data.
boolean SourceFill(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
    u32 count = 0;
    if (source->memory != nullptr) {
        count = std::min(SourceChunk, source->memorySize - source->handedOut);
        source->pub.next_input_byte = source->memory + source->handedOut;
        source->handedOut += count;
    } else {
        try {
            source->file->Read(source->buffer, 1, SourceChunk, &count);
        } catch (...) {
            count = 0;
        }
        source->pub.next_input_byte = source->buffer;
    }
    if (count == 0) {
        source->pub.next_input_byte = EndOfImage;
        count = sizeof EndOfImage;
    }
    source->pub.bytes_in_buffer = count;
    return TRUE;
}

void SourceSkip(j_decompress_ptr cinfo, long count)
{
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr* source = cinfo->src;
    // Each refill supplies at least two bytes, so the loop always advances, even past the end,
    // where it keeps consuming end markers.
    while (static_cast<unsigned long>(count) > source->bytes_in_buffer) {
        count -= static_cast<long>(source->bytes_in_buffer);
        SourceFill(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void SourceTerm(j_decompress_ptr) {}

void InstallSource(j_decompress_ptr cinfo, FileBinary& file)
{
    // The source comes from libjpeg's permanent pool, so jpeg_destroy_decompress releases it along
    // with everything else.
    auto* source = static_cast<JpegSource*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegSource)));
    std::memset(source, 0, sizeof *source);
    source->file = &file;
    source->memory = file.GetBuffer();
    source->memorySize = file.GetSize();
    // The 4096-byte chunk buffer is needed only when the file is not held in memory.
    if (source->memory == nullptr) {
        source->buffer = static_cast<JOCTET*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, SourceChunk));
    }
    source->pub.init_source = SourceInit;
    source->pub.fill_input_buffer = SourceFill;
    source->pub.skip_input_data = SourceSkip;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = SourceTerm;
    cinfo->src = &source->pub;
}

enum class Outcome { Ok, Incorrect, Unsupported, LibraryError };

Outcome Decode(FileBinary& file, Image& image, bool readPixels, char* message)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    JpegProgress progress;
    InstallErrorManager(errors);
    // Zeroing cinfo before the setjmp lets the error branch call jpeg_destroy_decompress even when
    // the failure came from jpeg_create_decompress itself.
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = &errors.pub;
    // This branch runs a second time after a longjmp from JpegErrorExit or the progress monitor.
    // The text is copied out before the decoder and its memory are destroyed.
    if (setjmp(errors.jump)) {
        std::memcpy(message, errors.message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&cinfo);
        return Outcome::LibraryError;
    }
    jpeg_create_decompress(&cinfo);
    // Without a backing store, memory beyond this ends the decode with an error.
    cinfo.mem->max_memory_to_use = static_cast<long>(3 * Image::MaxFileBytes);
    std::memset(&progress, 0, sizeof progress);
    progress.pub.progress_monitor = JpegProgressMonitor;
    progress.errors = &errors;
    cinfo.progress = &progress.pub;
    InstallSource(&cinfo, file);
    // Errors in the headers arrive at the setjmp branch above rather than as a return value.
    jpeg_read_header(&cinfo, TRUE);

    const u32 width = cinfo.image_width;
    const u32 height = cinfo.image_height;
    if (static_cast<u64>(width) * height == 0) {
        jpeg_destroy_decompress(&cinfo);
        return Outcome::Incorrect;
    }
    // One component gives an 8-bit grey image and three give a 24-bit one; four-component files (8
    // x 4 = 32) are refused as unsupported.
    const u32 bits = 8 * static_cast<u32>(cinfo.num_components);
    if ((bits != 8 && bits != 24) || !FitsReadLimits(width, height, bits)) {
        jpeg_destroy_decompress(&cinfo);
        return Outcome::Unsupported;
    }
    // Create may throw. The decoder is destroyed before the exception moves on, because no
    // destructor frees libjpeg's memory.
    try {
        image.Create(width, height, bits, readPixels);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    if (readPixels) {
        jpeg_start_decompress(&cinfo);
        // The output format is compared with what Create allocated, so scanlines cannot run past
        // the image buffer.
        if (static_cast<u32>(cinfo.output_components) * 8 != bits || cinfo.output_width != width ||
            cinfo.output_height != height) {
            jpeg_destroy_decompress(&cinfo);
            return Outcome::Unsupported;
        }
        const u64 rowBytes = static_cast<u64>(width) * (bits / 8);
        while (cinfo.output_scanline < height) {
            // Scanlines come top first; image rows are stored bottom-up.
            JSAMPROW row = image.GetData() + (height - 1 - cinfo.output_scanline) * rowBytes;
            // A scanline that does not arrive ends the decode as an incorrect file.
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
                jpeg_destroy_decompress(&cinfo);
                return Outcome::Incorrect;
            }
        }
        jpeg_finish_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    return Outcome::Ok;
}

bool Encode(std::FILE* out, const Image& image, i32 quality, char* message)
{
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    InstallErrorManager(errors);
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = &errors.pub;
    if (setjmp(errors.jump)) {
        std::memcpy(message, errors.message, JMSG_LENGTH_MAX);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    const int components = static_cast<int>(image.GetBits() / 8);
    // in_color_space has to be set before jpeg_set_defaults, which reads it. That call resets the
    // component counts, so they are set again afterwards.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    cinfo.input_components = components;
    jpeg_set_defaults(&cinfo);
    cinfo.input_components = components;
    cinfo.num_components = components;
    cinfo.image_width = image.GetWidth();
    cinfo.image_height = image.GetHeight();
    cinfo.data_precision = 8;
    cinfo.input_gamma = 1.0;
    // FALSE leaves the quantisation tables unclamped to baseline values.
    jpeg_set_quality(&cinfo, quality, FALSE);
    jpeg_stdio_dest(&cinfo, out);
    jpeg_start_compress(&cinfo, TRUE);
    const u64 rowBytes = static_cast<u64>(image.GetWidth()) * components;
    const u32 height = image.GetHeight();
    while (cinfo.next_scanline < height) {
        // Scanline 0 is the picture's top row, which is the image's last stored row. The
        // const_cast only fits libjpeg's non-const row type.
        JSAMPROW row = const_cast<u8*>(image.GetData()) + (height - 1 - cinfo.next_scanline) * rowBytes;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

// Colour files come out as R, G, B, greyscale files as one channel. A corrupt file is logged and
// refused; decoding never ends the process.
bool Image::ReadJPEG(FileBinary& file, bool readPixels)
{
    return ReadJPEG(file, readPixels, file.GetPath());
}

bool Image::ReadJPEG(FileBinary& file, bool readPixels, const std::wstring& path)
{
    char message[JMSG_LENGTH_MAX] = {};
    switch (Decode(file, *this, readPixels, message)) {
    case Outcome::Ok:
        return true;
    case Outcome::Incorrect:
        LogImageError(IncorrectFormatMessage(path));
        return false;
    case Outcome::Unsupported:
        LogImageError(UnsupportedFormatMessage(path));
        return false;
    // Only library errors carry text, either from libjpeg's formatter or from the scan limit.
    case Outcome::LibraryError:
        LogImageError(IncorrectFormatMessage(path) + L": " + CStringToWide(message));
        return false;
    }
    // This line is reached only for a value outside the enumeration.
    return false;
}

bool Image::SaveJPEG(const std::wstring& path, i32 quality)
{
    const Image* source = this;
    Image converted;
    // Any other depth, such as 32, is converted to 24 bits into converted, and source then points
    // to that copy.
    if (m_bits != 8 && m_bits != 24) {
        ConvertBits(24, &converted);
        source = &converted;
    }
    // The checks run on the image that is actually encoded, so a conversion that produced no
    // pixels is refused here.
    if (!source->HasPixels() || (source->m_bits != 8 && source->m_bits != 24) || source->m_width == 0 ||
        source->m_height == 0 || source->m_width > JPEG_MAX_DIMENSION || source->m_height > JPEG_MAX_DIMENSION) {
        LogImageError(FailedToSaveMessage(path));
        return false;
    }
    std::FILE* out = OpenOutputFile(path);
    if (out == nullptr) {
        LogImageError(FailedToSaveMessage(path));
        return false;
    }
    char message[JMSG_LENGTH_MAX] = {};
    const bool encoded = Encode(out, *source, quality, message);
    // fclose runs even after a failed encode, and its result counts, because buffered bytes may
    // only fail to write when the file is closed.
    const bool closed = std::fclose(out) == 0;
    if (!encoded || !closed) {
        // libjpeg's message is appended only when Encode itself failed.
        LogImageError(FailedToSaveMessage(path) + (encoded ? L"" : L": " + CStringToWide(message)));
        return false;
    }
    return true;
}

} // namespace LumoraEngine
