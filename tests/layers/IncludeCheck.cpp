// Holds every source file of the tree to the layer order: a file may include its own folder's headers
// and those of the layers its layer builds on (the build's layers.txt, written from LM_LAYERS); compat/
// headers only from back ends (LM_BACKENDS). The free folders (LM_FREE_FOLDERS: tests/, tools/, demo/,
// bench/, fuzz/) may include any layer.
//
//   include_check <layers.txt> <tree>           reports every include against the order; fails on any
//   include_check --planted <layers.txt> <tree> passes when the reported lines are exactly the lines
//                                               that carry the comment "planted violation"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Layers {
    std::map<std::string, std::vector<std::string>> below; // folder -> folders it builds on directly
    std::vector<std::string> backendFolders;
    std::vector<std::string> backendSuffixes;
    std::set<std::string> freeFolders;
};

Layers ReadLayers(const fs::path& file)
{
    Layers layers;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) {
            continue;
        }
        std::vector<std::string> rest;
        for (std::string w; words >> w;) {
            rest.push_back(w);
        }
        if (first == "free") {
            layers.freeFolders.insert(rest.begin(), rest.end());
        } else if (first == "backends") {
            for (const std::string& b : rest) {
                (b[0] == '_' ? layers.backendSuffixes : layers.backendFolders).push_back(b);
            }
        } else {
            layers.below[first] = rest;
        }
    }
    return layers;
}

bool IsUnder(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

// The declared folder that holds a path (the longest that fits), or "".
std::string LayerOf(const Layers& layers, const std::string& folder)
{
    std::string best;
    for (const auto& entry : layers.below) {
        if (IsUnder(folder, entry.first) && entry.first.size() > best.size()) {
            best = entry.first;
        }
    }
    return best;
}

bool IsFree(const Layers& layers, const std::string& path)
{
    const std::string top = path.substr(0, path.find('/'));
    return layers.freeFolders.count(top) != 0;
}

void Collect(const Layers& layers, const std::string& folder, std::set<std::string>& out)
{
    const auto it = layers.below.find(folder);
    if (it == layers.below.end()) {
        return;
    }
    for (const std::string& below : it->second) {
        if (out.insert(below).second) {
            Collect(layers, below, out);
        }
    }
}

bool IsBackend(const Layers& layers, const std::string& path)
{
    const fs::path p(path);
    for (const std::string& folder : layers.backendFolders) {
        if (IsUnder(p.parent_path().generic_string(), folder)) {
            return true;
        }
    }
    const std::string stem = p.stem().string();
    for (const std::string& suffix : layers.backendSuffixes) {
        if (stem.size() > suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return true;
        }
    }
    return false;
}

bool IsSource(const fs::path& p)
{
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp", ".inl"};
    return kExtensions.count(p.extension().string()) != 0;
}

struct Finding {
    std::string file;
    int line = 0;
    std::string text;
};

// Checks one file; appends what breaks the order.
void CheckFile(const Layers& layers, const fs::path& tree, const std::string& rel, std::vector<Finding>& findings,
               std::set<std::pair<std::string, int>>& planted)
{
    const std::string folder = fs::path(rel).parent_path().generic_string();
    const std::string layer = LayerOf(layers, folder);
    const bool free = IsFree(layers, rel);
    std::ifstream in(tree / rel);
    std::string line;
    int number = 0;
    // Quoted includes, and bracketed ones: the build puts the tree's root on the include path, so
    // <engine/core/Types.h> reaches the tree as "engine/core/Types.h" does.
    static const std::regex kInclude(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
    while (std::getline(in, line)) {
        ++number;
        if (line.find("planted violation") != std::string::npos) {
            planted.insert({rel, number});
        }
        if (number == 1 && !free && layer.empty()) {
            findings.push_back({rel, 1, "lies in no layer: add its folder to LM_LAYERS"});
        }
        std::smatch match;
        if (free || layer.empty() || line.find("include") == std::string::npos ||
            !std::regex_search(line, match, kInclude)) {
            continue;
        }
        const bool quoted = match[1] == "\"";
        const std::string name = match[2];
        // As the compiler looks: a quoted name beside the file first, then every name from the tree's
        // root. A bracketed name the tree does not hold is a system header.
        std::string target = fs::path(name).lexically_normal().generic_string();
        const fs::path beside = (tree / folder / name).lexically_normal();
        if (quoted && fs::exists(beside)) {
            target = beside.lexically_relative(tree).generic_string();
        }
        const std::string targetFolder = fs::path(target).parent_path().generic_string();
        const std::string targetLayer = LayerOf(layers, targetFolder);
        if (targetLayer == layer) {
            continue;
        }
        std::set<std::string> allowed;
        Collect(layers, layer, allowed);
        const bool compatTarget = IsUnder(targetLayer, "compat") || IsUnder(targetFolder, "compat");
        std::string why;
        if (targetLayer.empty()) {
            if (IsFree(layers, target) || fs::exists(tree / target)) {
                why = "which lies in no layer below " + layer;
            }
        } else if (compatTarget && !IsUnder(layer, "compat")) {
            if (!IsBackend(layers, rel)) {
                why = "a stand-in's header, which only back ends include";
            }
        } else if (allowed.count(targetLayer) == 0) {
            why = "of layer " + targetLayer + ", which " + layer + " does not build on";
        }
        if (!why.empty()) {
            const std::string spelled = quoted ? "\"" + name + "\"" : "<" + name + ">";
            findings.push_back({rel, number, "includes " + spelled + ", " + why});
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool plantedMode = !args.empty() && args[0] == "--planted";
    if (plantedMode) {
        args.erase(args.begin());
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: include_check [--planted] <layers.txt> <tree>\n");
        return 2;
    }
    const Layers layers = ReadLayers(args[0]);
    const fs::path tree = fs::path(args[1]).lexically_normal();
    if (layers.below.empty() || layers.freeFolders.empty() || !fs::is_directory(tree)) {
        std::fprintf(stderr, "include_check: no layers or free folders in %s, or no folder %s\n", args[0].c_str(),
                     args[1].c_str());
        return 2;
    }

    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(tree); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name[0] == '.' || (it.depth() == 0 && name.rfind("build", 0) == 0))) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && !it->is_symlink() && IsSource(it->path())) {
            files.push_back(it->path().lexically_relative(tree).generic_string());
        }
    }
    std::sort(files.begin(), files.end());

    std::vector<Finding> findings;
    std::set<std::pair<std::string, int>> planted;
    for (const std::string& file : files) {
        CheckFile(layers, tree, file, findings, planted);
    }
    for (const Finding& f : findings) {
        std::printf("%s:%d: %s\n", f.file.c_str(), f.line, f.text.c_str());
    }

    if (plantedMode) {
        std::set<std::pair<std::string, int>> found;
        for (const Finding& f : findings) {
            found.insert({f.file, f.line});
        }
        if (found != planted || planted.empty()) {
            std::printf("include check missed or added a planted violation (%zu planted, %zu found)\n",
                        planted.size(), found.size());
            return 1;
        }
        std::printf("include check: all %zu planted violations found, nothing else\n", planted.size());
        return 0;
    }
    std::printf("include check: %zu files, %zu includes against the layer order\n", files.size(), findings.size());
    return findings.empty() ? 0 : 1;
}
