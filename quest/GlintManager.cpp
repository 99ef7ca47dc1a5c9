/*
 * Builds the glint sets of one location from its XML element and runs them each frame. The
 * constructor loads the location's glints file into one set and gives each named subscreen in the
 * nested "subscreens" elements a set of its own. It then attaches each group's quests from the
 * hint system's quest graph to glints by name. The manager owns the parsed files, glints and sets,
 * while sets and glints hold raw pointers into them. Update marks the location set active while no
 * subscreen is open, and otherwise only the set named like the open subscreen. In cheat mode a
 * text overlay shows the place, and an item list file can be written.
 */
#include "quest/GlintManager.h"

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/engine/Console.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileSystem.h"
#include "engine/files/FileTextual.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/platform/Controls.h"
#include "gametools/DataKeeper.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "quest/DropZone.h"
#include "quest/Glint.h"
#include "quest/HintSystem.h"
#include "quest/Subscreen.h"
#include "quest/SubscreenManager.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayersGroup.h"

namespace QuestEngine {

using namespace LumoraEngine;
using Node = GameTools::XMLNode<char>;

namespace {

constexpr f32 kOverlayX = 1350.0f;
constexpr f32 kOverlayY = 750.0f;
constexpr i32 kOverlayLayer = 1000000;

std::string Attribute(const Node& element, const char* name)
{
    std::string value;
    element.GetAttribute(name, value);
    return value;
}

// A missing console or controls instance counts as cheat mode off and key not pressed.
bool IsCheatModeOn()
{
    const Console* console = Console::Instance();
    return console != nullptr && console->IsCheatModeOn();
}

bool IsKeyPressed(const char* key)
{
    const Controls* controls = Controls::Instance();
    return controls != nullptr && controls->IsKeyPressed(key);
}

} // namespace

GlintManager::GlintManager(GameTools::DataKeeper* keeper, const Timing& timing, const std::string& sceneRoot,
                           const std::string& shaderName, SceneTools::ScenePlayersGroup* group,
                           SubscreenManager* subscreens, HintSystem* hints, const Node* location)
    : m_keeper(keeper),
      m_subscreens(subscreens),
      m_timing(timing),
      m_sceneRoot(sceneRoot),
      m_shaderName(shaderName),
      m_location(location)
{
    // A location without "glints_file" gets no location set, but its subscreens are still loaded.
    if (location != nullptr) {
        const std::string place = Attribute(*location, "place");
        const std::string glintsFile = Attribute(*location, "glints_file");
        if (!glintsFile.empty()) {
            SceneTools::ScenePlayer* player = group->FindScenePlayer(place);
            if (player == nullptr) {
                LogFatalText(L"Glints: Cannot find location scene '" + StringToWide(place) + L"'!");
            }
            m_locationSet = NewSet("");
            LoadGlints(m_locationSet.get(), Attribute(*location, "scene_folder"), glintsFile, sceneRoot, player);
            // This runs after each set loads, so FindGlint sees only glints loaded so far. When
            // names repeat, the first glint loaded gets the quest.
            AttachGlintsToQuests(place, hints);
        }
        if (const Node* list = location->GetChildByName("subscreens")) {
            LoadSubscreens(*list, sceneRoot, group, hints);
        }
    }

    GUIManager* gui = GUIManager::Instance();
    m_overlay = gui->CreateTextLabel(Vector2(kOverlayX, kOverlayY), Vector2(0.0f, 0.0f), nullptr, nullptr,
                                     gui->GetFrontLayerWindow());
    m_overlay->SetAlignment(GUITextLabel::AlignRight | GUITextLabel::AlignBottom);
    m_overlay->SetLayer(kOverlayLayer);
    m_overlay->SetFont("console");
    m_overlay->SetVisible(false);
}

GlintManager::~GlintManager()
{
    m_glints.clear();
    m_subscreenSets.clear();
    m_locationSet.reset();
    if (GUIManager* gui = GUIManager::Instance(); gui != nullptr && m_overlay != nullptr) {
        gui->DestroyTextLabel(m_overlay);
    }
}

std::unique_ptr<GlintSet> GlintManager::NewSet(const std::string& name) const
{
    // Timing slot 3 is the first wait, slot 1 the between wait and slot 2 the after-cycle wait.
    return std::make_unique<GlintSet>(name, m_timing[3], m_timing[1], m_timing[2]);
}

// Gets or creates a set, so a subscreen name met twice shares one set and its glints take turns
// together.
GlintSet* GlintManager::SubscreenSet(const std::string& name)
{
    if (GlintSet* set = FindSubscreenSet(name)) {
        return set;
    }
    m_subscreenSets.push_back(NewSet(name));
    return m_subscreenSets.back().get();
}

GlintSet* GlintManager::FindSubscreenSet(const std::string& name) const
{
    for (const auto& set : m_subscreenSets) {
        if (set->GetName() == name) {
            return set.get();
        }
    }
    return nullptr;
}

void GlintManager::LoadSubscreens(const Node& element, const std::string& sceneRoot,
                                  SceneTools::ScenePlayersGroup* group, HintSystem* hints)
{
    // Works depth first: each named child is a subscreen, and its own children are searched the
    // same way. Every named child needs a scene player, even one without a glints file.
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const Node& subscreen = *element.GetChild(i);
        if (subscreen.GetName().empty()) {
            continue;
        }
        const std::string& name = subscreen.GetName();
        SceneTools::ScenePlayer* player = group->FindScenePlayer(name);
        if (player == nullptr) {
            LogFatalText(L"Glints: Cannot find subscreen scene '" + StringToWide(name) + L"'!");
        }
        const std::string glintsFile = Attribute(subscreen, "glints_file");
        if (!glintsFile.empty()) {
            LoadGlints(SubscreenSet(name), Attribute(subscreen, "scene_folder"), glintsFile, sceneRoot, player);
            AttachGlintsToQuests(name, hints);
        }
        LoadSubscreens(subscreen, sceneRoot, group, hints);
    }
}

void GlintManager::LoadGlints(GlintSet* set, const std::string& sceneFolder, const std::string& glintsFile,
                              const std::string& sceneRoot, SceneTools::ScenePlayer* player)
{
    // sceneRoot must end with its own separator. For example, root "data\scenes\", folder "hall"
    // and file "glints.xml" give "data\scenes\hall\glints.xml".
    const std::string path = sceneRoot + sceneFolder + "\\" + glintsFile;
    Node* parsed = nullptr;
    try {
        GameTools::XMLParser().LoadFile(path, parsed);
    } catch (const FileError& error) {
        LogFatalText(error.GetMessage());
    }
    // The tree is kept for the manager's lifetime, even when the result is null.
    m_files.emplace_back(parsed);
    if (parsed == nullptr) {
        return;
    }
    // One material serves all glints, and each glint takes its own copy in its constructor.
    // Without a data keeper the glints get no material.
    const Shader* material = m_keeper != nullptr ? m_keeper->GetShader(m_shaderName) : nullptr;
    for (int i = 0; i < parsed->GetChildCount(); ++i) {
        const Node* element = parsed->GetChild(i);
        if (element->GetName().empty()) {
            continue;
        }
        // The element name becomes the glint name. The manager owns the glint and the set keeps a
        // raw pointer to it.
        m_glints.push_back(std::make_unique<Glint>(element->GetName(), set, element, player, material));
        set->Add(m_glints.back().get());
    }
}

void GlintManager::AttachGlintsToQuests(const std::string& group, HintSystem* hints)
{
    // Quests come from the group named like the place or subscreen. A missing hint system, graph
    // or group attaches nothing.
    const QuestGraph* graph = hints != nullptr ? hints->GetQuestGraphA() : nullptr;
    const std::vector<QuestItem*>* quests = graph != nullptr ? graph->GetGroupQuests(group) : nullptr;
    if (quests == nullptr) {
        return;
    }
    for (QuestItem* quest : *quests) {
        for (const std::string& name : quest->GetGlints()) {
            if (Glint* glint = FindGlint(name)) {
                glint->AttachQuest(quest);
            } else {
                // An unknown glint name is logged, not fatal.
                LogErrorText(StringToWide("Quest '" + quest->GetName() + "': Cannot find attached glint '" + name +
                                          "'!"));
            }
        }
    }
}

Glint* GlintManager::FindGlint(const std::string& name) const
{
    for (const auto& glint : m_glints) {
        if (glint->GetName() == name) {
            return glint.get();
        }
    }
    return nullptr;
}

void GlintManager::ToggleGlint(const std::string& name, bool enabled)
{
    if (Glint* glint = FindGlint(name)) {
        glint->SetEnabled(enabled);
    } else {
        LogErrorText(StringToWide("Cannot find glint '" + name + "' to toggle visibility!"));
    }
}

void GlintManager::Update(bool paused)
{
    const Subscreen* current = m_subscreens != nullptr ? m_subscreens->GetCurrent() : nullptr;
    const TimerManager* timers = TimerManager::Instance();
    const f32 frameTime = timers != nullptr ? timers->GetFrameTime() : 0.0f;
    // Sets run before glints, so a glint started by its set is shown in the same frame. The timers
    // keep running while the manager is disabled, and only the active flags turn off. Without a
    // timer manager the frame time is 0 and no set advances.
    if (m_locationSet != nullptr) {
        m_locationSet->SetActive(current == nullptr && m_enabled);
        m_locationSet->Update(frameTime);
    }
    for (const auto& set : m_subscreenSets) {
        set->SetActive(m_enabled && current != nullptr && set->GetName() == current->GetName());
        set->Update(frameTime);
    }
    for (const auto& glint : m_glints) {
        glint->Update(paused);
    }

    // For example, place "hall" with subscreen "desk" open shows "hall / desk".
    std::string text = m_location != nullptr ? Attribute(*m_location, "place") : std::string();
    if (current != nullptr) {
        text += " / " + current->GetName();
    }
    m_overlay->SetText(StringToWide(text));

    if (IsCheatModeOn()) {
        if (IsKeyPressed("I")) {
            m_overlay->SetVisible(!m_overlay->IsVisible());
        }
        if (IsKeyPressed("Z")) {
            WriteItemListFile();
        }
    }
}

void GlintManager::CollectItemNames(const Node& element, std::vector<std::string>& names) const
{
    const std::string path = m_sceneRoot + Attribute(element, "scene_folder") + "\\" + Attribute(element, "scene_file");
    Node* parsed = nullptr;
    try {
        GameTools::XMLParser().LoadFile(path, parsed);
    } catch (const FileError& error) {
        LogErrorText(L"Item list: scene '" + StringToWide(path) + L"' not read: " + error.GetMessage());
        return;
    }
    // The parsed scene is freed when this function returns.
    const std::unique_ptr<Node> root(parsed);
    const Node* layers = root != nullptr ? root->GetChildByName("layers") : nullptr;
    if (layers == nullptr) {
        return;
    }
    for (int i = 0; i < layers->GetChildCount(); ++i) {
        std::string accepted;
        // Only layers with "accepts_items" add names, which are appended in order with duplicates
        // kept.
        if (layers->GetChild(i)->GetAttribute("accepts_items", accepted)) {
            for (std::string& name : DropZone::ParseItemNames(accepted)) {
                names.push_back(std::move(name));
            }
        }
    }
}

// Covers only the location, its subscreens and their direct children, while LoadSubscreens walks
// every depth.
void GlintManager::WriteItemListFile()
{
    if (m_location == nullptr) {
        return;
    }
    std::vector<std::string> names;
    CollectItemNames(*m_location, names);
    if (const Node* list = m_location->GetChildByName("subscreens")) {
        for (int i = 0; i < list->GetChildCount(); ++i) {
            const Node& subscreen = *list->GetChild(i);
            if (subscreen.GetName().empty()) {
                continue;
            }
            CollectItemNames(subscreen, names);
            for (int k = 0; k < subscreen.GetChildCount(); ++k) {
                if (!subscreen.GetChild(k)->GetName().empty()) {
                    CollectItemNames(*subscreen.GetChild(k), names);
                }
            }
        }
    }

    FileManager* files = FileManager::Instance();
    if (files == nullptr) {
        return;
    }
    // The file manager makes the relative path absolute. An existing file is deleted first, then
    // one name is written per line.
    const std::wstring path = files->MakeAbsolute(StringToWide(kItemListFile));
    try {
        if (FileExists(path)) {
            DeletePath(path);
        }
        FileTextual file(path, 1, FileTextual::EncodingAnsi);
        for (const std::string& name : names) {
            file.WriteString(name);
            file.WriteNewLine();
        }
        file.Close();
    } catch (const FileError& error) {
        LogErrorText(L"Item list not written: " + error.GetMessage());
    }
}

} // namespace QuestEngine
