#include "support/TestFiles.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace LumoraTest {

ScratchFolder::ScratchFolder(const std::string& name)
{
    static int counter = 0;
    m_path = std::filesystem::temp_directory_path() /
             ("lm_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path ScratchFolder::Write(const std::string& relative, const std::string& text) const
{
    return WriteBytes(relative, std::vector<LumoraEngine::u8>(text.begin(), text.end()));
}

std::filesystem::path ScratchFolder::WriteBytes(const std::string& relative,
                                                const std::vector<LumoraEngine::u8>& bytes) const
{
    const std::filesystem::path path = m_path / relative;
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path, bytes);
    return path;
}

std::string ScratchFolder::Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<LumoraEngine::u8>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<LumoraEngine::u8> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<LumoraEngine::u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace LumoraTest
