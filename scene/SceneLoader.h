#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "gametools/xml/XMLNode.h"

namespace SceneTools {

using SceneNode = GameTools::XMLNode<char>;

class SceneLoader;

// A layer that shows another scene, as the loader found it: the layer's path below "layers" and
// the embedded scene's file.
struct EmbeddedSceneEntry {
    std::string hostPath;
    std::string sceneFile;
};

// Limits of one load, shared by every tree the load reads or builds. Copies by section includes and
// templates multiply, so a small file can ask for an unbounded tree; every step counts here first.
class SceneLoadBudget {
public:
    // Elements in all trees of one load: parsed, copied and added.
    static constexpr LumoraEngine::i64 MaxElements = 250000;
    // Bytes of names, values and attributes in those trees.
    static constexpr LumoraEngine::i64 MaxTextBytes = 64LL * 1024 * 1024;
    // Elements visited while templates are applied and layers are counted.
    static constexpr LumoraEngine::i64 MaxSteps = 4000000;
    // Nested template, merge, include and layer steps.
    static constexpr int MaxDepth = 512;

    explicit SceneLoadBudget(const std::string& sceneFile) : m_sceneFile(sceneFile) {}

    const std::string& GetSceneFile() const { return m_sceneFile; }
    // Counts a subtree about to be stored or copied; fatal past a cap.
    void AddTree(const SceneNode& root);
    // Counts an attribute added by a merge.
    void AddText(size_t bytes);
    void AddStep();
    void Enter();
    void Leave() { --m_depth; }
    // Fatal error "Loading scene '<file>': <what>".
    [[noreturn]] void Fail(const std::string& what) const;

private:
    std::string m_sceneFile;
    LumoraEngine::i64 m_elements = 0;
    LumoraEngine::i64 m_bytes = 0;
    LumoraEngine::i64 m_steps = 0;
    int m_depth = 0;
};

// The included scenes of one load, by alias. A tree is read and processed the first time it is
// asked for, and stored before it is processed, so a cycle of includes ends with the partly
// processed tree. Every tree dies with the library.
class SceneIncludeLibrary {
public:
    explicit SceneIncludeLibrary(SceneLoadBudget& budget) : m_budget(budget) {}
    SceneIncludeLibrary(const SceneIncludeLibrary&) = delete;
    SceneIncludeLibrary& operator=(const SceneIncludeLibrary&) = delete;
    virtual ~SceneIncludeLibrary();

    // Declares every child of the list file's root: element name = alias, "file_name" = scene file
    // relative to the list's folder.
    void LoadIncludeList(const std::string& listPath);
    // A new alias is bound; the same binding again is ignored; another file for a bound alias is fatal.
    void AddInclude(const std::string& alias, const std::string& file);
    // The processed root of the aliased scene (null when its file holds no element); fatal for an
    // alias not declared.
    SceneNode* GetIncludedRoot(const std::string& alias);
    const std::string& GetIncludeFile(const std::string& alias) const;

    SceneLoadBudget& GetBudget() { return m_budget; }

private:
    struct Entry {
        std::string file;
        std::unique_ptr<SceneNode> root;
        bool loaded = false;
    };

    const Entry& Find(const std::string& alias) const;

    SceneLoadBudget& m_budget;
    std::map<std::string, Entry> m_entries;
};

// Reads a scene file into one self-contained tree: the include list, section includes, templates
// and the depth slots of embedded scenes are resolved in place. The tree belongs to the caller.
// Every failure is fatal (MessageManager::LogFatal).
class SceneLoader {
public:
    SceneLoader() = default;
    virtual ~SceneLoader();

    SceneNode* Load(const std::string& sceneFile);
    const std::vector<EmbeddedSceneEntry>& GetEmbeddedScenes() const { return m_embeddedScenes; }
    // Rewrites one tree: include list, then for "animations", "layers" and "maps" the section
    // include and the templates, and for "layers" the embedded scenes.
    void ProcessSections(SceneNode& root, const std::string& sceneFile, SceneIncludeLibrary& library);

private:
    void IncludeSection(SceneNode& root, const char* section);
    void ApplyTemplates(SceneNode& element, const char* section);
    SceneNode* ResolveTemplate(SceneNode& element, const char* section);
    void Merge(const SceneNode& from, SceneNode& into, const char* section);
    void ProcessEmbeddedScenes(SceneNode& root);
    void Visit(SceneNode& node, LumoraEngine::i64& pending, bool top);
    LumoraEngine::i64 SlotCount(const SceneNode& element);
    LumoraEngine::i64 ReadExtraHeight(const SceneNode& element) const;
    void WriteExtraHeight(SceneNode& element, LumoraEngine::i64 value) const;
    LumoraEngine::i64 CheckedSum(LumoraEngine::i64 a, LumoraEngine::i64 b) const;
    [[noreturn]] void MissingInclude(const std::string& alias, const char* what) const;

    std::string m_sceneLabel;
    SceneIncludeLibrary* m_library = nullptr;
    std::vector<EmbeddedSceneEntry> m_embeddedScenes;
};

// Reports a fatal error through the log (which throws FatalError).
[[noreturn]] void SceneFatal(const std::wstring& message);

} // namespace SceneTools
