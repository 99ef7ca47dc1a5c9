/*
 * Builds a pack archive in memory from path and data pairs, then writes it as a file of its own or
 * appends it to an executable. BuildPackArchive splits each path into a tree of Node folders whose
 * maps keep names sorted. DirectorySize then gives the directory's byte count, so the header and
 * every file's data offset are known before WriteNode emits the directory depth-first. WriteNode
 * also lists the data in that same order. The tree points into the caller's PackSource data rather
 * than copying it, so those sources must outlive the build. CollectPackSources produces sources
 * from a folder on disk, and AppendPackToExecutable uses a 7-byte trailer to find and drop an
 * earlier appended archive.
 */
#include "engine/files/PackWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileSystem.h"

namespace LumoraEngine {

namespace {

// A name's length is stored by PutName in one byte as size + 1, so 254 gives 255, the largest a u8
// holds.
const u32 kMaxName = 254;

// One folder level: files map names to pointers at the sources' data (not owned), while folders
// own their children.
struct Node {
    // std::string orders by unsigned bytes, as strcmp does.
    std::map<std::string, const std::vector<u8>*> files;
    std::map<std::string, std::unique_ptr<Node>> folders;
};

// Names are written zero-terminated, so an inner zero byte would end the name early; the path is
// used only in the message.
void CheckName(const std::string& name, const std::string& path)
{
    if (name.empty() || name.size() > kMaxName || name.find('\0') != std::string::npos) {
        throw Error(L"Bad name in pack path '" + StringToWide(path) + L"'");
    }
}

// Must match WriteNode byte for byte, since the header stores this size and the data offsets start
// after it.
u64 DirectorySize(const Node& node)
{
    // The 8 bytes are the two u32 counts, for files and for folders; a file entry is length byte,
    // name, terminator, offset and size. Example: a root holding only "a.txt" gives 8 + 1 + 5 + 1
    // + 8 = 23.
    u64 size = 8;
    for (const auto& file : node.files) {
        size += 1 + file.first.size() + 1 + 8;
    }
    for (const auto& folder : node.folders) {
        size += 1 + folder.first.size() + 1 + DirectorySize(*folder.second);
    }
    return size;
}

// Little-endian, lowest byte first: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<u8>& out, u32 value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<u8>(value >> (8 * i)));
    }
}

void PutName(std::vector<u8>& out, const std::string& name)
{
    out.push_back(static_cast<u8>(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}

// Directory of a node; the data of its files go to the list in the same order.
void WriteNode(const Node& node, std::vector<u8>& directory, u64& dataOffset, std::vector<const std::vector<u8>*>& data)
{
    PutU32(directory, static_cast<u32>(node.files.size()));
    for (const auto& file : node.files) {
        PutName(directory, file.first);
        // Fits in u32 because BuildPackArchive refuses any archive whose total size exceeds that
        // range.
        PutU32(directory, static_cast<u32>(dataOffset));
        PutU32(directory, static_cast<u32>(file.second->size()));
        dataOffset += file.second->size();
        data.push_back(file.second);
    }
    PutU32(directory, static_cast<u32>(node.folders.size()));
    for (const auto& folder : node.folders) {
        PutName(directory, folder.first);
        // A sub-folder's directory is written inline after its name, so data order is the parent's
        // files, then each folder's files depth-first, matching the offsets handed out.
        WriteNode(*folder.second, directory, dataOffset, data);
    }
}

// Recursive listing; sorting by file name fixes the order of the returned list regardless of the
// order the directory iterator yields.
void Collect(const std::filesystem::path& folder, const std::string& relative, bool keepCase,
             std::vector<PackSource>& out)
{
    std::vector<std::filesystem::directory_entry> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        // Dot-names are skipped for folders too, so a hidden folder's contents are never
        // collected.
        if (name.empty() || name[0] == '.') {
            continue;
        }
        if (!keepCase) {
            ToLower(name);
        }
        const std::string path = relative.empty() ? name : relative + "\\" + name;
        // Entries that are neither folders nor regular files are left out.
        if (entry.is_directory()) {
            Collect(entry.path(), path, keepCase, out);
        } else if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            PackSource source;
            source.path = path;
            source.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // Reading to the end is no failure, but a stream that failed otherwise (for example
            // one that could not open) is.
            if (!in.good() && !in.eof()) {
                throw FileError(L"Failed to read '" + StringToWide(entry.path().string()) + L"' file");
            }
            out.push_back(std::move(source));
        }
    }
}

} // namespace

std::vector<u8> BuildPackArchive(const std::vector<PackSource>& files)
{
    Node root;
    for (const PackSource& file : files) {
        Node* node = &root;
        std::vector<std::string> pieces;
        size_t pos = 0;
        // Splits at either slash; empty pieces from leading, doubled or trailing separators are
        // dropped, so "a//b\c/" gives a, b, c. The <= lets the last piece be taken.
        while (pos <= file.path.size()) {
            const size_t end = std::min(file.path.find_first_of("\\/", pos), file.path.size());
            if (end > pos) {
                pieces.push_back(file.path.substr(pos, end - pos));
            }
            pos = end + 1;
        }
        // The path held only separators.
        if (pieces.empty()) {
            throw Error(L"Empty pack path");
        }
        for (size_t i = 0; i + 1 < pieces.size(); ++i) {
            CheckName(pieces[i], file.path);
            // operator[] inserts a null pointer on first use, which is replaced by a new folder.
            std::unique_ptr<Node>& child = node->folders[pieces[i]];
            if (child == nullptr) {
                child = std::make_unique<Node>();
            }
            node = child.get();
        }
        CheckName(pieces.back(), file.path);
        // A duplicate in the same folder fails here; a file and a folder of the same name sit in
        // different maps and are both kept.
        if (!node->files.emplace(pieces.back(), &file.data).second) {
            throw Error(L"Pack path given twice: '" + StringToWide(file.path) + L"'");
        }
    }

    const u64 directorySize = DirectorySize(root);
    // The header is 17 bytes: u32 total, five magic bytes, u32 version, u32 directory size.
    // Example: one 10-byte "a.txt" gives 17 + 23 + 10 = 50.
    u64 total = 17 + directorySize;
    for (const PackSource& file : files) {
        total += file.data.size();
    }
    // Room for the executable's trailer too.
    if (total + 7 > std::numeric_limits<u32>::max()) {
        throw Error(L"Pack archive too large");
    }
    std::vector<u8> out;
    out.reserve(static_cast<size_t>(total));
    // The first u32 is the whole archive's size, these four bytes included.
    PutU32(out, static_cast<u32>(total));
    out.insert(out.end(), {'L', 'M', 'P', 'A', 'K'});
    PutU32(out, 201);
    PutU32(out, static_cast<u32>(directorySize));
    // Data starts right after header and directory: 40 in the example above.
    u64 dataOffset = 17 + directorySize;
    std::vector<const std::vector<u8>*> data;
    WriteNode(root, out, dataOffset, data);
    for (const std::vector<u8>* bytes : data) {
        out.insert(out.end(), bytes->begin(), bytes->end());
    }
    return out;
}

std::vector<PackSource> CollectPackSources(const std::wstring& folder, bool keepCase)
{
    std::vector<PackSource> out;
    try {
        Collect(std::filesystem::path(ResolveNativePath(folder)), std::string(), keepCase, out);
    } catch (const std::filesystem::filesystem_error& error) {
        throw FileError(StringToWide(error.what()));
    }
    // Lower-casing can merge names, e.g. "A.txt" and "a.txt" both become "a.txt"; only the keys
    // matter here.
    std::map<std::string, const std::string*> seen;
    for (const PackSource& source : out) {
        if (!seen.emplace(source.path, &source.path).second) {
            throw Error(L"Two files become '" + StringToWide(source.path) + L"' in the pack");
        }
    }
    return out;
}

void WritePackFile(const std::wstring& path, const std::vector<u8>& archive)
{
    const std::string native = ResolveNativePath(path);
    std::ofstream out(native, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    out.close();
    // Checked after close, so a failure while flushing is reported too.
    if (!out) {
        throw FileError(L"Failed to write " + std::to_wstring(archive.size()) + L" bytes from '" + path + L"' file");
    }
}

void AppendPackToExecutable(const std::wstring& executable, const std::vector<u8>& archive)
{
    const std::string native = ResolveNativePath(executable);
    std::error_code error;
    u64 size = std::filesystem::file_size(native, error);
    if (error) {
        throw FileError(L"Can't open '" + executable + L"'");
    }
    // An archive appended earlier goes first.
    {
        std::ifstream in(native, std::ios::binary);
        // The trailer is the last 7 bytes: a 4-byte archive size, then "APC".
        if (size >= 7) {
            char trailer[7] = {};
            in.seekg(static_cast<std::streamoff>(size - 7));
            in.read(trailer, 7);
            u32 previous = 0;
            std::memcpy(&previous, trailer, 4);
            // Taken as an earlier archive only when the read worked, the tag matches and the
            // stated size fits before the trailer. Example: a 1000-byte executable with a 50-byte
            // archive is 1057 bytes; size becomes 1057 - 57 = 1000.
            if (in && std::memcmp(trailer + 4, "APC", 3) == 0 && previous <= size - 7) {
                size -= 7 + static_cast<u64>(previous);
            }
        }
    }
    // The limit counts the new trailer too.
    if (size + archive.size() + 7 > std::numeric_limits<u32>::max()) {
        throw FileError(L"Executable with its pack would reach 4 GiB: '" + executable + L"'");
    }
    // Cuts off the earlier archive and trailer; without one, the size is unchanged.
    std::filesystem::resize_file(native, size, error);
    if (error) {
        throw FileError(L"Can't cut '" + executable + L"'");
    }
    std::ofstream out(native, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    const u32 archiveSize = static_cast<u32>(archive.size());
    // The same layout the read above recognises: the size lowest byte first, then the tag.
    u8 trailer[7] = {static_cast<u8>(archiveSize), static_cast<u8>(archiveSize >> 8), static_cast<u8>(archiveSize >> 16),
                     static_cast<u8>(archiveSize >> 24), 'A', 'P', 'C'};
    out.write(reinterpret_cast<const char*>(trailer), 7);
    out.close();
    if (!out) {
        throw FileError(L"Failed to write " + std::to_wstring(archive.size() + 7) + L" bytes from '" + executable +
                        L"' file");
    }
}

} // namespace LumoraEngine
