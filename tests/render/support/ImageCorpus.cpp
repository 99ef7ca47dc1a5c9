/*
 * Builds image files byte by byte in memory from a picture made by MakePicture, whose rows are
 * stored bottom-up with tightly packed channels. MakeBmp and MakeTga fill their headers directly
 * with the little-endian Put16 and Put32. MakePng and MakeJpeg hand rows to libpng and libjpeg and
 * capture the output in a vector. Each builder reverses or keeps the row order as its format
 * needs. MakeImageCorpus calls every builder with a fixed list of layouts and file names, and
 * WriteImageCorpus stores that list in a folder through WriteFileBytes.
 */
#include "render/support/ImageCorpus.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

#include "engine/render/Image.h"

using namespace LumoraEngine;

namespace ImageCorpus {

namespace {

// Little-endian, low byte first, as BMP and TGA headers need; the bytes at and at + 1 must already
// exist in out.
void Put16(Bytes& out, size_t at, u32 v)
{
    out[at] = static_cast<u8>(v);
    out[at + 1] = static_cast<u8>(v >> 8);
}

// Little-endian write into existing bytes; for example 2835 is written as 13 0B 00 00.
void Put32(Bytes& out, size_t at, u32 v)
{
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<u8>(v >> (8 * i));
    }
}

// Assumes rows without padding, so the offset is (y * width + x) * bytes per pixel; in a 13-wide
// 24-bit picture, pixel (2, 1) starts at byte 45.
const u8* PixelAt(const Image& image, u32 x, u32 y)
{
    return image.GetData() + (static_cast<size_t>(y) * image.GetWidth() + x) * (image.GetBits() / 8);
}

// The file bytes of one TGA pixel.
void TgaPixel(const u8* in, u32 bits, bool bits16, Bytes& out)
{
    // Example: R 255, G 128, B 0, alpha 200 gives 0x8000 | 31 << 10 | 16 << 5 = 0xFE00, written as
    // 00 FE.
    if (bits16) {
        const u32 v = (in[3] >= 128 ? 0x8000u : 0u) | (static_cast<u32>(in[0] >> 3) << 10) |
                      (static_cast<u32>(in[1] >> 3) << 5) | (in[2] >> 3);
        out.push_back(static_cast<u8>(v));
        out.push_back(static_cast<u8>(v >> 8));
    } else if (bits == 8) {
        out.push_back(in[0]);
    } else {
        // Truecolour TGA stores B, G, R and then alpha, the reverse of the picture's channel
        // order.
        out.push_back(in[2]);
        out.push_back(in[1]);
        out.push_back(in[0]);
        if (bits == 32) {
            out.push_back(in[3]);
        }
    }
}

// Run-length packets over a stream of equally sized pixels; runs may cross rows.
Bytes RunLengthEncode(const Bytes& stream, size_t pixelSize)
{
    Bytes out;
    const size_t count = stream.size() / pixelSize;
    auto same = [&](size_t a, size_t b) {
        return std::memcmp(&stream[a * pixelSize], &stream[b * pixelSize], pixelSize) == 0;
    };
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        // A repeat packet holds at most 128 pixels, since the header's low seven bits store the
        // count minus one.
        while (i + run < count && run < 128 && same(i, i + run)) {
            ++run;
        }
        if (run >= 2) {
            out.push_back(static_cast<u8>(0x80 | (run - 1)));
            out.insert(out.end(), stream.begin() + i * pixelSize, stream.begin() + (i + 1) * pixelSize);
            i += run;
            continue;
        }
        size_t literal = 1;
        // A literal packet grows until it has 128 pixels or the next two pixels are equal, so that
        // pair can start a repeat packet. Example: A A A B C D D becomes 0x82 A, then 0x01 B C,
        // then 0x81 D.
        while (i + literal < count && literal < 128 && !(i + literal + 1 < count && same(i + literal, i + literal + 1))) {
            ++literal;
        }
        out.push_back(static_cast<u8>(literal - 1));
        out.insert(out.end(), stream.begin() + i * pixelSize, stream.begin() + (i + literal) * pixelSize);
        i += literal;
    }
    return out;
}

void PngWriteToBytes(png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the Bytes passed to png_set_write_fn, so the data libpng emits is appended
    // in order.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output goes to memory, so there is nothing to flush.
void PngFlush(png_structp) {}

} // namespace

void MakePicture(Image& image, u32 width, u32 height, u32 bits, u32 seed)
{
    image.Create(width, height, bits, true);
    u8* p = image.GetData();
    for (u32 y = 0; y < height; ++y) {
        for (u32 x = 0; x < width; ++x) {
            // Smooth, without wrap-around edges, so that JPEG keeps it closely; varied enough to show a
            // misplaced row or channel.
            const u32 r = x * 200 / (width > 1 ? width - 1 : 1) + seed * 13 % 50;
            const u32 g = y * 200 / (height > 1 ? height - 1 : 1) + seed * 7 % 50;
            const u32 b = (x + y) * 150 / (width + height > 2 ? width + height - 2 : 1) + seed * 3 % 100;
            // Alpha rises by 16 for each column and 8 for each row, modulo 256, so it varies apart
            // from the colour ramps.
            const u32 a = (x * 16 + y * 8 + 64) % 256;
            const u32 values[4] = {r, g, b, a};
            // An 8-bit picture gets one grey byte, the mean of r and g; wider pictures take R, G,
            // B and, at 32 bits, A. Example with seed 1 at column 12 of 13: r = 200 + 13 = 213.
            for (u32 c = 0; c < bits / 8; ++c) {
                *p++ = static_cast<u8>(bits == 8 ? (r + g) / 2 : values[c]);
            }
        }
    }
}

Bytes MakeBmp(const Image& picture, const BmpLayout& layout)
{
    const u32 width = picture.GetWidth();
    const u32 height = picture.GetHeight();
    const u32 bpp = layout.bitsPerPixel;
    const size_t rowBytes = static_cast<size_t>(width) * bpp / 8;
    // Rows are padded to a multiple of four bytes: a 5-pixel 24-bit row of 15 bytes takes 16.
    const size_t stride = (rowBytes + 3) & ~static_cast<size_t>(3);
    // With the 40-byte info header, bit fields add 12 bytes of R, G, B masks after it; the larger
    // headers hold the masks inside themselves.
    const size_t headersEnd = 14 + layout.infoSize + (layout.bitFields && layout.infoSize == 40 ? 12 : 0);
    // A palette count of 0 still writes 256 entries, while the header field at offset 46 keeps the
    // 0.
    const size_t paletteCount = bpp == 8 ? (layout.paletteCount != 0 ? layout.paletteCount : 256) : 0;
    const size_t dataOffset = headersEnd + 4 * paletteCount + layout.gap;
    // dropLastPadding trims only the final row's padding from the file size.
    const size_t pixelBytes = stride * height - (layout.dropLastPadding ? stride - rowBytes : 0);

    // Zero-filled, so row padding, the gap and any header field not set below stay zero.
    Bytes out(dataOffset + pixelBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<u32>(out.size()));
    Put32(out, 10, static_cast<u32>(dataOffset));
    Put32(out, 14, layout.infoSize);
    Put32(out, 18, width);
    // Top-down files store the height negated, in two's complement.
    Put32(out, 22, layout.topDown ? static_cast<u32>(-static_cast<i32>(height)) : height);
    Put16(out, 26, 1);
    Put16(out, 28, bpp);
    Put32(out, 30, layout.bitFields ? 3 : 0);
    Put32(out, 34, static_cast<u32>(stride * height));
    Put32(out, 38, 2835);
    Put32(out, 42, 2835);
    Put32(out, 46, layout.paletteCount);
    // Offset 54 follows the 14-byte file header and 40 bytes of info. For the 108- and 124-byte
    // headers these offsets lie inside the header, which alone has room for the alpha mask at 66.
    if (layout.infoSize > 40 || layout.bitFields) {
        Put32(out, 54, 0x00FF0000);
        Put32(out, 58, 0x0000FF00);
        Put32(out, 62, 0x000000FF);
        if (layout.infoSize > 40) {
            Put32(out, 66, 0xFF000000);
        }
    }
    for (size_t k = 0; k < paletteCount; ++k) {
        // Entry k has B, G and R all equal to k with the fourth byte left 0, so index k reads back
        // as grey k.
        std::memset(&out[headersEnd + 4 * k], static_cast<int>(k), 3);
    }
    for (u32 r = 0; r < height; ++r) {
        // Picture rows are already bottom-up like a default BMP, so only top-down files reverse
        // them.
        const u32 y = layout.topDown ? height - 1 - r : r;
        u8* row = &out[dataOffset + r * stride];
        for (u32 x = 0; x < width; ++x) {
            const u8* in = PixelAt(picture, x, y);
            if (bpp == 8) {
                // An 8-bit BMP stores the grey level itself as the palette index.
                row[x] = in[0];
            } else {
                u8* o = row + x * (bpp / 8);
                o[0] = in[2];
                o[1] = in[1];
                o[2] = in[0];
                if (bpp == 32) {
                    o[3] = in[3];
                }
            }
        }
    }
    return out;
}

Bytes MakeTga(const Image& picture, const TgaLayout& layout, bool bits16)
{
    const u32 bits = picture.GetBits();
    const u32 depth = bits16 ? 16 : bits;
    const u32 width = picture.GetWidth();
    const u32 height = picture.GetHeight();
    const bool mapped = bits == 8 && layout.colourMap;
    // Type 1 is colour-mapped, 3 grey and 2 truecolour; bit 3 marks run-length, giving 9, 11 and
    // 10.
    u8 type = bits == 8 ? (mapped ? 1 : 3) : 2;
    if (layout.runLength) {
        type |= 8;
    }
    Bytes out(18, 0);
    out[0] = layout.idLength;
    out[1] = mapped ? 1 : 0;
    out[2] = type;
    Put16(out, 5, mapped ? 256 : 0);
    out[7] = mapped ? 24 : 0;
    Put16(out, 12, width);
    Put16(out, 14, height);
    out[16] = static_cast<u8>(depth);
    // Descriptor: bit 5 marks a top-left origin, and the low bits give the count of alpha bits, 8
    // for 32-bit and 1 for 16-bit pixels.
    out[17] = static_cast<u8>((layout.topLeft ? 0x20 : 0) | (depth == 32 ? 8 : (depth == 16 ? 1 : 0)));
    // The ID field follows the 18-byte header, then the 256-entry map of 24-bit greys.
    out.insert(out.end(), layout.idLength, 'I');
    if (mapped) {
        for (u32 k = 0; k < 256; ++k) {
            out.insert(out.end(), 3, static_cast<u8>(k));
        }
    }
    Bytes stream;
    for (u32 i = 0; i < height; ++i) {
        // Top-left files start from the picture's last row, which is its top.
        const u32 y = layout.topLeft ? height - 1 - i : i;
        for (u32 x = 0; x < width; ++x) {
            TgaPixel(PixelAt(picture, x, y), bits, bits16, stream);
        }
    }
    if (layout.runLength) {
        // Packets span the whole pixel stream, so runs can cross rows; colour-mapped indices count
        // as 1-byte pixels.
        stream = RunLengthEncode(stream, depth / 8);
    }
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

Bytes MakePng(const Image& picture, const PngLayout& layout)
{
    const u32 width = picture.GetWidth();
    const u32 height = picture.GetHeight();
    const u32 bits = picture.GetBits();
    const int type = layout.colorType;
    const int depth = layout.bitDepth;
    // Samples per pixel: 1 for grey and palette, 2 for grey-alpha, 3 for RGB, 4 for RGBA.
    const int channels = type == 0 || type == 3 ? 1 : (type == 4 ? 2 : (type == 2 ? 3 : 4));

    // Rows top first, in the file's sample layout.
    std::vector<Bytes> rows(height);
    for (u32 i = 0; i < height; ++i) {
        // PNG rows go top first, so file row i is picture row height - 1 - i.
        const u32 y = height - 1 - i;
        Bytes samples;
        for (u32 x = 0; x < width; ++x) {
            const u8* in = PixelAt(picture, x, y);
            const u8 alpha = bits == 32 ? in[3] : 255;
            if (channels == 1) {
                samples.push_back(in[0]);
            } else if (channels == 2) {
                samples.push_back(in[0]);
                samples.push_back(alpha);
            } else {
                samples.push_back(in[0]);
                // An 8-bit picture repeats its grey in all three colour channels.
                samples.push_back(bits == 8 ? in[0] : in[1]);
                samples.push_back(bits == 8 ? in[0] : in[2]);
                if (channels == 4) {
                    samples.push_back(alpha);
                }
            }
        }
        Bytes& row = rows[i];
        if (depth == 16) {
            // A 16-bit sample repeats the byte, so 0x80 becomes 0x8080, that is s * 257.
            for (u8 s : samples) {
                row.push_back(s);
                row.push_back(s);
            }
        } else if (depth < 8) {
            // Below 8 bits each sample keeps only its top bits, packed from the high end of each
            // byte; at depth 4, sample 0xB7 at k 1 puts 0xB in the low nibble of byte 0.
            row.assign((samples.size() * depth + 7) / 8, 0);
            for (size_t k = 0; k < samples.size(); ++k) {
                const u32 v = samples[k] >> (8 - depth);
                const size_t bit = k * depth;
                row[bit / 8] |= static_cast<u8>(v << (8 - depth - bit % 8));
            }
        } else {
            row = samples;
        }
    }

    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // These point into rows, which must stay alive until png_write_image has run.
    std::vector<png_bytep> pointers(height);
    for (u32 i = 0; i < height; ++i) {
        pointers[i] = rows[i].data();
    }
    // libpng jumps back here on an error in any later call; the structs are freed and the error
    // becomes an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("MakePng: libpng failed");
    }
    png_set_write_fn(png, &out, PngWriteToBytes, PngFlush);
    png_set_IHDR(png, info, width, height, depth, type, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    if (type == 3) {
        for (int k = 0; k < 256; ++k) {
            palette[k].red = palette[k].green = palette[k].blue = static_cast<png_byte>(k);
        }
        // Palette entry k is grey k, so an index written from the grey level reads back as that
        // grey.
        png_set_PLTE(png, info, palette, 256);
    }
    png_byte paletteAlpha[1] = {128};
    png_color_16 transparent;
    // Zeroed so the tRNS colour has 0 in every channel.
    std::memset(&transparent, 0, sizeof transparent);
    if (layout.transparency) {
        if (type == 3) {
            // A single alpha value covers only entry 0, making it half transparent; the entries
            // after it stay opaque.
            png_set_tRNS(png, info, paletteAlpha, 1, nullptr);
        } else {
            png_set_tRNS(png, info, nullptr, 0, &transparent);
        }
    }
    png_write_info(png, info);
    // When Adam7 interlacing is set, png_write_image writes every pass itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes MakeJpeg(const Image& picture, const JpegLayout& layout)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buffer and sets size as it writes; the bytes are copied out and the buffer
    // is released with free below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    const int components = static_cast<int>(picture.GetBits() / 8);
    cinfo.image_width = picture.GetWidth();
    cinfo.image_height = picture.GetHeight();
    cinfo.input_components = components;
    // One component gives a greyscale JPEG; anything else is written as RGB.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, layout.quality, TRUE);
    if (layout.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = static_cast<size_t>(picture.GetWidth()) * components;
    while (cinfo.next_scanline < cinfo.image_height) {
        // Scanline n is picture row height - 1 - n, since the picture is bottom-up and JPEG is
        // top-down.
        JSAMPROW row = const_cast<u8*>(picture.GetData()) + (cinfo.image_height - 1 - cinfo.next_scanline) * rowBytes;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    // Drops the last two bytes, which hold the final marker.
    if (layout.stripEndMarker && out.size() >= 2) {
        out.resize(out.size() - 2);
    }
    return out;
}

std::vector<CorpusFile> MakeImageCorpus()
{
    std::vector<CorpusFile> files;
    Image grey, rgb, rgba, odd;
    // At 13 x 7 a 24-bit row is 39 bytes, so BMP rows need padding; the 5 x 3 picture uses seed 3
    // for different colours.
    MakePicture(grey, 13, 7, 8);
    MakePicture(rgb, 13, 7, 24);
    MakePicture(rgba, 13, 7, 32);
    MakePicture(odd, 5, 3, 24, 3);

    BmpLayout bmp;
    files.push_back({"rgb24.bmp", MakeBmp(rgb, bmp)});
    files.push_back({"odd24.bmp", MakeBmp(odd, bmp)});
    // bmp is reused, so each change carries over: the bit-fields file is also 32-bit.
    bmp.bitsPerPixel = 8;
    files.push_back({"grey8.bmp", MakeBmp(grey, bmp)});
    bmp.bitsPerPixel = 32;
    files.push_back({"rgba32.bmp", MakeBmp(rgba, bmp)});
    bmp.bitFields = true;
    files.push_back({"rgba32-bitfields.bmp", MakeBmp(rgba, bmp)});
    BmpLayout v4;
    v4.infoSize = 108;
    files.push_back({"rgb24-v4.bmp", MakeBmp(rgb, v4)});
    BmpLayout v5;
    v5.infoSize = 124;
    v5.bitsPerPixel = 32;
    v5.bitFields = true;
    files.push_back({"rgba32-v5.bmp", MakeBmp(rgba, v5)});
    BmpLayout topDown;
    topDown.topDown = true;
    topDown.gap = 6;
    files.push_back({"rgb24-topdown.bmp", MakeBmp(rgb, topDown)});

    // There are four layouts with five TGA files each. A fresh TgaLayout for each pass clears
    // colourMap, and top-left files also carry a 5-byte ID.
    for (bool runLength : {false, true}) {
        for (bool topLeft : {false, true}) {
            TgaLayout tga;
            tga.runLength = runLength;
            tga.topLeft = topLeft;
            tga.idLength = topLeft ? 5 : 0;
            const std::string suffix = std::string(runLength ? "-rle" : "") + (topLeft ? "-top" : "-bottom");
            files.push_back({"grey8" + suffix + ".tga", MakeTga(grey, tga)});
            files.push_back({"rgb24" + suffix + ".tga", MakeTga(rgb, tga)});
            files.push_back({"rgba32" + suffix + ".tga", MakeTga(rgba, tga)});
            files.push_back({"argb16" + suffix + ".tga", MakeTga(rgba, tga, true)});
            tga.colourMap = true;
            files.push_back({"mapped8" + suffix + ".tga", MakeTga(grey, tga)});
        }
    }

    struct PngCase {
        const char* name;
        PngLayout layout;
        const Image* picture;
    };
    // The layout fields are, in order, colour type, bit depth, interlaced and transparency. The
    // grey-alpha file takes the RGBA picture's first channel as its grey.
    const PngCase pngs[] = {
        {"rgb8.png", {2, 8, false, false}, &rgb},
        {"rgba8.png", {6, 8, false, false}, &rgba},
        {"rgb16.png", {2, 16, false, false}, &rgb},
        {"rgba16-interlaced.png", {6, 16, true, false}, &rgba},
        {"grey8.png", {0, 8, false, false}, &grey},
        {"grey4.png", {0, 4, false, false}, &grey},
        {"grey1-trns.png", {0, 1, false, true}, &grey},
        {"greyalpha8.png", {4, 8, false, false}, &rgba},
        {"palette.png", {3, 8, false, false}, &grey},
        {"palette-trns.png", {3, 8, false, true}, &grey},
        {"rgb8-trns-interlaced.png", {2, 8, true, true}, &rgb},
    };
    for (const PngCase& c : pngs) {
        files.push_back({c.name, MakePng(*c.picture, c.layout)});
    }

    // {} keeps the defaults: baseline, quality 90, end marker kept.
    files.push_back({"rgb.jpg", MakeJpeg(rgb, {})});
    files.push_back({"grey.jpg", MakeJpeg(grey, {})});
    files.push_back({"rgb-progressive.jpg", MakeJpeg(odd, {true, 80, false})});
    files.push_back({"rgb-no-end.jpg", MakeJpeg(rgb, {false, 75, true})});
    // 43 files in all: 8 BMP, 20 TGA, 11 PNG and 4 JPEG.
    return files;
}

void WriteImageCorpus(const std::filesystem::path& folder)
{
    // Missing parent folders are created too; files already present are overwritten, since
    // WriteFileBytes truncates.
    std::filesystem::create_directories(folder);
    for (const CorpusFile& file : MakeImageCorpus()) {
        WriteFileBytes(folder / file.name, file.bytes);
    }
}

Bytes ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace ImageCorpus
