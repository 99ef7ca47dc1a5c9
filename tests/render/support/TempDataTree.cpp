/*
 * Makes a new folder under the system temp folder, named from tag, process id and attempt number,
 * and makes it the working folder for the object's life. The destructor switches back and deletes
 * the tree.
 */
#include "render/support/TempDataTree.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace RenderTests {

TempDataTree::TempDataTree(const std::string& tag)
{
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0;; ++attempt) {
        m_root = base / ("lm_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(attempt));
        // A false result means the folder already existed, so the next attempt number is tried.
        if (std::filesystem::create_directories(m_root)) {
            break;
        }
    }
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(m_root);
}

TempDataTree::~TempDataTree()
{
    std::error_code ignored;
    // The error_code overloads keep the destructor from throwing, and the working folder leaves
    // the tree before the tree is removed.
    std::filesystem::current_path(m_previous, ignored);
    std::filesystem::remove_all(m_root, ignored);
}

std::filesystem::path TempDataTree::PathOf(const std::string& name) const
{
    std::string native = name;
    // E.g. "data\fx\a.dds" becomes root/data/fx/a.dds.
    for (char& c : native) {
        if (c == '\\') {
            c = '/';
        }
    }
    return m_root / native;
}

void TempDataTree::WriteFile(const std::string& name, const std::vector<LumoraEngine::u8>& bytes) const
{
    const std::filesystem::path path = PathOf(name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::vector<LumoraEngine::u8> TempDataTree::ReadFile(const std::string& name) const
{
    std::ifstream in(PathOf(name), std::ios::binary);
    // A missing file gives an empty vector rather than an error, because the stream that failed to
    // open reads nothing.
    return std::vector<LumoraEngine::u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace RenderTests
