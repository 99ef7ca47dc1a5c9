#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/NativePath.h"
#include "engine/render/Image.h"
#include "engine/render/ImageFileCommon.h"

namespace LumoraEngine {

namespace ImageFiles {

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
    if (MessageManager* log = MessageManager::Instance()) {
        log->LogError(message);
    }
}

namespace {

// Creates the folders above a file to be written; failures show when the file is opened.
void CreateFoldersFor(const std::string& nativePath)
{
    const std::filesystem::path parent = std::filesystem::path(nativePath).parent_path();
    if (!parent.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(parent, ignored);
    }
}

} // namespace

bool WriteOutputFile(const std::wstring& path, const u8* data, u64 size)
{
    try {
        if (size > 0xFFFFFFFFull) {
            throw FileError(FailedToSaveMessage(path));
        }
        CreateFoldersFor(ToNativePath(path));
        FileBinary file(path, 1, ReadThreshold);
        file.Write(data, 1, static_cast<u32>(size));
        file.Close();
        return true;
    } catch (const FileError& error) {
        LogImageError(error.GetMessage());
        return false;
    }
}

std::FILE* OpenOutputFile(const std::wstring& path)
{
    const std::string native = ToNativePath(path);
    CreateFoldersFor(native);
    return std::fopen(native.c_str(), "wb");
}

} // namespace ImageFiles

using namespace ImageFiles;

namespace {

// The text after the last '.', or empty when there is none.
std::string NarrowExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::wstring WideExtension(const std::wstring& path)
{
    const size_t dot = path.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot + 1);
}

void LogUnknownType(const std::wstring& name)
{
    LogImageError(L"Unknown '" + name + L"' image file type");
}

// Opens the file (a FileError is logged), runs the reader and closes the file on every path.
template <typename Name>
bool LoadWith(Image& image, const Name& name, bool readPixels, bool (Image::*reader)(FileBinary&, bool))
{
    std::unique_ptr<FileBinary> file;
    try {
        file = std::make_unique<FileBinary>(name, 0, ReadThreshold);
    } catch (const FileError& error) {
        LogImageError(error.GetMessage());
        return false;
    }
    return (image.*reader)(*file, readPixels);
}

} // namespace

bool Image::Load(const std::string& name, bool readPixels)
{
    // The extension is compared case-sensitively.
    const std::string extension = NarrowExtension(name);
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
    const std::wstring extension = WideExtension(path);
    if (extension == L"bmp") {
        return LoadBMP(path, readPixels);
    }
    if (extension == L"tga") {
        return LoadTGA(path, readPixels);
    }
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
    const std::wstring extension = ToLowerCopyW(WideExtension(path));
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
    return LoadWith(*this, name, readPixels, &Image::ReadBMP);
}

bool Image::LoadBMP(const std::wstring& path, bool readPixels)
{
    return LoadWith(*this, path, readPixels, &Image::ReadBMP);
}

bool Image::LoadTGA(const std::string& name, bool readPixels)
{
    return LoadWith(*this, name, readPixels, &Image::ReadTGA);
}

bool Image::LoadTGA(const std::wstring& path, bool readPixels)
{
    return LoadWith(*this, path, readPixels, &Image::ReadTGA);
}

bool Image::LoadJPEG(const std::string& name, bool readPixels)
{
    return LoadWith(*this, name, readPixels, &Image::ReadJPEG);
}

bool Image::LoadJPEG(const std::wstring& path, bool readPixels)
{
    return LoadWith(*this, path, readPixels, &Image::ReadJPEG);
}

bool Image::LoadPNG(const std::string& name, bool readPixels)
{
    return LoadWith(*this, name, readPixels, &Image::ReadPNG);
}

bool Image::LoadPNG(const std::wstring& path, bool readPixels)
{
    return LoadWith(*this, path, readPixels, &Image::ReadPNG);
}

} // namespace LumoraEngine
