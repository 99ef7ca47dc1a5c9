/*
 * Reads the texture table file into one byte block and indexes it with entries whose pointers lead
 * straight into that block, so the block must outlive every entry handed out. Read checks the
 * stored size, magic and version before SplitEntries walks the records. The constructor catches
 * any FileError from either step, frees what was built and logs the message, leaving an empty
 * table. FindTexture binary-searches the entries by name and falls back to ProbeTexture, which
 * checks the data tree for picture files.
 */
#include "engine/render/TextureInfoBox.h"

#include <cstring>

#include "engine/core/BinarySearchByName.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/files/FileBinary.h"
#include "engine/render/RenderFiles.h"

namespace LumoraEngine {

namespace {

constexpr char Magic[5] = {'L', 'M', 'T', 'S', 'F'};
// Four i32 fields (width, height, bits, format) and then one flag byte, which the getters below
// read at offsets 0, 4, 8, 12 and 16.
constexpr u32 InfoSize = 17;
// Three empty strings (count byte and terminator each) and the info bytes.
constexpr u32 SmallestEntry = 3 * 2 + InfoSize;

i32 ReadI32(const u8* bytes)
{
    // memcpy avoids an unaligned read, since info can start at any offset in the block; the bytes
    // are taken in the machine's order.
    i32 value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

std::wstring TableFormatError()
{
    return L"Incorrect 'data\\textures.tsf' file format";
}

} // namespace

i32 TextureInfoEntry::GetWidth() const
{
    return ReadI32(info);
}

i32 TextureInfoEntry::GetHeight() const
{
    return ReadI32(info + 4);
}

i32 TextureInfoEntry::GetBits() const
{
    return ReadI32(info + 8);
}

i32 TextureInfoEntry::GetFormat() const
{
    return ReadI32(info + 12);
}

u8 TextureInfoEntry::GetFlag() const
{
    return info[16];
}

TextureInfoBox::TextureInfoBox()
{
    try {
        Read();
    } catch (const FileError& error) {
        // Entries already added are freed here; an entry whose split threw was released by its
        // unique_ptr and never added.
        for (TextureInfoEntry* entry : m_entries) {
            delete entry;
        }
        m_entries.clear();
        m_block.reset();
        m_cursor = nullptr;
        if (MessageManager* log = MessageManager::Instance()) {
            log->LogError(error.GetMessage());
        }
    }
}

TextureInfoBox::~TextureInfoBox()
{
    for (TextureInfoEntry* entry : m_entries) {
        delete entry;
    }
    m_entries.clear();
}

void TextureInfoBox::Read()
{
    std::unique_ptr<FileBinary> file = OpenDataFile(FileName, 0);
    const u32 storedSize = file->ReadUInt32();
    char magic[5];
    file->ReadBytes(magic, 5);
    const u32 version = file->ReadUInt32();
    // The leading u32 must equal the whole file size, so truncated or extended files are rejected.
    if (std::memcmp(magic, Magic, 5) != 0 || storedSize != file->GetSize()) {
        throw FileError(TableFormatError());
    }
    if (version != FileVersion) {
        throw FileError(L"Incorrect 'data\\textures.tsf' format version, current is " + std::to_wstring(FileVersion));
    }
    const u32 count = file->ReadUInt32();
    const u32 blockSize = file->GetRemaining();
    // Each entry takes at least 23 bytes, so a count that cannot fit is rejected before anything
    // is allocated; the product is taken in u64 so a huge count cannot wrap.
    if (static_cast<u64>(count) * SmallestEntry > blockSize) {
        throw FileError(TableFormatError());
    }
    // At least one byte is allocated, so an empty block still yields a valid pointer.
    m_block.reset(new u8[blockSize > 0 ? blockSize : 1]);
    file->ReadBytes(m_block.get(), blockSize);
    SplitEntries(count, blockSize);
}

void TextureInfoBox::SplitEntries(u32 count, u32 blockSize)
{
    const u8* const end = m_block.get() + blockSize;
    m_cursor = m_block.get();
    // A string: count byte n (length + 1), then n bytes ending in the terminator.
    auto takeString = [&]() -> const char* {
        if (m_cursor >= end) {
            throw FileError(TableFormatError());
        }
        const u32 n = *m_cursor++;
        // n counts the terminator, so a 3-character name has n = 4 and its fourth byte must be 0;
        // n = 0 and a string running past the block are rejected.
        if (n == 0 || static_cast<size_t>(end - m_cursor) < n || m_cursor[n - 1] != 0) {
            throw FileError(TableFormatError());
        }
        const char* text = reinterpret_cast<const char*>(m_cursor);
        m_cursor += n;
        return text;
    };
    m_entries.reserve(count);
    for (u32 i = 0; i < count; ++i) {
        // The unique_ptr frees the entry if a later read throws before it is added.
        auto entry = std::make_unique<TextureInfoEntry>();
        entry->name = takeString();
        entry->extension = takeString();
        entry->alphaSuffix = takeString();
        if (static_cast<size_t>(end - m_cursor) < InfoSize) {
            throw FileError(TableFormatError());
        }
        entry->info = m_cursor;
        m_cursor += InfoSize;
        m_entries.push_back(entry.release());
    }
}

const TextureInfoEntry* TextureInfoBox::FindTexture(const std::string& name, std::string& imageFile,
                                                    std::string& alphaFile) const
{
    u32 index = 0;
    // Relies on the entries being in byte-wise name order with the name as first member.
    if (BinarySearchByName(m_entries, name.c_str(), &index)) {
        const TextureInfoEntry* entry = m_entries[index];
        // The file names join the requested name with the stored extension and suffix, e.g. "rock"
        // and ".dds" give "rock.dds"; an empty suffix gives no alpha file.
        imageFile = name + entry->extension;
        alphaFile = entry->alphaSuffix[0] != 0 ? name + entry->alphaSuffix : std::string();
        return entry;
    }
    ProbeTexture(name, imageFile, alphaFile);
    return nullptr;
}

void TextureInfoBox::ProbeTexture(const std::string& name, std::string& imageFile, std::string& alphaFile)
{
    // The order sets precedence: when rock.dds and rock.jpg both exist, rock.dds is chosen.
    static const char* const pictureExtensions[] = {".dds", ".jpg", ".tga", ".png", ".bmp"};
    static const char* const alphaExtensions[] = {".tga", ".jpg", ".bmp"};
    alphaFile.clear();
    bool found = false;
    for (const char* extension : pictureExtensions) {
        imageFile = name + extension;
        if (DataFileExists(imageFile)) {
            found = true;
            break;
        }
    }
    if (!found) {
        return; // the ".bmp" name, which fails later and gives the placeholder
    }
    // Every tried name ends in a four-character extension, so this substring is that extension.
    const std::string extension = imageFile.substr(imageFile.size() - 4);
    if (extension != ".jpg" && extension != ".bmp") {
        return;
    }
    for (const char* alphaExtension : alphaExtensions) {
        // For "rock.jpg", "rock_alpha.tga" is tried first, then "rock_alpha.jpg" and
        // "rock_alpha.bmp"; the first that exists becomes the alpha file.
        const std::string candidate = name + "_alpha" + alphaExtension;
        if (DataFileExists(candidate)) {
            alphaFile = candidate;
            return;
        }
    }
}

const TextureInfoEntry* ResolveTextureName(const std::string& name, std::string& imageFile, std::string& alphaFile)
{
    // Without a table instance, every name is resolved by probing and no entry, so no stored size,
    // is returned.
    if (const TextureInfoBox* box = TextureInfoBox::Instance()) {
        return box->FindTexture(name, imageFile, alphaFile);
    }
    TextureInfoBox::ProbeTexture(name, imageFile, alphaFile);
    return nullptr;
}

} // namespace LumoraEngine
