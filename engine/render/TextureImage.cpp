/*
 * Builds the level pictures of one texture, either from files named through the texture table or
 * from pictures handed to the constructor. Construction only records sizes. ReadInfo fills them
 * for a deferred texture from the image header or the DDS file. Load reads the pictures, pads them
 * to power-of-two sizes within the device limits, takes the final size from the colour picture and
 * builds the mip chain by repeated halving. A DDS file skips fitting and mipmapping because only
 * its level 0 is read, and ReleaseImages drops the file-read pictures and the chain so that a
 * later Load can read them again.
 */
#include "engine/render/TextureImage.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MathTypes.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileSystem.h"
#include "engine/render/FileDDS.h"
#include "engine/render/Image.h"
#include "engine/render/TextureDevice.h"
#include "engine/render/TextureInfoBox.h"

namespace LumoraEngine {

namespace {

// Null when no Config instance exists; every caller below then treats the video variables as
// absent.
VideoVariables* CurrentVideoVariables()
{
    Config* config = Config::Instance();
    return config != nullptr ? config->GetVideoVariables() : nullptr;
}

// "r_use_mip_mapping" (on by default) and "r_show_mip_maps" (off by default).
bool UseMipMapping(const VideoVariables* video)
{
    // If the variables or this one variable are missing, the setting falls back to on, while
    // ShowMipMaps below falls back to off.
    return video == nullptr || video->useMipMapping == nullptr || *video->useMipMapping;
}

bool ShowMipMaps(const VideoVariables* video)
{
    return video != nullptr && video->showMipMaps != nullptr && *video->showMipMaps;
}

// Without a device there is no limit: the largest u32 is returned, so the std::min clamps below
// leave sizes unchanged.
u32 MaxWidth()
{
    const TextureDevice* device = GetTextureDevice();
    return device != nullptr ? device->GetMaxTextureWidth() : std::numeric_limits<u32>::max();
}

u32 MaxHeight()
{
    const TextureDevice* device = GetTextureDevice();
    return device != nullptr ? device->GetMaxTextureHeight() : std::numeric_limits<u32>::max();
}

std::wstring PowerOfTwoWarning(const std::string& file)
{
    return L"Texture Image: '" + StringToWide(file) + L"' image size should be power of two";
}

// Gives the lower-cased text FindExtension returns, or empty when it finds none; IsDdsFile
// compares the result with "dds".
std::string LowerExtension(const std::string& file)
{
    const char* extension = FindExtension(file.c_str());
    return extension == nullptr ? std::string() : ToLowerCopy(extension);
}

// A picture of the next power-of-two size holding the old one at its lower-left corner; the rest
// zero bytes.
void PadToPowerOfTwo(std::unique_ptr<Image>& picture)
{
    // Each side is rounded up separately, so a 300x200 picture becomes 512x256 at the same bit
    // depth; the picture is always replaced, so it is only called for a non-power-of-two size.
    auto padded = std::make_unique<Image>();
    padded->Create(NextPowerOfTwo(picture->GetWidth()), NextPowerOfTwo(picture->GetHeight()), picture->GetBits(),
                   true);
    padded->Fill(Color(0.0f, 0.0f, 0.0f, 0.0f));
    padded->Blit(0, 0, *picture);
    // The old picture is destroyed here and the caller's pointer now holds the padded one.
    picture = std::move(padded);
}

} // namespace

// Doubling stops at 32768, so 300 gives 512, 0 and 1 give 1, and 40000 gives 32768.
u32 NextPowerOfTwo(u32 value)
{
    u32 power = 1;
    while (power < value && power < 32768) {
        power <<= 1;
    }
    return power;
}

// 0 fails because NextPowerOfTwo gives 1, and so does anything above 32768; 65536 therefore counts
// as not a power of two.
bool IsPowerOfTwo(u32 value)
{
    return value == NextPowerOfTwo(value);
}

TextureImage::TextureImage(const std::string& name, bool mipMaps, bool showMipMaps)
    : m_video(CurrentVideoVariables()), m_name(name), m_fromFiles(true)
{
    // Both flags require the global mip setting, so turning mipmapping off also disables the show
    // flag.
    m_mipMaps = UseMipMapping(m_video) && mipMaps;
    m_showMipMaps = UseMipMapping(m_video) && showMipMaps;
    // A table entry gives the size without opening the file; otherwise the file names come from
    // probing and the size stays zero until ReadInfo or Load sets it.
    if (const TextureInfoEntry* entry = ResolveTextureName(m_name, m_imageFile, m_alphaFile)) {
        // Negative table values are clamped to 0 before the unsigned cast.
        m_width = static_cast<u32>(std::max(0, entry->GetWidth()));
        m_height = static_cast<u32>(std::max(0, entry->GetHeight()));
        m_bits = static_cast<u32>(std::max(0, entry->GetBits()));
        m_format = entry->GetFormat();
        m_tableFlag = entry->GetFlag();
    }
}

TextureImage::TextureImage(Image* color, Image* alpha, bool mipMaps, bool showMipMaps)
    : m_video(CurrentVideoVariables()), m_fromFiles(false), m_color(color), m_alpha(alpha)
{
    m_mipMaps = UseMipMapping(m_video) && mipMaps;
    m_showMipMaps = UseMipMapping(m_video) && showMipMaps;
    // A null colour picture is replaced by the default picture, so the size fields below always
    // have a picture to read.
    if (m_color == nullptr) {
        m_color = std::make_unique<Image>();
        m_color->CreateDefault();
    }
    m_width = std::min(m_color->GetWidth(), MaxWidth());
    m_height = std::min(m_color->GetHeight(), MaxHeight());
    // An alpha picture forces 32 bits; format 1 pairs with 24 bits and 3 with 32, the same mapping
    // ReadInfo and TakeSizeFromColor use.
    m_bits = m_alpha != nullptr || m_color->GetBits() == 32 ? 32 : 24;
    m_format = m_bits == 24 ? 1 : 3;
}

TextureImage::~TextureImage() = default;

bool TextureImage::IsDdsFile() const
{
    return LowerExtension(m_imageFile) == "dds";
}

void TextureImage::ReadInfo()
{
    if (m_width != 0 && m_height != 0 && m_bits == 0) {
        return;
    }
    if (!IsDdsFile()) {
        Image header;
        // The default picture is created only when loading fails and leaves no picture, so the
        // sizes below then come from it.
        if (!header.Load(m_imageFile, false) && header.IsEmpty()) {
            header.CreateDefault();
        }
        if (!IsPowerOfTwo(header.GetWidth()) || !IsPowerOfTwo(header.GetHeight())) {
            LogWarningText(PowerOfTwoWarning(m_imageFile));
        }
        // Sizes are only clamped to the device limits here, not padded, so they can differ from
        // what Load later produces for a non-power-of-two picture.
        m_width = std::min(header.GetWidth(), MaxWidth());
        m_height = std::min(header.GetHeight(), MaxHeight());
        m_bits = header.GetBits() == 32 ? 32 : 24;
        m_format = m_bits == 24 ? 1 : 3;
        return;
    }
    try {
        FileDDS dds(m_imageFile);
        m_width = dds.GetWidth();
        m_height = dds.GetHeight();
        // A DDS texture always reports 32 bits here, while its format comes from the file.
        m_bits = 32;
        m_format = dds.GetFormat();
        // The file stores level 0 alone, whatever its header says.
        m_mipMaps = false;
        m_showMipMaps = false;
    } catch (const FileError& error) {
        // A failed read is logged and leaves the size fields as they were.
        LogText(error.GetMessage());
    }
}

bool TextureImage::LoadDds()
{
    // The fresh colour picture is kept even when reading fails; Load then discards it.
    m_color = std::make_unique<Image>();
    try {
        FileDDS dds(m_imageFile);
        if (!dds.LoadLevel(0, *m_color)) {
            return false;
        }
        m_width = m_color->GetWidth();
        m_height = m_color->GetHeight();
        m_bits = m_color->GetBits() == 32 ? 32 : 24;
        m_format = dds.GetFormat();
        // Only level 0 is stored: the texture has no further levels to sample.
        m_mipMaps = false;
        m_showMipMaps = false;
        // Clearing the chain keeps GetLevelCount at 1 after a reload.
        m_mipChain.clear();
        return true;
    } catch (const FileError& error) {
        LogText(error.GetMessage());
        return false;
    }
}

void TextureImage::LoadFiles()
{
    if (m_color == nullptr) {
        m_color = std::make_unique<Image>();
        m_color->Load(m_imageFile, true);
        if (m_color->IsEmpty()) {
            m_color->CreateDefault();
        }
        if (!m_alphaFile.empty()) {
            m_alpha = std::make_unique<Image>();
            m_alpha->Load(m_alphaFile, true);
            if (m_alpha->IsEmpty()) {
                m_alpha.reset();
            }
        }
    }
}

void TextureImage::Load()
{
    // This branch runs only when no picture is held yet, so handed-in or already loaded pictures
    // skip the DDS path.
    if (m_color == nullptr && IsDdsFile()) {
        if (LoadDds()) {
            return;
        }
        // On failure the DDS state is dropped and the default picture becomes level 0; the
        // ordinary path below then fits it and builds its mip chain.
        ReleaseImages();
        m_alpha.reset();
        m_color = std::make_unique<Image>();
        m_color->CreateDefault();
    }
    // The order matters: LoadFiles provides the pictures, FitPictures settles their sizes before
    // TakeSizeFromColor reads them, and the chain is built from the fitted level 0.
    LoadFiles();
    FitPictures();
    TakeSizeFromColor();
    BuildMipmaps();
}

void TextureImage::FitPictures()
{
    // Alpha is resized to the colour picture first, so the padding and clamping below keep both
    // pictures the same size.
    if (m_alpha != nullptr &&
        (m_alpha->GetWidth() != m_color->GetWidth() || m_alpha->GetHeight() != m_color->GetHeight())) {
        LogWarningText(L"Texture Image: '" + StringToWide(m_alphaFile) + L"' image size should be the same as '" +
             StringToWide(m_imageFile) + L"'");
        m_alpha->Resize(m_color->GetWidth(), m_color->GetHeight());
    }
    if (!IsPowerOfTwo(m_color->GetWidth()) || !IsPowerOfTwo(m_color->GetHeight())) {
        LogWarningText(PowerOfTwoWarning(m_imageFile));
        // Padding keeps the existing pixels where they are, and the alpha picture gets the same
        // padding.
        PadToPowerOfTwo(m_color);
        if (m_alpha != nullptr) {
            PadToPowerOfTwo(m_alpha);
        }
    }
    const u32 maxWidth = MaxWidth();
    const u32 maxHeight = MaxHeight();
    // Clamping happens after padding; for example, 4096x512 with a 2048 width limit gives
    // 2048x512.
    if (m_color->GetWidth() > maxWidth || m_color->GetHeight() > maxHeight) {
        const u32 width = std::min(m_color->GetWidth(), maxWidth);
        const u32 height = std::min(m_color->GetHeight(), maxHeight);
        m_color->Resize(width, height);
        if (m_alpha != nullptr) {
            m_alpha->Resize(width, height);
        }
    }
}

void TextureImage::TakeSizeFromColor()
{
    m_width = m_color->GetWidth();
    m_height = m_color->GetHeight();
    m_bits = m_alpha != nullptr || m_color->GetBits() == 32 ? 32 : 24;
    m_format = m_bits == 24 ? 1 : 3;
}

void TextureImage::BuildMipmaps()
{
    // With neither flag set, any existing chain is left as it is.
    if (!m_mipMaps && !m_showMipMaps) {
        return;
    }
    m_mipChain.clear();
    if (m_color == nullptr || m_color->IsEmpty()) {
        return;
    }
    const bool mark = ShowMipMaps(m_video);
    // There is one level per halving of the longer side: 256x64 gives n = 128, 64, …, 1, which is
    // eight levels from 128x32 down to 1x1, because BuildMipLevel keeps each side at least 1.
    u32 n = std::max(m_color->GetWidth(), m_color->GetHeight()) / 2;
    while (n != 0) {
        auto level = std::make_unique<Image>();
        // Only the first level takes the alpha picture and carries it in its fourth byte, so later
        // levels average alpha from their source.
        if (m_mipChain.empty()) {
            BuildMipLevel(*m_color, m_alpha.get(), *level);
        } else {
            BuildMipLevel(*m_mipChain.back(), nullptr, *level);
        }
        const u32 bytes = level->GetBits() / 8;
        // With r_show_mip_maps on, the first three bytes of every pixel in each chain level are
        // overwritten: green when mipmapping is on, red when only the show flag built the chain.
        // Level 0 and pictures under 3 bytes per pixel are left untouched.
        if (mark && bytes >= 3) {
            const u8 r = m_mipMaps ? 0 : 255;
            const u8 g = m_mipMaps ? 255 : 0;
            u8* p = level->GetData();
            const size_t count = static_cast<size_t>(level->GetWidth()) * level->GetHeight();
            for (size_t i = 0; i < count; ++i, p += bytes) {
                p[0] = r;
                p[1] = g;
                p[2] = 0;
            }
        }
        m_mipChain.push_back(std::move(level));
        n /= 2;
    }
}

void TextureImage::BuildMipLevel(const Image& source, const Image* alpha, Image& target)
{
    const u32 sw = source.GetWidth();
    const u32 sh = source.GetHeight();
    const u32 sb = source.GetBits() / 8;
    // Each side halves but never drops below 1, so 5x1 gives 2x1; the last column or row of an odd
    // side is not sampled.
    const u32 tw = std::max(1u, sw / 2);
    const u32 th = std::max(1u, sh / 2);
    // An alpha picture makes the target 4 bytes per pixel whatever the source depth.
    const u32 tb = alpha != nullptr ? 4 : sb;
    target.Create(tw, th, tb * 8, true);
    // For an empty or undersized source, the target is still created at its size but nothing is
    // written into it.
    if (sw == 0 || sh == 0 || sb == 0 || source.GetData() == nullptr ||
        static_cast<u64>(sw) * sh * sb > source.GetByteSize()) {
        return;
    }
    const u8* src = source.GetData();
    u8* out = target.GetData();
    auto at = [](const u8* data, u32 width, u32 x, u32 y, u32 bytes) {
        return data + (static_cast<size_t>(y) * width + x) * bytes;
    };
    const u8* alphaData = nullptr;
    u32 aw = 0;
    u32 ah = 0;
    u32 ab = 0;
    // An unusable alpha picture leaves alphaData null, and the alpha byte then becomes 255 below.
    if (alpha != nullptr && alpha->GetData() != nullptr && alpha->GetBits() >= 8) {
        aw = alpha->GetWidth();
        ah = alpha->GetHeight();
        ab = alpha->GetBits() / 8;
        if (aw > 0 && ah > 0 && static_cast<u64>(aw) * ah * ab <= alpha->GetByteSize()) {
            alphaData = alpha->GetData();
        }
    }
    for (u32 y = 0; y < th; ++y) {
        const u32 y0 = std::min(2 * y, sh - 1);
        // A one-pixel-high source reuses its single row; the width case below works the same way.
        const u32 y1 = sh == 1 ? y0 : std::min(2 * y + 1, sh - 1);
        for (u32 x = 0; x < tw; ++x) {
            const u32 x0 = std::min(2 * x, sw - 1);
            const u32 x1 = sw == 1 ? x0 : std::min(2 * x + 1, sw - 1);
            const u8* p[4] = {at(src, sw, x0, y0, sb), at(src, sw, x1, y0, sb), at(src, sw, x0, y1, sb),
                              at(src, sw, x1, y1, sb)};
            u8* t = out + (static_cast<size_t>(y) * tw + x) * tb;
            if (alpha == nullptr) {
                for (u32 c = 0; c < sb; ++c) {
                    // Rounded average of the 2x2 block: 10, 11, 12 and 13 give (46 + 2) / 4 = 12.
                    t[c] = static_cast<u8>((p[0][c] + p[1][c] + p[2][c] + p[3][c] + 2) / 4);
                }
                continue;
            }
            for (u32 c = 0; c < 3; ++c) {
                // A one-byte source is grey, so its single channel fills red, green and blue.
                const u32 k = sb == 1 ? 0 : c;
                t[c] = static_cast<u8>((p[0][k] + p[1][k] + p[2][k] + p[3][k] + 2) / 4);
            }
            if (alphaData == nullptr) {
                t[3] = 255;
                continue;
            }
            // Alpha is read from the fourth byte of a 32-bit alpha picture and from the first byte
            // otherwise.
            const u32 channel = ab == 4 ? 3 : 0;
            // Coordinates are clamped to the alpha picture's own size in case it is smaller than
            // the source.
            const u32 ax0 = std::min(x0, aw - 1);
            const u32 ax1 = std::min(x1, aw - 1);
            const u32 ay0 = std::min(y0, ah - 1);
            const u32 ay1 = std::min(y1, ah - 1);
            t[3] = static_cast<u8>((at(alphaData, aw, ax0, ay0, ab)[channel] + at(alphaData, aw, ax1, ay0, ab)[channel] +
                                    at(alphaData, aw, ax0, ay1, ab)[channel] + at(alphaData, aw, ax1, ay1, ab)[channel] +
                                    2) /
                                   4);
        }
    }
}

void TextureImage::ReleaseImages()
{
    // Handed-in pictures are kept because they cannot be read again; the chain is dropped in every
    // case.
    if (m_fromFiles) {
        m_color.reset();
        m_alpha.reset();
    }
    m_mipChain.clear();
}

Image* TextureImage::GetImage(u32 level) const
{
    if (m_color != nullptr) {
        if (level == 0) {
            return m_color.get();
        }
        // Level n is chain entry n - 1; level 0 returned above, so the unsigned subtraction cannot
        // wrap here.
        return level - 1 < m_mipChain.size() ? m_mipChain[level - 1].get() : nullptr;
    }
    // Without a colour picture, the chain is indexed from 0.
    return level < m_mipChain.size() ? m_mipChain[level].get() : nullptr;
}

Image* TextureImage::GetAlphaImage(u32 level) const
{
    return m_color != nullptr && level == 0 ? m_alpha.get() : nullptr;
}

u32 TextureImage::GetLevelCount() const
{
    // Level 0 is counted only while a colour picture is held.
    return static_cast<u32>(m_mipChain.size()) + (m_color != nullptr ? 1 : 0);
}

} // namespace LumoraEngine
