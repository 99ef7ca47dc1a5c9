/*
 * Reads a sprite's movement track from a binary file opened through the file manager. It checks
 * the stored total size against the real file size, then the magic and the version, reads the
 * position and size arrays, and requires both counts to equal the caller's frame count. Every
 * failure is reported as a FileError whose text names the file.
 */
#include "gametools/SpriteMovement.h"

#include <cstring>
#include <memory>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"

namespace GameTools {

using namespace LumoraEngine;

namespace {

// Movement files are small: read whole.
constexpr u32 kReadThreshold = 4194304;
constexpr u32 kVersion = 100;

} // namespace

SpriteMovementTrack ReadMovementTrack(const std::string& path, i64 frameCount)
{
    const std::wstring where = L"Incorrect '" + StringToWide(path) + L"' ";
    FileManager* files = FileManager::Instance();
    if (files == nullptr) {
        throw FileError(L"Cannot open '" + StringToWide(path) + L"' file: there is no file manager");
    }
    std::unique_ptr<FileBinary> in = files->OpenRead(path, kReadThreshold);
    const u32 size = in->ReadUInt32();
    char magic[5];
    in->ReadBytes(magic, 5);
    const u32 version = in->ReadUInt32();
    // The stored size must equal the whole file's size, so a truncated or padded file is refused
    // before any array is read.
    if (std::memcmp(magic, "LMMVF", 5) != 0 || size != in->GetSize()) {
        throw FileError(where + L"file format");
    }
    if (version != kVersion) {
        throw FileError(where + L"format version, current is " + std::to_wstring(kVersion));
    }
    SpriteMovementTrack track;
    in->ReadVector2Array(track.positions);
    in->ReadVector2Array(track.sizes);
    const auto positions = static_cast<i64>(track.positions.size());
    // A negative frameCount never matches a count, so it refuses every file.
    if (frameCount < 0 || positions != frameCount || track.positions.size() != track.sizes.size()) {
        throw FileError(where + L"file. (incorrect frames count)");
    }
    return track;
}

} // namespace GameTools
