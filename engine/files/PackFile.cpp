/*
 * Loads a pack archive's directory into memory and builds a folder tree whose names and entry
 * locations point straight into those bytes. It then answers lookups, listings, mapped views and
 * extraction from that tree. The constructor reads and checks the header at the base offset and
 * reads the directory. ParseFolder then consumes the directory recursively through m_cursor, and
 * finally the container's mapping is made, which OpenFile uses. Lookups binary-search each level,
 * relying on the names' stored order.
 */
#include "engine/files/PackFile.h"

#include <algorithm>
#include <cstring>

#include "engine/core/BinarySearchByName.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "engine/files/EngineFile.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileSystem.h"
#include "engine/files/MemoryMappedFile.h"

namespace LumoraEngine {

namespace {

const wchar_t* const kFormatError = L"Incorrect pack file format";
// Deeper trees are refused: each level costs a stack frame while the tree is built and freed.
const u32 kMaxFolderDepth = 256;
// The smallest stored file entry and sub-folder: name byte, zero, 8 data bytes; name byte, zero,
// two zero counts.
const u32 kMinFileEntry = 10;
const u32 kMinFolderEntry = 10;
const u32 kCopyBufferSize = 1u << 20;

// memcpy lets a value be read from any address in the directory bytes, which have no alignment.
u32 LoadU32(const u8* bytes)
{
    u32 value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// A name that extraction can write inside its destination.
bool IsPlainName(const char* name)
{
    const std::string text = name;
    // Rejecting empty names, "." and ".." and any separator keeps every extracted path inside its
    // destination.
    return !text.empty() && text != "." && text != ".." && text.find_first_of("\\/") == std::string::npos;
}

std::string WithTrailingBackslash(const std::string& folder)
{
    return folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
}

} // namespace

PackFile::PackFile(const std::wstring& path, u32 baseOffset, u32 expectedSize) : m_baseOffset(baseOffset)
{
    LogText(L"...Pack file " + path + L" found...");
    try {
        m_container = std::make_unique<EngineFile>(path, 0, 0);
        const u32 containerSize = m_container->GetSize();
        // The base offset is compared first so that the subtraction cannot wrap.
        if (baseOffset > containerSize || containerSize - baseOffset < HeaderSize) {
            throw FileError(kFormatError);
        }
        m_container->Seek(File::SeekStart, static_cast<i32>(baseOffset));
        u8 header[HeaderSize];
        u32 got = 0;
        m_container->Read(header, HeaderSize, &got);
        if (got != HeaderSize) {
            throw FileError(kFormatError);
        }
        m_archiveSize = LoadU32(header);
        const u32 available = containerSize - baseOffset;
        // For example, with a container of 1000 bytes and a base offset of 400, an expected size
        // of 0 needs a stored size of exactly 600. An expected size of 500 needs 500, which fits
        // in the 600 bytes available.
        const bool sizeMatches = expectedSize == 0 ? m_archiveSize == available
                                                   : m_archiveSize == expectedSize && m_archiveSize <= available;
        if (std::memcmp(header + 4, "LMPAK", 5) != 0 || !sizeMatches) {
            throw FileError(kFormatError);
        }
        if (LoadU32(header + 9) != Version) {
            throw FileError(L"Incorrect pack file version, current is " + UIntToWString(Version));
        }
        const u32 directorySize = LoadU32(header + 13);
        if (directorySize > m_archiveSize - HeaderSize) {
            throw FileError(kFormatError);
        }
        // An empty directory still gets a buffer; its end then equals its start, so the first
        // ReadCount refuses it.
        m_directory.reset(new u8[directorySize == 0 ? 1 : directorySize]);
        m_container->Read(m_directory.get(), directorySize, &got);
        if (got != directorySize) {
            throw FileError(kFormatError);
        }
        m_cursor = m_directory.get();
        m_directoryEnd = m_directory.get() + directorySize;
        m_root.name = nullptr;
        ParseFolder(m_root, 0);
        // OpenFile asks the container for this mapping again for each view it makes.
        if (m_container->CreateMapping() == nullptr) {
            throw FileError(L"Something wrong with pak mapping!");
        }
    } catch (const FileError& error) {
        LogErrorText(error.GetMessage());
        FreeFolder(m_root);
        m_directory.reset();
        m_container.reset();
        throw;
    }
    LogText(L"......It contains " + UIntToWString(m_fileCount) + L" files...");
}

PackFile::~PackFile()
{
    FreeFolder(m_root);
    m_directory.reset();
    m_container.reset();
}

u32 PackFile::ReadCount()
{
    // The bytes left are checked before each read, so a short directory fails with FileError and
    // is never read past its end.
    if (m_directoryEnd - m_cursor < 4) {
        throw FileError(kFormatError);
    }
    const u32 value = LoadU32(m_cursor);
    m_cursor += 4;
    return value;
}

const char* PackFile::ReadName()
{
    if (m_directoryEnd - m_cursor < 1) {
        throw FileError(kFormatError);
    }
    const u32 stored = *m_cursor;
    // The stored length counts the terminating zero, which must be there.
    if (stored == 0 || static_cast<u64>(m_directoryEnd - m_cursor) < 1u + stored || m_cursor[stored] != 0) {
        throw FileError(kFormatError);
    }
    // The name stays valid only as long as m_directory does.
    const char* name = reinterpret_cast<const char*>(m_cursor + 1);
    m_cursor += 1 + stored;
    return name;
}

void PackFile::ParseFolder(FolderNode& node, u32 depth)
{
    if (depth > kMaxFolderDepth) {
        throw FileError(kFormatError);
    }
    const u32 fileCount = ReadCount();
    LogText(L"file count in pak = " + UIntToWString(fileCount));
    // Counts are checked against the bytes left before anything is reserved.
    if (static_cast<u64>(fileCount) * kMinFileEntry > static_cast<u64>(m_directoryEnd - m_cursor)) {
        throw FileError(kFormatError);
    }
    m_fileCount += fileCount;
    node.files.reserve(fileCount);
    for (u32 i = 0; i < fileCount; ++i) {
        // The unique_ptr frees the entry if ReadName or a bounds check throws. Because of the
        // reserve above, push_back cannot reallocate, so releasing the pointer into it loses
        // nothing.
        auto entry = std::make_unique<FileEntry>();
        entry->name = ReadName();
        if (m_directoryEnd - m_cursor < 8) {
            throw FileError(kFormatError);
        }
        entry->location = m_cursor;
        m_cursor += 8;
        // The sum is taken in 64 bits, so an offset of 0xFFFFFFF0 with a size of 0x20 is refused
        // rather than wrapping to a small value.
        if (static_cast<u64>(GetDataOffset(*entry)) + GetDataSize(*entry) > m_archiveSize) {
            throw FileError(kFormatError);
        }
        node.files.push_back(entry.release());
    }
    const u32 folderCount = ReadCount();
    if (static_cast<u64>(folderCount) * kMinFolderEntry > static_cast<u64>(m_directoryEnd - m_cursor)) {
        throw FileError(kFormatError);
    }
    node.folders.reserve(folderCount);
    for (u32 i = 0; i < folderCount; ++i) {
        auto child = std::make_unique<FolderNode>();
        child->name = ReadName();
        // The child is attached before its own node is parsed, so FreeFolder reaches it if parsing
        // fails deeper down.
        node.folders.push_back(child.release());
        ParseFolder(*node.folders.back(), depth + 1);
    }
}

// The vectors are cleared after freeing, which leaves the node empty and makes a second call do
// nothing.
void PackFile::FreeFolder(FolderNode& node)
{
    for (FileEntry* entry : node.files) {
        delete entry;
    }
    node.files.clear();
    for (FolderNode* child : node.folders) {
        FreeFolder(*child);
        delete child;
    }
    node.folders.clear();
}

u32 PackFile::GetDataOffset(const FileEntry& entry)
{
    return LoadU32(entry.location);
}

u32 PackFile::GetDataSize(const FileEntry& entry)
{
    return LoadU32(entry.location + 4);
}

const PackFile::FolderNode* PackFile::FindFolder(const std::string& path) const
{
    const FolderNode* current = &m_root;
    size_t pos = 0;
    std::string piece;
    while (pos < path.size()) {
        // When no separator is left, npos is clamped to the path's length. Pieces between doubled,
        // leading or trailing separators are empty and are skipped.
        const size_t end = std::min(path.find_first_of("\\/", pos), path.size());
        if (end > pos) {
            piece.assign(path, pos, end - pos);
            u32 index = 0;
            // Each level is searched by name with BinarySearchByName, which depends on the strcmp
            // order the archive stores.
            if (!BinarySearchByName(current->folders, piece.c_str(), &index)) {
                return nullptr;
            }
            current = current->folders[index];
        }
        pos = end + 1;
    }
    return current;
}

const PackFile::FileEntry* PackFile::FindFile(const std::string& path) const
{
    const std::string folder = GetFolderPart(path);
    // When there is a folder part, the name is the text after the last '\' or '/'; otherwise it is
    // the whole path.
    const std::string name = folder.empty() ? path : path.substr(path.find_last_of("\\/") + 1);
    const FolderNode* node = FindFolder(folder);
    if (node == nullptr) {
        return nullptr;
    }
    u32 index = 0;
    if (!BinarySearchByName(node->files, name.c_str(), &index)) {
        return nullptr;
    }
    return node->files[index];
}

std::unique_ptr<MemoryMappedFile> PackFile::OpenFile(const std::string& path) const
{
    const FileEntry* entry = FindFile(path);
    if (entry == nullptr) {
        return nullptr;
    }
    // Offsets count from the archive's first byte; the archive lies at the base offset.
    return std::make_unique<MemoryMappedFile>(m_container->CreateMapping(), m_baseOffset + GetDataOffset(*entry),
                                              GetDataSize(*entry));
}

void PackFile::ListFiles(const std::string& folder, const std::string& mask, bool recursive,
                         std::vector<std::string>& list) const
{
    const FolderNode* node = FindFolder(folder);
    if (node == nullptr) {
        return;
    }
    // Other masks are plain substrings, so "png" matches both "a.png" and "pngs.txt".
    const std::string filter = mask == "*.*" ? std::string() : mask;
    struct Walker {
        const std::string& filter;
        bool recursive;
        std::vector<std::string>& list;
        void Walk(const FolderNode& at, const std::string& prefix) const
        {
            for (const FileEntry* entry : at.files) {
                if (filter.empty() || std::strstr(entry->name, filter.c_str()) != nullptr) {
                    list.push_back(prefix + entry->name);
                }
            }
            if (recursive) {
                for (const FolderNode* child : at.folders) {
                    Walk(*child, prefix + child->name + "\\");
                }
            }
        }
    };
    // With an empty folder there is no prefix, and names come out relative to the archive's root.
    Walker{filter, recursive, list}.Walk(*node, WithTrailingBackslash(folder));
}

void PackFile::ListFolders(const std::string& folder, std::vector<std::string>& list) const
{
    const FolderNode* node = FindFolder(folder);
    if (node == nullptr) {
        return;
    }
    const std::string prefix = WithTrailingBackslash(folder);
    for (const FolderNode* child : node->folders) {
        list.push_back(prefix + child->name);
    }
}

void PackFile::ExtractAll(const std::wstring& destination)
{
    m_extractedCount = 0;
    // One 1 MiB buffer serves the whole walk instead of one buffer per file.
    std::vector<u8> buffer(kCopyBufferSize);
    const std::wstring target =
        destination.empty() || destination.back() == L'\\' ? destination : destination + L"\\";
    ExtractNode(m_root, target, buffer);
}

void PackFile::ExtractFolder(const std::string& folder, const std::wstring& destination)
{
    m_extractedCount = 0;
    const FolderNode* node = FindFolder(folder);
    if (node == nullptr) {
        return;
    }
    std::vector<u8> buffer(kCopyBufferSize);
    const std::wstring target =
        destination.empty() || destination.back() == L'\\' ? destination : destination + L"\\";
    ExtractNode(*node, target, buffer);
}

void PackFile::ExtractNode(const FolderNode& node, const std::wstring& destination, std::vector<u8>& buffer)
{
    for (const FileEntry* entry : node.files) {
        // An unsafe name is logged and skipped, while its siblings are still written.
        if (!IsPlainName(entry->name)) {
            LogErrorText(L"Pack file entry '" + CStringToWide(entry->name) + L"' not extracted: not a plain name");
            continue;
        }
        const std::wstring target = destination + CStringToWide(entry->name);
        try {
            std::unique_ptr<FileBinary> out;
            // With a file manager the file is opened through it; otherwise the folders on the way
            // are made and the file is opened directly for writing.
            if (FileManager* files = FileManager::Instance()) {
                out = files->Open(target, true, 0);
            } else {
                CreateDirectories(target);
                out = std::make_unique<FileBinary>(target, 1, 0);
            }
            m_container->Seek(File::SeekStart, static_cast<i32>(m_baseOffset + GetDataOffset(*entry)));
            u32 left = GetDataSize(*entry);
            while (left > 0) {
                // A file is copied in pieces of at most 1 MiB; for example, 2.5 MiB goes as 1 MiB,
                // 1 MiB and 0.5 MiB.
                const u32 piece = std::min(left, kCopyBufferSize);
                u32 got = 0;
                m_container->Read(buffer.data(), piece, &got);
                if (got != piece) {
                    throw FileError(L"Failed to read " + UIntToWString(piece) +
                                    L" bytes from '" + m_container->GetPath() + L"' file");
                }
                out->Write(buffer.data(), 1, piece);
                left -= piece;
            }
            out->Close();
            ++m_extractedCount;
        } catch (const FileError& error) {
            LogErrorText(error.GetMessage());
        }
    }
    for (const FolderNode* child : node.folders) {
        if (!IsPlainName(child->name)) {
            LogErrorText(L"Pack folder '" + CStringToWide(child->name) + L"' not extracted: not a plain name");
            continue;
        }
        // Each sub-folder is written under the destination extended by its name and a backslash.
        ExtractNode(*child, destination + CStringToWide(child->name) + L"\\", buffer);
    }
}

} // namespace LumoraEngine
