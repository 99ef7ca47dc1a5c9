#include "quest/SideFiles.h"

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileSystem.h"

namespace QuestEngine {

std::unique_ptr<LumoraEngine::FileBinary> OpenSideFile(const std::wstring& path)
{
    if (LumoraEngine::FileManager* files = LumoraEngine::FileManager::Instance()) {
        return files->Open(path, false, kSideFileBuffer);
    }
    return std::make_unique<LumoraEngine::FileBinary>(path, 0, kSideFileBuffer);
}

SideFileWriter::SideFileWriter(const std::wstring& target) : m_target(target)
{
    const size_t slash = target.find_last_of(L"\\/");
    const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    m_temporary = target.substr(0, nameStart) + L"." + target.substr(nameStart) + L".tmp";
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
    try {
        m_file->Close();
    } catch (...) {
        m_file.reset();
        LumoraEngine::DeletePath(m_temporary);
        throw;
    }
    m_file.reset();
    if (!LumoraEngine::ReplaceFile(m_temporary, m_target)) {
        LumoraEngine::DeletePath(m_temporary);
        throw LumoraEngine::FileError(L"Failed to replace '" + m_target + L"' file");
    }
}

void RequireCount(LumoraEngine::FileBinary& file, LumoraEngine::u32 count, LumoraEngine::u32 minimumSize,
                  const char* what)
{
    if (static_cast<LumoraEngine::u64>(count) * minimumSize > file.GetRemaining()) {
        throw LumoraEngine::FileError(LumoraEngine::StringToWide(what) + L" count " + std::to_wstring(count) +
                                      L" in '" + file.GetPath() + L"' is damaged");
    }
}

} // namespace QuestEngine
