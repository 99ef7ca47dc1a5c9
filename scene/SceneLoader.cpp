/*
 * Loads a scene XML file and expands it in place. The sections animations, layers and maps are
 * handled in that order. Each first gains deep copies of the same section from the included scenes
 * its include attribute names, then has templates ("alias:name") merged into its elements. After
 * layers, elements whose scene_player names an included scene reserve order slots for its layers
 * through extra_height. SceneIncludeLibrary maps aliases to files and parses and processes each
 * included file once, on first use. One SceneLoadBudget per load caps elements, text bytes, steps
 * and nesting depth, and every failure goes through SceneFatal.
 */
#include "scene/SceneLoader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileSystem.h"
#include "gametools/xml/XMLParser.h"

using namespace LumoraEngine;

namespace SceneTools {

namespace {

// The order matters: embedded scenes are expanded right after layers has its includes and
// templates, and before maps is touched.
const char* const Sections[] = {"animations", "layers", "maps"};
const char* const ExtraHeight = "extra_height";
// Name prefix of the layer appended to the end of layers to hold slots still owed after the last
// top-level layer.
const char* const SyntheticLayerPrefix = "__engine_extra_height_layer_";

// Parses a file; its FileError is fatal with the error's own message.
std::unique_ptr<SceneNode> ParseFile(const std::string& path)
{
    SceneNode* raw = nullptr;
    try {
        GameTools::XMLParser().LoadFile(path, raw);
    } catch (const FileError& error) {
        // Whatever the parser left in raw is freed before SceneFatal throws. A null result without
        // an error means the file has no element.
        delete raw;
        SceneFatal(error.GetMessage());
    }
    return std::unique_ptr<SceneNode>(raw);
}

// An absent attribute and an empty one both give an empty string.
std::string AttributeText(const SceneNode& node, const char* name)
{
    const char* value = node.GetAttribute(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Counts one nested step for as long as it lives.
class DepthGuard {
public:
    // Enter runs in the constructor and Leave in the destructor, so the depth count is left again
    // even when a nested call throws.
    explicit DepthGuard(SceneLoadBudget& budget) : m_budget(budget) { m_budget.Enter(); }
    ~DepthGuard() { m_budget.Leave(); }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    SceneLoadBudget& m_budget;
};

} // namespace

// Never returns: the message is logged when a message manager exists, and FatalError is always
// thrown. This lets callers use a lookup result right after a failed check.
void SceneFatal(const std::wstring& message)
{
    if (MessageManager* log = MessageManager::Instance()) {
        log->LogFatal(message);
    }
    throw FatalError(FatalContext::Apply(message));
}

// ---------------------------------------------------------------------------------------------
// SceneLoadBudget

void SceneLoadBudget::AddTree(const SceneNode& root)
{
    // Walks the tree with an explicit stack rather than recursion. Each element counts once, and
    // its name, value and attribute names and values count as text. An element named "a" with no
    // value and attribute x="12" adds 1 element and 4 bytes. The element cap is checked before
    // that element's text is added.
    std::vector<const SceneNode*> open{&root};
    while (!open.empty()) {
        const SceneNode* node = open.back();
        open.pop_back();
        size_t bytes = node->GetName().size() + node->GetValue().size();
        for (int i = 0; i < node->GetAttributeCount(); ++i) {
            bytes += node->GetAttributeName(i).size() + node->GetAttributeValue(i).size();
        }
        if (++m_elements > MaxElements) {
            Fail("the scene grows beyond " + std::to_string(MaxElements) + " elements!");
        }
        AddText(bytes);
        for (int i = 0; i < node->GetChildCount(); ++i) {
            open.push_back(node->GetChild(i));
        }
    }
}

void SceneLoadBudget::AddText(size_t bytes)
{
    // The byte total accumulates over the whole load: included files, copies, merged attributes
    // and written extra_height values.
    m_bytes += static_cast<i64>(bytes);
    if (m_bytes > MaxTextBytes) {
        Fail("the scene grows beyond " + std::to_string(MaxTextBytes) + " bytes of text!");
    }
}

void SceneLoadBudget::AddStep()
{
    // Steps are counted per template visit, per embedded-scene visit and per child during slot
    // counting, across the whole load.
    if (++m_steps > MaxSteps) {
        Fail("processing the scene takes more than " + std::to_string(MaxSteps) + " steps!");
    }
}

void SceneLoadBudget::Enter()
{
    if (++m_depth > MaxDepth) {
        Fail("the scene nests deeper than " + std::to_string(MaxDepth) + " levels!");
    }
}

void SceneLoadBudget::Fail(const std::string& what) const
{
    SceneFatal(StringToWide("Loading scene '" + m_sceneFile + "': " + what));
}

// ---------------------------------------------------------------------------------------------
// SceneIncludeLibrary

SceneIncludeLibrary::~SceneIncludeLibrary() = default;

void SceneIncludeLibrary::LoadIncludeList(const std::string& listPath)
{
    // A list file without any element gives null and declares nothing.
    const std::unique_ptr<SceneNode> list = ParseFile(listPath);
    if (list == nullptr) {
        return;
    }
    for (int i = 0; i < list->GetChildCount(); ++i) {
        const SceneNode& child = *list->GetChild(i);
        if (child.GetName().empty()) {
            continue; // a text piece, not a declaration
        }
        // Each element's name is the alias, and its file_name is resolved against the list file's
        // path; a missing or empty file_name stores an empty file name.
        const std::string relative = AttributeText(child, "file_name");
        AddInclude(child.GetName(), relative.empty() ? std::string() : ResolveRelativePath(listPath, relative));
    }
}

void SceneIncludeLibrary::AddInclude(const std::string& alias, const std::string& file)
{
    // The first declaration of an alias wins. Declaring it again with the same file is ignored;
    // with a different file it is fatal.
    const auto found = m_entries.find(alias);
    if (found == m_entries.end()) {
        m_entries[alias].file = file;
    } else if (found->second.file != file) {
        SceneFatal(StringToWide("Trying to add different include file to library with the same alias '" + alias +
                                "' !"));
    }
}

const SceneIncludeLibrary::Entry& SceneIncludeLibrary::Find(const std::string& alias) const
{
    // An unknown alias is fatal, so a returned reference always belongs to a stored entry.
    const auto found = m_entries.find(alias);
    if (found == m_entries.end()) {
        SceneFatal(StringToWide("Can't find include scene with alias '" + alias + "'!"));
    }
    return found->second;
}

SceneNode* SceneIncludeLibrary::GetIncludedRoot(const std::string& alias)
{
    // Reuses Find's lookup and its fatal check on an unknown alias; the entry is then updated in
    // place.
    Entry& entry = const_cast<Entry&>(Find(alias));
    if (!entry.loaded) {
        // Stored before it is processed: a cycle of includes meets the partly processed tree.
        entry.loaded = true;
        std::unique_ptr<SceneNode> root = ParseFile(entry.file);
        // A file without any element leaves root null. The entry stays marked loaded, so later
        // calls answer null without parsing again.
        if (root != nullptr) {
            m_budget.AddTree(*root);
        }
        entry.root = std::move(root);
        if (entry.root != nullptr) {
            DepthGuard depth(m_budget);
            // A fresh SceneLoader expands the included file's own includes, templates and embedded
            // scenes with this library and budget. The calling loader's scene label and
            // embedded-scene list are left as they were.
            SceneLoader().ProcessSections(*entry.root, entry.file, *this);
        }
    }
    return entry.root.get();
}

const std::string& SceneIncludeLibrary::GetIncludeFile(const std::string& alias) const
{
    return Find(alias).file;
}

// ---------------------------------------------------------------------------------------------
// SceneLoader

SceneLoader::~SceneLoader() = default;

SceneNode* SceneLoader::Load(const std::string& sceneFile)
{
    // Each load starts a new embedded-scene list; entries are added while the layers section is
    // processed.
    m_embeddedScenes.clear();
    std::unique_ptr<SceneNode> root = ParseFile(sceneFile);
    if (root == nullptr) {
        return nullptr; // a file without any element: nothing to process
    }
    SceneLoadBudget budget(sceneFile);
    budget.AddTree(*root);
    // The budget and library live only for this call; elements from included scenes reach root
    // only as deep copies or copied attribute text.
    SceneIncludeLibrary library(budget);
    ProcessSections(*root, sceneFile, library);
    // The caller owns the returned tree.
    return root.release();
}

void SceneLoader::ProcessSections(SceneNode& root, const std::string& sceneFile, SceneIncludeLibrary& library)
{
    // Also runs for each included file through a fresh loader, so the label and library always
    // refer to the file being processed.
    m_sceneLabel = sceneFile;
    m_library = &library;
    // The root's include attribute names an alias list file, resolved against this scene file's
    // path.
    if (const char* include = root.GetAttribute("include")) {
        library.LoadIncludeList(ResolveRelativePath(sceneFile, include));
    }
    for (const char* section : Sections) {
        IncludeSection(root, section);
        if (SceneNode* children = root.GetChildByName(section)) {
            for (int i = 0; i < children->GetChildCount(); ++i) {
                // Only direct children are passed here. ApplyTemplates descends by itself, so
                // copied include elements are expanded too.
                ApplyTemplates(*children->GetChild(i), section);
            }
        }
        if (std::string(section) == "layers") {
            ProcessEmbeddedScenes(root);
        }
    }
}

void SceneLoader::MissingInclude(const std::string& alias, const char* what) const
{
    SceneFatal(StringToWide("Loading scene '" + m_sceneLabel + "': Cannot find " + what + " with alias '" + alias +
                            "'!"));
}

void SceneLoader::IncludeSection(SceneNode& root, const char* section)
{
    SceneNode* target = root.GetChildByName(section);
    // An absent section, or one without an include attribute, takes nothing from included scenes.
    if (target == nullptr || !target->HasAttribute("include")) {
        return;
    }
    std::string list = AttributeText(*target, "include");
    KeepPrintable(list);
    std::vector<std::string> aliases;
    // Aliases are separated by ';' and handled in order. Each one's elements are appended after
    // those already present, so they follow them in document order.
    Split(list, ';', aliases);
    for (const std::string& alias : aliases) {
        SceneNode* included = m_library->GetIncludedRoot(alias);
        // GetIncludedRoot answers null for an included file without any element; that is fatal
        // too.
        if (included == nullptr) {
            MissingInclude(alias, "include scene");
        }
        const SceneNode* source = included->GetChildByName(section);
        // An included scene without this section contributes nothing.
        if (source == nullptr) {
            continue;
        }
        // Counted once: the section may be this very one (an alias of the scene being processed).
        const int count = source->GetChildCount();
        for (int i = 0; i < count; ++i) {
            const SceneNode& child = *source->GetChild(i);
            // Each copy is charged to the budget as a whole tree before it is attached.
            m_library->GetBudget().AddTree(child);
            target->AddChild(child.CopyDeep());
        }
    }
}

void SceneLoader::ApplyTemplates(SceneNode& element, const char* section)
{
    SceneLoadBudget& budget = m_library->GetBudget();
    budget.AddStep();
    DepthGuard depth(budget);
    SceneNode* found = nullptr;
    const char* value = element.GetAttribute("template");
    // Only a non-empty template is resolved, and it is cleared at once, so an element met again
    // through a merge or an include cycle is not expanded twice.
    if (value != nullptr && value[0] != '\0') {
        found = ResolveTemplate(element, section);
        element.SetAttribute("template", "");
    }
    if (found != nullptr) {
        // The template is expanded first, so templates of templates chain; Merge then keeps the
        // element's own attributes over the template's.
        ApplyTemplates(*found, section);
        Merge(*found, element, section);
    }
    // The count is read again: children added by the merge are visited too.
    for (int i = 0; i < element.GetChildCount(); ++i) {
        ApplyTemplates(*element.GetChild(i), section);
    }
}

SceneNode* SceneLoader::ResolveTemplate(SceneNode& element, const char* section)
{
    const std::string value = AttributeText(element, "template");
    // Split at the first colon: "ui:button" looks for button in the same section of the scene with
    // alias ui, and "ui:" takes that section element itself.
    const size_t colon = value.find(':');
    if (colon == std::string::npos) {
        SceneFatal(StringToWide("Wrong template attribute value '" + value + "' in node '" + element.GetName() + "'"));
    }
    const std::string alias = value.substr(0, colon);
    const std::string name = value.substr(colon + 1);
    SceneNode* included = m_library->GetIncludedRoot(alias);
    if (included == nullptr) {
        MissingInclude(alias, "include scene");
    }
    SceneNode* found = included->GetChildByName(section);
    if (found != nullptr && !name.empty()) {
        found = found->GetChildByName(name);
    }
    if (found == nullptr) {
        SceneFatal(StringToWide("Can't find src template node by path: '" + name + "' in scene '" + alias + "'!"));
    }
    return found;
}

void SceneLoader::Merge(const SceneNode& from, SceneNode& into, const char* section)
{
    SceneLoadBudget& budget = m_library->GetBudget();
    DepthGuard depth(budget);
    // Taken first: a lookup sorts an attribute list, and from may be into itself.
    std::vector<std::pair<std::string, std::string>> attributes;
    for (int i = 0; i < from.GetAttributeCount(); ++i) {
        attributes.emplace_back(from.GetAttributeName(i), from.GetAttributeValue(i));
    }
    for (const auto& [name, value] : attributes) {
        // The element's own attributes win. Only names it lacks are copied, and only those count
        // toward the text budget.
        if (!into.HasAttribute(name.c_str())) {
            budget.AddText(name.size() + value.size());
            into.SetAttribute(name, value);
        }
    }
    // The template's text always replaces the element's, and a template without text clears it.
    if (from.HasValue()) {
        // Copied before SetValue because from and into may be one node.
        const std::string text = from.GetValue();
        into.SetValue(text);
    } else {
        into.SetValue(nullptr);
    }
    const int count = from.GetChildCount();
    // The loop stops at the count taken before any copy is added, so when from is into, the
    // appended copies are not visited again. It also stops if the child list shrinks.
    for (int i = 0; i < count && i < from.GetChildCount(); ++i) {
        SceneNode& child = *from.GetChild(i);
        // Each template child is expanded before merging. It joins a child of into with the same
        // name; otherwise a deep copy is appended and charged to the budget.
        ApplyTemplates(child, section);
        if (SceneNode* same = into.GetChildByName(child.GetName())) {
            Merge(child, *same, section);
        } else {
            budget.AddTree(child);
            into.AddChild(child.CopyDeep());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Embedded scenes

i64 SceneLoader::CheckedSum(i64 a, i64 b) const
{
    const i64 sum = a + b; // both within 32 bits, so no 64-bit overflow
    // Any running total leaving the 32-bit range is fatal, so each operand stays within 32 bits
    // for the next sum.
    if (sum < INT32_MIN || sum > INT32_MAX) {
        SceneFatal(StringToWide("Loading scene '" + m_sceneLabel +
                                "': the reserved \"extra_height\" slots exceed the 32-bit range!"));
    }
    return sum;
}

i64 SceneLoader::ReadExtraHeight(const SceneNode& element) const
{
    const char* text = element.GetAttribute(ExtraHeight);
    if (text == nullptr) {
        return 0;
    }
    // errno is cleared so that an ERANGE after the call can only come from this conversion.
    errno = 0;
    // strtoll stops at the first non-digit, so "12px" gives 12 and text without digits gives 0;
    // only values outside the 32-bit range are rejected.
    const long long value = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        SceneFatal(StringToWide("Loading scene '" + m_sceneLabel + "': \"extra_height\" value '" + text +
                                "' of '" + element.GetName() + "' is out of range!"));
    }
    return value;
}

void SceneLoader::WriteExtraHeight(SceneNode& element, i64 value) const
{
    const std::string text = std::to_string(value);
    // The new text is charged to the budget; any earlier value is replaced, not added to.
    m_library->GetBudget().AddText(text.size());
    element.SetAttribute(ExtraHeight, text.c_str());
}

i64 SceneLoader::SlotCount(const SceneNode& element)
{
    SceneLoadBudget& budget = m_library->GetBudget();
    DepthGuard depth(budget);
    // Counts every descendant once, plus its own extra_height. For children A (extra_height 2, one
    // plain child B) and C, A gives 1 + 2 + 1 and C gives 1, so the total is 5.
    i64 slots = 0;
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const SceneNode& child = *element.GetChild(i);
        budget.AddStep();
        slots = CheckedSum(slots, 1);
        slots = CheckedSum(slots, ReadExtraHeight(child));
        slots = CheckedSum(slots, SlotCount(child));
    }
    return slots;
}

void SceneLoader::ProcessEmbeddedScenes(SceneNode& root)
{
    SceneNode* layers = root.GetChildByName("layers");
    if (layers == nullptr) {
        return;
    }
    // pending holds slots owed by an embedded scene; they go to the next element visited in
    // document order.
    i64 pending = 0;
    for (int i = 0; i < layers->GetChildCount(); ++i) {
        Visit(*layers->GetChild(i), pending, true);
    }
    // Slots still owed after the last element go to a synthetic layer appended at the end. There
    // is at least one child here, since pending only grows while one is visited.
    if (pending > 0) {
        // The synthetic layer's name is the prefix plus the first top-level layer's name.
        const std::string name = SyntheticLayerPrefix + layers->GetChild(0)->GetName();
        SceneNode* last = layers->AddChild(name.c_str(), nullptr);
        m_library->GetBudget().AddTree(*last);
        WriteExtraHeight(*last, pending);
    }
}

void SceneLoader::Visit(SceneNode& node, i64& pending, bool top)
{
    SceneLoadBudget& budget = m_library->GetBudget();
    budget.AddStep();
    DepthGuard depth(budget);
    // Slots owed by an earlier embedded scene are added to this element's extra_height, so it and
    // the following layers order after the embedded layers.
    if (pending > 0) {
        WriteExtraHeight(node, CheckedSum(ReadExtraHeight(node), pending));
        pending = 0;
    }
    SceneNode* embedded = nullptr;
    const std::string alias = AttributeText(node, "scene_player");
    // The scene_player attribute is cleared once read, so a second visit does not embed again. An
    // included scene without a layers section reserves nothing.
    if (!alias.empty()) {
        SceneNode* included = m_library->GetIncludedRoot(alias);
        if (included == nullptr) {
            MissingInclude(alias, "include scene_player");
        }
        embedded = included->GetChildByName("layers");
        node.SetAttribute("scene_player", "");
    }
    if (embedded != nullptr) {
        for (int i = 0; i < embedded->GetChildCount(); ++i) {
            ApplyTemplates(*embedded->GetChild(i), "layers");
        }
        // The embedded layers are template-expanded and visited with their own counter; pending
        // then grows by their leftover slots plus their slot count. For layers X (scene_player
        // with two plain layers) then Y, pending is 2 after X, and Y's extra_height becomes 2.
        i64 inner = 0;
        for (int i = 0; i < embedded->GetChildCount(); ++i) {
            Visit(*embedded->GetChild(i), inner, false);
        }
        pending = CheckedSum(pending, inner);
        pending = CheckedSum(pending, SlotCount(*embedded));
        // Only elements of the loaded scene's own tree are recorded, with the names below layers
        // joined by '/' and the included file's path.
        if (top) {
            std::string path = node.GetName();
            for (const SceneNode* parent = node.GetParent(); parent != nullptr && parent->GetName() != "layers";
                 parent = parent->GetParent()) {
                path = parent->GetName() + "/" + path;
            }
            m_embeddedScenes.push_back({path, m_library->GetIncludeFile(alias)});
        }
    }
    // Children use their own counter; slots they leave owed pass through pending to this element's
    // next sibling.
    i64 below = 0;
    for (int i = 0; i < node.GetChildCount(); ++i) {
        Visit(*node.GetChild(i), below, top);
    }
    pending = CheckedSum(pending, below);
}

} // namespace SceneTools
