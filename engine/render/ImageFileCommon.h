#pragma once

#include <cstdio>
#include <string>

#include "engine/core/Types.h"

// Shared by the image file readers and writers (not part of the Image interface).
namespace LumoraEngine::ImageFiles {

// Whole-file threshold of the image readers: files up to 2 MiB are held in memory.
constexpr u32 ReadThreshold = 2097152;

inline u16 ReadLE16(const u8* p)
{
    return static_cast<u16>(p[0] | (p[1] << 8));
}

inline u32 ReadLE32(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

inline void WriteLE16(u8* p, u32 value)
{
    p[0] = static_cast<u8>(value);
    p[1] = static_cast<u8>(value >> 8);
}

inline void WriteLE32(u8* p, u32 value)
{
    p[0] = static_cast<u8>(value);
    p[1] = static_cast<u8>(value >> 8);
    p[2] = static_cast<u8>(value >> 16);
    p[3] = static_cast<u8>(value >> 24);
}

// True when a picture read from a file may be allocated: both sides 1..MaxFileSide and the pixel
// buffer at most MaxFileBytes (computed in 64 bits).
bool FitsReadLimits(u32 width, u32 height, u32 bits);

std::wstring IncorrectFormatMessage(const std::wstring& path);
std::wstring UnsupportedFormatMessage(const std::wstring& path);
std::wstring FailedToSaveMessage(const std::wstring& path);

void LogImageError(const std::wstring& message);

// Writes a BMP or TGA file in one call through the engine's file layer (folders created first);
// failures are logged.
bool WriteOutputFile(const std::wstring& path, const u8* data, u64 size);

// Opens a JPEG or PNG output file with the C runtime ("wb"), its folders created first; null when
// that fails.
std::FILE* OpenOutputFile(const std::wstring& path);

} // namespace LumoraEngine::ImageFiles
