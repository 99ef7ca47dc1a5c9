/*
 * File helpers for tests: a scratch folder removed with its contents on destruction, whole-file
 * reads and writes, sparse files and a disk-use count. ScratchFolder::Write and WriteBytes build
 * paths under the folder, make missing parent folders and hand the bytes to WriteFileBytes. Read
 * failures show as "<missing>" from ScratchFolder::Read, or as empty text or bytes from the free
 * functions.
 */
#include "support/TestFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace LumoraTest {

// The name joins the label, the process id and a per-process counter, e.g. "lm_mesh_4711_3" for
// the third folder of process 4711, so forked children and repeated labels get separate folders;
// temp_directory_path follows TMPDIR on POSIX, which MemoryScratch sets before this runs.
ScratchFolder::ScratchFolder(const std::string& name)
{
    static int counter = 0;
    m_path = std::filesystem::temp_directory_path() /
             ("lm_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

// The error_code form keeps the destructor from throwing, which during unwinding would end the
// program.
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

// An existing empty file reads as "", unlike a file that cannot be opened.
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
    // trunc drops any earlier, longer content; write errors are not checked.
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

// ftruncate past the written bytes adds zeros that take no blocks; e.g. start "ab" with a size of
// 1 GiB gives a file of that size holding two written bytes. A size below start.size() cuts start
// short, and a failed open leaves nothing behind.
void WriteSparseFile(const std::filesystem::path& path, const std::string& start, LumoraEngine::u64 size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return;
    }
    const bool written = ::write(fd, start.data(), start.size()) == static_cast<ssize_t>(start.size());
    if (!written || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ::ftruncate(fd, 0); // a short file, so a test sees that it did not get its sparse file
    }
    ::close(fd);
}

// st_blocks counts 512-byte units whatever the block size, so a file with 8 blocks adds 4096 bytes
// and holes add nothing. lstat measures links and folders themselves; an error in the walk stops
// it and returns the bytes counted so far.
LumoraEngine::u64 DiskUse(const std::filesystem::path& folder)
{
    LumoraEngine::u64 bytes = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) == 0) {
            bytes += static_cast<LumoraEngine::u64>(info.st_blocks) * 512u;
        }
    }
    return bytes;
}

} // namespace LumoraTest
