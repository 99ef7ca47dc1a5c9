/*
 * Reads and writes the quest engine's binary state files. WriteSideFile saves through a temporary
 * file that is committed over the target. Two helpers write a counted u32 list and read one back,
 * and the read checks the count against the bytes left before it allocates.
 */
#include "quest/SideFiles.h"

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileSystem.h"
#include "gametools/FileFormat.h"

namespace QuestEngine {

std::unique_ptr<LumoraEngine::FileBinary> OpenSideFile(const std::wstring& path)
{
    if (LumoraEngine::FileManager* files = LumoraEngine::FileManager::Instance()) {
        return files->Open(path, false, kSideFileBuffer);
    }
    return std::make_unique<LumoraEngine::FileBinary>(path, 0, kSideFileBuffer);
}

void WriteSideFile(const std::wstring& target, const std::function<void(LumoraEngine::FileBinary&)>& write)
{
    GameTools::SavePlayerFile(target, [&] {
        const std::wstring temporary = GameTools::TemporaryPathFor(target);
        LumoraEngine::CreateDirectories(target);
        auto file = std::make_unique<LumoraEngine::FileBinary>(temporary, 1, kSideFileBuffer, true);
        try {
            write(*file);
        } catch (...) {
            // The file is closed before the temporary is deleted, and then the exception goes on,
            // so the target keeps its old contents.
            file.reset();
            LumoraEngine::DeletePath(temporary);
            throw;
        }
        GameTools::CommitTemporaryFile(*file, temporary, target);
    });
}

void RequireCount(LumoraEngine::FileBinary& file, LumoraEngine::u32 count, LumoraEngine::u32 minimumSize,
                  const char* what)
{
    // The product is taken in 64 bits so a huge count cannot wrap. A count of 1073741824 with size
    // 4 gives 4294967296, which would wrap to 0 in 32 bits and pass the check.
    if (static_cast<LumoraEngine::u64>(count) * minimumSize > file.GetRemaining()) {
        throw LumoraEngine::FileError(LumoraEngine::StringToWide(what) + L" count " + std::to_wstring(count) +
                                      L" in '" + file.GetPath() + L"' is damaged");
    }
}

void WriteUInt32List(LumoraEngine::FileBinary& file, const std::vector<LumoraEngine::u32>& values)
{
    file.WriteUInt32(static_cast<LumoraEngine::u32>(values.size()));
    if (!values.empty()) {
        file.WriteUInt32Array(values.data(), static_cast<LumoraEngine::u32>(values.size()));
    }
}

std::vector<LumoraEngine::u32> ReadUInt32List(LumoraEngine::FileBinary& file, const char* what)
{
    const LumoraEngine::u32 count = file.ReadUInt32();
    // The check comes before the vector is sized, so a damaged count throws instead of allocating
    // count values.
    RequireCount(file, count, 4, what);
    std::vector<LumoraEngine::u32> values(count);
    if (count != 0) {
        file.ReadUInt32Array(values.data(), count);
    }
    return values;
}

} // namespace QuestEngine
