#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace RenderTests {

// A fresh folder under the system's temporary folder that becomes the working folder while the
// object lives, so relative data-tree names ("data\fx\a.dds") resolve inside it.
class TempDataTree {
public:
    explicit TempDataTree(const std::string& tag);
    ~TempDataTree();
    TempDataTree(const TempDataTree&) = delete;
    TempDataTree& operator=(const TempDataTree&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    // Absolute native path of a relative engine name ("\" separators allowed).
    std::filesystem::path PathOf(const std::string& name) const;
    // Writes bytes under a relative engine name, creating its folders.
    void WriteFile(const std::string& name, const std::vector<LumoraEngine::u8>& bytes) const;
    std::vector<LumoraEngine::u8> ReadFile(const std::string& name) const;

private:
    std::filesystem::path m_root;
    std::filesystem::path m_previous;
};

} // namespace RenderTests
