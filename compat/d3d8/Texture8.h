#pragma once

// Managed-pool 2D texture of the software device: every level kept in system memory in the form
// LockRect hands out, plus, for block-compressed formats, the level decoded to ARGB for sampling.

#include "compat/d3d8/d3d8.h"

#include <cstdint>
#include <vector>

namespace D3D8Soft {

// A level as the sampler sees it: width x height ARGB words, row 0 first; alphaOr is ORed into every
// texel (0xFF000000 for formats without alpha).
struct SampleLevel {
    const std::uint32_t* texels = nullptr;
    int width = 0;
    int height = 0;
    std::uint32_t alphaOr = 0;
};

class Texture8 final : public IDirect3DTexture8 {
public:
    // D3D_OK and a texture with one reference, or D3DERR_INVALIDCALL for sizes or formats the
    // device cannot make.
    static HRESULT Create(UINT width, UINT height, UINT levels, D3DFORMAT format, UINT maxWidth, UINT maxHeight,
                          Texture8** texture);

    ULONG AddRef() override;
    ULONG Release() override;
    DWORD GetLevelCount() override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    std::uint64_t Serial() const { return m_serial; }
    // Raised whenever the texels may have changed (a level unlocked after a writing lock).
    std::uint64_t Version() const { return m_version; }
    // True while a level is locked for writing: its texels may change at any moment.
    bool OpenForWriting() const;
    ULONG RefCount() const { return m_refs; }
    D3DFORMAT Format() const { return m_format; }
    UINT LevelCountValue() const { return static_cast<UINT>(m_levels.size()); }
    UINT LevelWidth(UINT level) const { return m_levels[level].width; }
    UINT LevelHeight(UINT level) const { return m_levels[level].height; }
    SampleLevel Level(UINT level) const;
    // Draws recorded for a later frame that read this texture (Bands.h): while there are any, a
    // change or the end of the texture draws them first.
    void AddPendingUse() const;
    void RemovePendingUse() const;

    static bool IsCompressed(D3DFORMAT format);

private:
    struct LevelData {
        UINT width = 0;
        UINT height = 0;
        UINT pitch = 0;                     // bytes per row of pixels (or of 4x4 blocks)
        std::vector<std::uint32_t> storage; // the level as locked
        std::vector<std::uint32_t> decoded; // ARGB of a compressed level
        bool locked = false;
        bool readOnly = false;
    };

    Texture8(D3DFORMAT format);
    ~Texture8() override;
    void Decode(LevelData& level) const;

    D3DFORMAT m_format;
    std::vector<LevelData> m_levels;
    ULONG m_refs = 1;
    mutable unsigned m_pendingUses = 0;
    std::uint64_t m_version = 0;
    std::uint64_t m_serial;
};

// Decodes one 4x4 block of a DXT format into 16 ARGB words (row by row).
void DecodeDxtBlock(D3DFORMAT format, const std::uint8_t* block, std::uint32_t out[16]);

} // namespace D3D8Soft
