#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

// One entry of the texture table. The pointers lead into the table's block: the name, the picture
// file's extension and the alpha companion's suffix (each zero-terminated), and the 17 info bytes.
struct TextureInfoEntry {
    const char* name = nullptr; // first member: the table is searched by it
    const char* extension = nullptr;
    const char* alphaSuffix = nullptr;
    const u8* info = nullptr;

    i32 GetWidth() const;
    i32 GetHeight() const;
    i32 GetBits() const;
    i32 GetFormat() const;
    u8 GetFlag() const;
};

// The texture table "data\textures.tsf" ("LMTSF" version 100): every texture of the game with its
// extension, alpha suffix, size, depth and format, sorted by name byte by byte. Names the table does
// not hold are resolved by probing the data tree for the supported extensions.
class TextureInfoBox : public GlobalPointerHolder<TextureInfoBox> {
public:
    static constexpr u32 FileVersion = 100;
    static constexpr const char* FileName = "data\\textures.tsf";

    // Reads the table; a missing or broken table is logged and leaves the box empty.
    TextureInfoBox();
    TextureInfoBox(const TextureInfoBox&) = delete;
    TextureInfoBox& operator=(const TextureInfoBox&) = delete;
    virtual ~TextureInfoBox();

    // The entry of the name, or null. Both file names are set in every case: from the entry, or by
    // probing when the table does not hold the name.
    const TextureInfoEntry* FindTexture(const std::string& name, std::string& imageFile, std::string& alphaFile) const;

    u32 GetEntryCount() const { return static_cast<u32>(m_entries.size()); }

    // Resolution of a name the table does not hold: the first of ".dds", ".jpg", ".tga", ".png" and
    // ".bmp" that exists (".bmp" when none does); a ".jpg" or ".bmp" picture gets the first existing
    // "_alpha" companion of ".tga", ".jpg" and ".bmp".
    static void ProbeTexture(const std::string& name, std::string& imageFile, std::string& alphaFile);

private:
    void Read();
    // Takes the entries apart; FileError when one would run past the block.
    void SplitEntries(u32 count, u32 blockSize);

    std::unique_ptr<u8[]> m_block;
    const u8* m_cursor = nullptr;
    std::vector<TextureInfoEntry*> m_entries;
};

// Resolves a texture name through the table when the box exists, else by probing. Gives the entry
// or null.
const TextureInfoEntry* ResolveTextureName(const std::string& name, std::string& imageFile, std::string& alphaFile);

} // namespace LumoraEngine
