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

SideFileWriter::SideFileWriter(const std::wstring& target)
    : m_target(target), m_temporary(GameTools::TemporaryPathFor(target))
{
    LumoraEngine::CreateDirectories(target);
    m_file = std::make_unique<LumoraEngine::FileBinary>(m_temporary, 1, kSideFileBuffer, true);
}

SideFileWriter::~SideFileWriter()
{
    if (m_file != nullptr) {
        m_file.reset();
        LumoraEngine::DeletePath(m_temporary);
    }
}

void SideFileWriter::Commit()
{
    const std::unique_ptr<LumoraEngine::FileBinary> file = std::move(m_file);
    GameTools::CommitTemporaryFile(*file, m_temporary, m_target);
}

void RequireCount(LumoraEngine::FileBinary& file, LumoraEngine::u32 count, LumoraEngine::u32 minimumSize,
                  const char* what)
{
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
    RequireCount(file, count, 4, what);
    std::vector<LumoraEngine::u32> values(count);
    if (count != 0) {
        file.ReadUInt32Array(values.data(), count);
    }
    return values;
}

} // namespace QuestEngine
