#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

class Image;
struct VideoVariables;

// Smallest power of two not below the value, from 1; 32768 for anything above 32768.
u32 NextPowerOfTwo(u32 value);
// True when the value equals its NextPowerOfTwo (so not 0, and nothing above 32768).
bool IsPowerOfTwo(u32 value);

// The pictures a texture is made from: read from the files its name resolves to (through the
// texture table), or handed in by the program. Level 0 is the colour picture, brought to power-of-
// two sizes within the device's limits; an optional alpha picture supplies level 0's alpha at upload;
// levels 1 and beyond form the mip chain.
class TextureImage {
public:
    // Names files: the name is resolved through the texture table (or probed).
    TextureImage(const std::string& name, bool mipMaps, bool showMipMaps);
    // Over pictures handed in (owned from here on; alpha may be null). They stay in memory.
    TextureImage(Image* color, Image* alpha, bool mipMaps, bool showMipMaps);
    TextureImage(const TextureImage&) = delete;
    TextureImage& operator=(const TextureImage&) = delete;
    virtual ~TextureImage();

    // The size of a deferred texture before it is loaded (from the image header or the DDS file).
    void ReadInfo();
    // Reads or prepares the pictures and builds the mip levels.
    void Load();
    // (Re)builds the mip chain from level 0.
    void BuildMipmaps();
    // Drops what can be read again: pictures read from files, and the mip chain.
    void ReleaseImages();

    // Level 0 is the colour picture when one is held; null for a level not held.
    Image* GetImage(u32 level) const;
    // The alpha picture for level 0 when a colour picture is held; null otherwise.
    Image* GetAlphaImage(u32 level) const;
    u32 GetLevelCount() const;
    u32 GetWidth() const { return m_width; }
    u32 GetHeight() const { return m_height; }
    u32 GetBits() const { return m_bits; }
    i32 GetFormat() const { return m_format; }
    bool HasMipmaps() const { return m_mipMaps || m_showMipMaps; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetImageFileName() const { return m_imageFile; }
    const std::string& GetAlphaFileName() const { return m_alphaFile; }
    u8 GetTableFlag() const { return m_tableFlag; }

    // One mip level from a source, with an optional alpha picture of the source's size.
    static void BuildMipLevel(const Image& source, const Image* alpha, Image& target);

private:
    bool IsDdsFile() const;
    // False when the DDS could not be read (logged).
    bool LoadDds();
    void LoadFiles();
    void FitPictures();
    void TakeSizeFromColor();

    VideoVariables* m_video = nullptr;
    std::string m_name;
    std::string m_imageFile;
    std::string m_alphaFile;
    bool m_fromFiles = false;
    std::unique_ptr<Image> m_color;
    std::unique_ptr<Image> m_alpha;
    u8 m_tableFlag = 0;
    bool m_mipMaps = false;
    bool m_showMipMaps = false;
    std::vector<std::unique_ptr<Image>> m_mipChain;
    u32 m_width = 0;
    u32 m_height = 0;
    u32 m_bits = 0;
    i32 m_format = 0;
};

} // namespace LumoraEngine
