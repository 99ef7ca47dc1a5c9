#pragma once

#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class FileBinary;

// The engine's in-memory picture. Rows are stored bottom-up (row 0 is the bottom line) with no
// padding; pixel (x, y) starts at byte (y * width + x) * bits / 8. 24-bit pixels are R, G, B; 32-bit
// pixels R, G, B, A (format 4) or B, G, R, A (format 5, the device's order). An 8-bit image is one
// channel: grey or alpha.
//
// Operations that produce a new picture take an optional target: with one, the result goes there
// and this image stays unchanged; without one, the result replaces this image.
class Image {
public:
    // Format codes.
    enum : i32 { FormatNone = 0, FormatGrey = 1, FormatRGB = 2, FormatRGBA = 4, FormatBGRA = 5 };

    // Limits every file reader enforces before allocating: the side of a picture and the byte size
    // of its pixel buffer.
    static constexpr u32 MaxFileSide = 16384;
    static constexpr u64 MaxFileBytes = 256ull * 1024 * 1024;

    Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    bool IsEmpty() const { return m_empty; }
    u32 GetWidth() const { return m_width; }
    u32 GetHeight() const { return m_height; }
    u32 GetBits() const { return m_bits; }
    u32 GetByteSize() const { return m_byteSize; }
    u8* GetData() { return m_data; }
    const u8* GetData() const { return m_data; }
    i32 GetFormat() const { return m_format; }

    // (Re)shapes the image. The buffer is kept when the geometry is unchanged. byteSize 0 means
    // width * height * bits / 8; format 0 derives the code from the bits. A size that does not fit
    // in 32 bits raises std::bad_alloc.
    void Create(u32 width, u32 height, u32 bits, bool allocate, u32 byteSize = 0, i32 format = 0);
    void Release();
    void CopyFrom(const Image& source);
    // 64 x 64 checkerboard of 8-pixel cells, yellow at (0, 0), black next to it.
    void CreateDefault();

    void ConvertBits(u32 bits, Image* target = nullptr);
    void SwapRedBlue(Image* target = nullptr);
    void FlipVertical(Image* target = nullptr);
    void FlipHorizontal(Image* target = nullptr);
    // Nearest-sample resize; the filter is accepted and not used.
    void ResizeTo(u32 width, u32 height, i32 filter, Image& target) const;
    void Resize(u32 width, u32 height, i32 filter = 0);
    void Fill(const Color& color, Image* target = nullptr);
    void Invert(Image* target = nullptr);
    // Copies the source with its lower-left corner at (x, y), cut at this image's edges.
    void Blit(u32 x, u32 y, const Image& source, Image* target = nullptr);
    // Blends the source at (x, y) by the source's alpha.
    void AlphaBlit(u32 x, u32 y, const Image& source, Image* target = nullptr);
    void CropTo(u32 x, u32 y, u32 width, u32 height, Image& target) const;
    void Crop(u32 x, u32 y, u32 width, u32 height);
    // Quarter turn clockwise.
    void Rotate90To(Image& target) const;
    void Rotate90();
    // Result: a 32-bit copy of this image whose alpha comes from the alpha source (8 bits: the value;
    // 24 bits: byte 2; 32 bits: the alpha byte), resized to this image's size when needed.
    void SetAlphaFromImage(const Image& alphaSource, Image* target = nullptr);

    // Positions outside the image and unsupported depths leave the outputs untouched.
    void GetPixelGrey(u32 x, u32 y, u8& grey) const;
    void GetPixelRGB(u32 x, u32 y, u8& r, u8& g, u8& b) const;
    void GetPixelRGBA(u32 x, u32 y, u8& r, u8& g, u8& b, u8& a) const;

    // File input and output; the format is chosen by the extension. With readPixels false only the
    // header is read: the image is shaped (width, height, depth) without pixels. Failures are logged.
    bool Load(const std::string& name, bool readPixels = true);
    bool LoadWide(const std::wstring& path, bool readPixels = true);
    bool Save(const std::wstring& path);

    bool LoadBMP(const std::string& name, bool readPixels = true);
    bool LoadBMP(const std::wstring& path, bool readPixels = true);
    bool LoadTGA(const std::string& name, bool readPixels = true);
    bool LoadTGA(const std::wstring& path, bool readPixels = true);
    bool LoadJPEG(const std::string& name, bool readPixels = true);
    bool LoadJPEG(const std::wstring& path, bool readPixels = true);
    bool LoadPNG(const std::string& name, bool readPixels = true);
    bool LoadPNG(const std::wstring& path, bool readPixels = true);

    bool ReadBMP(FileBinary& file, bool readPixels = true);
    bool ReadTGA(FileBinary& file, bool readPixels = true);
    bool ReadJPEG(FileBinary& file, bool readPixels = true);
    bool ReadPNG(FileBinary& file, bool readPixels = true);

    bool SaveBMP(const std::wstring& path);
    bool SaveTGA(const std::wstring& path);
    bool SaveJPEG(const std::wstring& path, i32 quality);
    bool SavePNG(const std::wstring& path);

private:
    // True when the buffer holds every pixel of the geometry at one of the given depths.
    bool HasPixels() const;
    u64 RowBytes() const;
    // The readers proper; path names the file in messages (a packed file's object has no path).
    bool ReadBMP(FileBinary& file, bool readPixels, const std::wstring& path);
    bool ReadTGA(FileBinary& file, bool readPixels, const std::wstring& path);
    bool ReadJPEG(FileBinary& file, bool readPixels, const std::wstring& path);
    bool ReadPNG(FileBinary& file, bool readPixels, const std::wstring& path);
    // Takes over a finished temporary result (its shape, pixels and format code).
    void TakeFrom(Image& temp);

    bool m_empty = true;
    u32 m_width = 0;
    u32 m_height = 0;
    u32 m_bits = 0;
    u32 m_byteSize = 0;
    u8* m_data = nullptr;
    i32 m_format = FormatNone;
};

} // namespace LumoraEngine
