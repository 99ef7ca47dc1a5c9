/*
 * Holds shared helpers for the image file readers and writers, plus the entry points that pick a
 * format by extension. Load, LoadWide and Save compare the extension and call the matching LoadX
 * or SaveX. Every LoadX goes through LoadWith, which opens the file, picks the name messages will
 * show and calls the private three-argument reader through a member pointer. Narrow names open
 * data-tree files; wide paths go through the FileManager when one exists. Errors are passed to
 * LogImageError and become a false result.
 */
#include <memory>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileSystem.h"
#include "engine/render/Image.h"
#include "engine/render/ImageFileCommon.h"
#include "engine/render/RenderFiles.h"

namespace LumoraEngine {

namespace ImageFiles {

// The check rejects empty and oversized pictures before a reader allocates. 8192 x 8192 at 32 bits
// is exactly 256 MiB and passes; 16384 x 16384 at 32 bits is 1 GiB and fails. Depths below 8 bits
// count as 0 bytes per pixel here.
bool FitsReadLimits(u32 width, u32 height, u32 bits)
{
    return width > 0 && height > 0 && width <= Image::MaxFileSide && height <= Image::MaxFileSide &&
           static_cast<u64>(width) * height * (bits / 8) <= Image::MaxFileBytes;
}

std::wstring IncorrectFormatMessage(const std::wstring& path)
{
    return L"Incorrect '" + path + L"' file format";
}

std::wstring UnsupportedFormatMessage(const std::wstring& path)
{
    return L"Unsupported '" + path + L"' file format";
}

std::wstring FailedToSaveMessage(const std::wstring& path)
{
    return L"Failed to save '" + path + L"'";
}

void LogImageError(const std::wstring& message)
{
    // Without a MessageManager instance the message is dropped.
    if (MessageManager* log = MessageManager::Instance()) {
        log->LogError(message);
    }
}

bool WriteOutputFile(const std::wstring& path, const u8* data, u64 size)
{
    try {
        // Write takes a 32-bit count, so a larger buffer fails as a FileError. That error, and any
        // FileError from creating, writing or closing the file, is logged and gives false.
        if (size > 0xFFFFFFFFull) {
            throw FileError(FailedToSaveMessage(path));
        }
        std::unique_ptr<FileBinary> file = CreateDataFile(path, ReadThreshold);
        file->Write(data, 1, static_cast<u32>(size));
        file->Close();
        return true;
    } catch (const FileError& error) {
        LogImageError(error.GetMessage());
        return false;
    }
}

std::FILE* OpenOutputFile(const std::wstring& path)
{
    const FileManager* files = FileManager::Instance();
    // Without a FileManager the path is used as given. Missing folders are created first; the
    // caller gets fopen's result, null on failure, and must close it.
    const std::wstring absolute = files != nullptr ? files->MakeAbsolute(path) : path;
    CreateDirectories(absolute);
    return std::fopen(ResolveNativePath(absolute).c_str(), "wb");
}

} // namespace ImageFiles

using namespace ImageFiles;

namespace {

// Narrow names are data-tree names (disk before packs); wide paths are files on disk, relative
// ones under the base folder.
std::unique_ptr<FileBinary> OpenForReading(const std::string& name)
{
    return OpenDataFile(name, ReadThreshold);
}

std::unique_ptr<FileBinary> OpenForReading(const std::wstring& path)
{
    if (FileManager* files = FileManager::Instance()) {
        return files->Open(path, false, ReadThreshold);
    }
    // Without a FileManager the path is opened directly as a FileBinary.
    return std::make_unique<FileBinary>(path, 0, ReadThreshold);
}

void LogUnknownType(const std::wstring& name)
{
    LogImageError(L"Unknown '" + name + L"' image file type");
}

// Opens the file (a FileError is logged), runs the reader and closes the file on every path.
using Reader = bool (Image::*)(FileBinary&, bool, const std::wstring&);

// Narrow names are converted for messages; a wide path is returned by reference, without a copy.
std::wstring NameOf(const std::string& name)
{
    return CStringToWide(name.c_str());
}

const std::wstring& NameOf(const std::wstring& path)
{
    return path;
}

template <typename Name>
bool LoadWith(Image& image, const Name& name, bool readPixels, Reader reader)
{
    std::unique_ptr<FileBinary> file;
    try {
        // Only a FileError raised while opening is caught here; the file object is destroyed when
        // LoadWith returns, however the reader ends.
        file = OpenForReading(name);
    } catch (const FileError& error) {
        LogImageError(error.GetMessage());
        return false;
    }
    // Messages name the file on disk, or the data-tree name of a packed file.
    const std::wstring path = file->GetPath().empty() ? NameOf(name) : file->GetPath();
    return (image.*reader)(*file, readPixels, path);
}

} // namespace

bool Image::Load(const std::string& name, bool readPixels)
{
    // The extension is compared case-sensitively.
    const char* found = FindExtension(name.c_str());
    // A name without an extension gives an empty string and is reported as an unknown type; only
    // 'jpg' selects JPEG for narrow names.
    const std::string extension = found != nullptr ? found : "";
    if (extension == "bmp") {
        return LoadBMP(name, readPixels);
    }
    if (extension == "tga") {
        return LoadTGA(name, readPixels);
    }
    if (extension == "jpg") {
        return LoadJPEG(name, readPixels);
    }
    if (extension == "png") {
        return LoadPNG(name, readPixels);
    }
    LogUnknownType(CStringToWide(name.c_str()));
    return false;
}

bool Image::LoadWide(const std::wstring& path, bool readPixels)
{
    const std::wstring extension = GetExtension(path);
    if (extension == L"bmp") {
        return LoadBMP(path, readPixels);
    }
    if (extension == L"tga") {
        return LoadTGA(path, readPixels);
    }
    // Wide paths accept 'jpeg' as well; the extension is compared as GetExtension returns it.
    if (extension == L"jpg" || extension == L"jpeg") {
        return LoadJPEG(path, readPixels);
    }
    if (extension == L"png") {
        return LoadPNG(path, readPixels);
    }
    LogUnknownType(path);
    return false;
}

bool Image::Save(const std::wstring& path)
{
    // The extension is lowercased first, so 'PNG' and 'png' both save as PNG; JPEG is written at a
    // fixed quality of 85.
    const std::wstring extension = ToLowerCopyW(GetExtension(path));
    if (extension == L"bmp") {
        return SaveBMP(path);
    }
    if (extension == L"tga") {
        return SaveTGA(path);
    }
    if (extension == L"jpg" || extension == L"jpeg") {
        return SaveJPEG(path, 85);
    }
    if (extension == L"png") {
        return SavePNG(path);
    }
    LogUnknownType(path);
    return false;
}

bool Image::LoadBMP(const std::string& name, bool readPixels)
{
    // The cast picks the private three-argument ReadBMP out of the overload set so that it matches
    // LoadWith's Reader type.
    return LoadWith(*this, name, readPixels, static_cast<Reader>(&Image::ReadBMP));
}

bool Image::LoadBMP(const std::wstring& path, bool readPixels)
{
    return LoadWith(*this, path, readPixels, static_cast<Reader>(&Image::ReadBMP));
}

bool Image::LoadTGA(const std::string& name, bool readPixels)
{
    return LoadWith(*this, name, readPixels, static_cast<Reader>(&Image::ReadTGA));
}

bool Image::LoadTGA(const std::wstring& path, bool readPixels)
{
    return LoadWith(*this, path, readPixels, static_cast<Reader>(&Image::ReadTGA));
}

bool Image::LoadJPEG(const std::string& name, bool readPixels)
{
    return LoadWith(*this, name, readPixels, static_cast<Reader>(&Image::ReadJPEG));
}

bool Image::LoadJPEG(const std::wstring& path, bool readPixels)
{
    return LoadWith(*this, path, readPixels, static_cast<Reader>(&Image::ReadJPEG));
}

bool Image::LoadPNG(const std::string& name, bool readPixels)
{
    return LoadWith(*this, name, readPixels, static_cast<Reader>(&Image::ReadPNG));
}

bool Image::LoadPNG(const std::wstring& path, bool readPixels)
{
    return LoadWith(*this, path, readPixels, static_cast<Reader>(&Image::ReadPNG));
}

} // namespace LumoraEngine
