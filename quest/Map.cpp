/*
 * Drives the world map: a scene player showing one slot per entry of the slot-names file, plus a
 * scroll sprite with a title label that follows the hovered slot. The map and its script talk
 * through scene variables. Open recomputes three derived values before the ON_OPEN hook runs:
 * which slots are reachable, which have available quests, and whether the current map location
 * still has unsolved alternative quests. Update then reads the close-button variable and the hover
 * state each frame. Game part 1 switches to the "_ce" scene and slot files.
 */
#include "quest/Map.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "engine/core/BoundingBox.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/Shader.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "guitools/GUITextTool.h"
#include "quest/DifficultySettings.h"
#include "quest/HintSystem.h"
#include "quest/NavigationGraph.h"
#include "quest/ProfileHOG.h"
#include "quest/QuestGraph.h"
#include "quest/QuestVariables.h"
#include "quest/ScriptHooks.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

namespace QuestEngine {

using namespace LumoraEngine;

namespace {

// The variable holds one character per slot, in slot-file order: '1' reachable now, '2' reachable
// on an earlier refresh, '0' otherwise.
constexpr const char* kAvailable = QuestVars::kEngineMapPerSceneEnterAvailabledScenes;
// The scroll's frame grows with the title width: a text width of kScrollWidth maps to the full
// frame count, and kScrollFramesAhead adds that many frames on top.
constexpr f32 kScrollWidth = 512.0f;
constexpr f32 kScrollFramesAhead = 5.0f;

bool MapsTo(const std::vector<LocationNode*>& locations, const std::string& mapLocation)
{
    return std::any_of(locations.begin(), locations.end(),
                       [&](const LocationNode* location) { return location->GetMapLocation() == mapLocation; });
}

} // namespace

Map::Map(ProfileHOG* profile, GUITools::GUITextTool* texts, GameTools::DataKeeper* keeper,
         GameTools::GameSoundManager* sounds, HintSystem* hints, const TheGame::DifficultySettings* difficulty,
         SceneTools::SceneVariableManager* variables, GUIWindow* parent)
    : m_keeper(keeper), m_sounds(sounds), m_hints(hints), m_difficulty(difficulty), m_variables(variables)
{
    // A null profile, or any part other than 1, uses the standard scene and slot files.
    const bool bonus = profile != nullptr && profile->GetGamePart() == 1;
    GUIManager* gui = GUIManager::Instance();
    m_root = gui->CreateChildWindow(parent);
    m_player = std::make_unique<SceneTools::ScenePlayer>(bonus ? "data\\map\\scene_ce.xml" : "data\\map\\scene.xml",
                                                         keeper, m_root, texts, sounds, variables, nullptr, nullptr,
                                                         false, false);
    m_player->Start();

    const std::string slotFile = bonus ? "data\\map\\scenes_names_ce.xml" : "data\\map\\scenes_names.xml";
    std::unique_ptr<GameTools::XMLNode<char>> root;
    try {
        GameTools::XMLNode<char>* parsed = nullptr;
        GameTools::XMLParser().LoadFile(slotFile, parsed);
        root.reset(parsed);
    } catch (const FileError& error) {
        LogFatalText(error.GetMessage());
    }
    // A null root leaves the map without slots.
    for (int i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
        const GameTools::XMLNode<char>* element = root->GetChild(i);
        // Layers are found under "root_container/<element name>/slot/". m_names and m_slots grow
        // in step, so index i means the same slot in both, and the "name" attribute is what is
        // compared with a location's map location.
        const std::string base = "root_container/" + element->GetName() + "/slot/";
        Slot slot;
        slot.openedPicture = m_player->FindLayer(base + "opened_picture");
        if (slot.openedPicture == nullptr) {
            LogFatalText(L"Map: Cannot find layer for icon '" + StringToWide(base + "opened_picture") + L"'");
        }
        const SceneTools::SceneLayer* label = m_player->FindLayer(base + "scene_name_label");
        if (label == nullptr || label->GetWindow() == nullptr) {
            LogFatalText(L"Map: Cannot find scroll parent layer '" + StringToWide(base + "scene_name_label") + L"'");
        }
        slot.labelWindow = label->GetWindow();
        std::string name;
        element->GetAttribute("name", name);
        // Without a text tool every title is empty.
        slot.title = texts != nullptr ? texts->GetText("gameplay/map/location_titles/" + name) : std::wstring();
        m_names.push_back(name);
        m_slots.push_back(slot);
    }

    m_scroll = std::make_unique<GameTools::Sprite2D>(keeper->GetModel("map/scroll"), keeper->GetShader("map/scroll"),
                                                     Vector2(0.0f, 0.0f));
    // The overlay window is only the initial parent; ShowTitle moves the scroll onto the hovered
    // slot's label window.
    m_scroll->SetParentWindow(m_player->GetOverlayWindow());
    if (AnimationControl* control = m_scroll->GetModelAnimationControl()) {
        control->SetLooped(true);
        control->SetSpeed(100.0f);
        control->Play();
    }
    m_scroll->SetVisible(false);
    m_title = gui->CreateTextLabel(Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), nullptr, nullptr, m_scroll->GetWindow());
    m_title->SetFont("map_location_title");
    m_title->SetAutoFit(false);
    m_title->SetWordWrap(false);
    m_title->SetAlignment(GUITextLabel::AlignCenter | GUITextLabel::AlignVCenter);

    // The state variable starts as "closed", matching m_open being false.
    m_state = variables->GetOrCreateVariable(QuestVars::kMapState);
    *m_state = "closed";
    m_closeButton = variables->GetOrCreateVariable(QuestVars::kMapCloseButtonPressed);
    m_goToPlace = variables->GetOrCreateVariable(QuestVars::kMapGoToPlace);
}

Map::~Map()
{
    // The title label is destroyed first, then the scroll and the player, and the root window that
    // parented the player last.
    GUIManager* gui = GUIManager::Instance();
    if (gui != nullptr && m_title != nullptr) {
        gui->DestroyTextLabel(m_title);
    }
    m_scroll.reset();
    m_player.reset();
    if (gui != nullptr) {
        gui->DestroyWindow(m_root);
    }
}

void Map::Update(bool paused)
{
    m_player->SetPaused(paused);
    m_root->SetEnabled(!paused);
    // The close button is one-shot: any non-empty value sets m_closeRequested for this frame only
    // and is then cleared.
    m_closeRequested = !m_closeButton->empty();
    m_closeButton->clear();
    m_player->Update();
    bool anyHovered = false;
    // If several slots report hover, the last one wins. m_hovered is not reset when nothing is
    // hovered, so returning to the same slot only shows the scroll again without calling
    // ShowTitle.
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (!m_slots[i].openedPicture->IsHovered()) {
            continue;
        }
        anyHovered = true;
        if (m_hovered != static_cast<i32>(i)) {
            m_hovered = static_cast<i32>(i);
            ShowTitle(i);
        }
    }
    m_scroll->SetVisible(anyHovered);
}

void Map::ShowTitle(size_t index)
{
    const Slot& slot = m_slots[index];
    m_scroll->SetParentWindow(slot.labelWindow);
    m_scroll->SetPosition(Vector2(50.0f, 90.0f));
    m_scroll->SetDepth(500);
    m_scroll->SetVisible(true);
    m_title->SetText(slot.title);
    m_title->SetScale(0.6f);
    m_title->SetSize(Vector2(490.0f, 29.0f));
    m_title->SetPosition(Vector2(-245.0f, 7.0f));
    if (AnimationControl* control = m_scroll->GetModelAnimationControl()) {
        const f32 halfWidth = m_title->PrepareText().GetHalfSize().x;
        const f32 frames = static_cast<f32>(control->GetFrameCount());
        control->Stop();
        // Example: a label half-width of 128 gives a text width of 256; with 40 frames that is 256
        // / 512 * 40 + 5 = 25, so the stopped animation rests on frame 25. Wider titles are capped
        // at the frame count.
        control->SetFrame(std::min(frames, halfWidth * 2.0f / kScrollWidth * frames + kScrollFramesAhead));
    }
}

LocationNode* Map::FindCurrentLocation() const
{
    // An empty or unknown place is fatal, since graph A then finds no location.
    const std::string& place = m_variables->GetVariable(QuestVars::kCurrentPlace);
    LocationNode* current = m_hints->GetNavigationGraphA()->FindLocation(place);
    if (current == nullptr) {
        LogFatalText(L"Map: Cannot find location '" + StringToWide(place) + L"' in navigation graph!");
    }
    return current;
}

LocationNode* Map::ReachableLocations(std::vector<LocationNode*>& reachable) const
{
    LocationNode* current = FindCurrentLocation();
    m_hints->GetQuestGraphA()->UpdateConditionQuests();
    // The out-parameter is cleared, so it holds only this query's locations.
    reachable.clear();
    m_hints->GetNavigationGraphA()->GetReachableLocations(current, reachable);
    return current;
}

void Map::RefreshLocations()
{
    std::vector<LocationNode*> reachable;
    ReachableLocations(reachable);
    // A saved value may be shorter than the slot list (older player data, a slot file that grew): a
    // position past its end was never marked.
    const std::string previous = m_variables->GetVariable(kAvailable);
    std::string marks;
    for (size_t i = 0; i < m_names.size(); ++i) {
        // Example: previous "10", three slots, only slot 1 reachable now. Slot 0 had '1' and gets
        // '2'; slot 1 gets '1'; slot 2 lies past the end and gets '0'. The result is "210".
        const char before = i < previous.size() ? previous[i] : '\0';
        if (MapsTo(reachable, m_names[i])) {
            marks += '1';
        } else if (!previous.empty() && (before == '1' || before == '2')) {
            marks += '2';
        } else {
            marks += '0';
        }
    }
    m_variables->SetVariable(kAvailable, marks);
    RefreshAlternativeQuests();
}

void Map::RefreshAlternativeQuests()
{
    // This uses the B quest and navigation graphs, while reachability uses the A pair. Every
    // location sharing the current map location is checked.
    const std::string mapLocation = FindCurrentLocation()->GetMapLocation();
    QuestGraph* quests = m_hints->GetQuestGraphB();
    quests->UpdateConditionQuests();
    std::vector<LocationNode*> sharing;
    m_hints->GetNavigationGraphB()->FindLocationsByMapLocation(mapLocation, sharing);
    bool unsolved = false;
    for (const LocationNode* location : sharing) {
        if (const std::vector<QuestItem*>* group = quests->GetGroupQuests(location->GetName())) {
            unsolved = unsolved || std::any_of(group->begin(), group->end(), [](const QuestItem* quest) {
                           return quest->IsAlternative() && !quest->IsSolved();
                       });
        }
    }
    // "1" is written only when no sharing location has an unsolved alternative quest; otherwise
    // the variable becomes empty.
    m_variables->SetVariable(QuestVars::kIsSolvedAlternativeObjectsPrefix + mapLocation, unsolved ? "" : "1");
}

void Map::ComputeActiveQuests()
{
    std::vector<LocationNode*> reachable;
    const LocationNode* current = ReachableLocations(reachable);
    // With a null difficulty, hints count as enabled; with hints off every slot is '0'.
    const bool hintsOn = m_difficulty == nullptr || m_difficulty->hintEnabled != 0;
    const QuestGraph* quests = m_hints->GetQuestGraphA();
    std::string active;
    for (size_t i = 0; i < m_names.size(); ++i) {
        const bool open = hintsOn && std::any_of(reachable.begin(), reachable.end(), [&](const LocationNode* location) {
                              return location->GetMapLocation() == m_names[i] &&
                                     quests->HasAvailableQuestInGroup(location->GetName());
                          });
        active += open ? '1' : '0';
        // The 1-based number of the current location's slot is written; if no slot matches, the
        // variable keeps its old value.
        if (m_names[i] == current->GetMapLocation()) {
            m_variables->SetVariable(QuestVars::kEngineMapCurrentPlace, std::to_string(i + 1));
        }
    }
    m_variables->SetVariable(QuestVars::kEngineMapActiveQuests, active);
    // In Open this runs after RefreshLocations, so the freshly written marks are copied.
    m_variables->SetVariable(QuestVars::kEngineMapAvailabledScenes, m_variables->GetVariable(kAvailable));
}

void Map::Open()
{
    // Repeated Open or Close calls return early and do not rerun the script hooks.
    if (m_open) {
        return;
    }
    RefreshLocations();
    ComputeActiveQuests();
    RefreshAlternativeQuests();
    m_open = true;
    // m_open is already true when the hook runs; the state variable changes only afterwards.
    CallScriptHook(*m_player, "ON_OPEN");
    *m_state = "opened";
}

void Map::Close()
{
    if (!m_open) {
        return;
    }
    m_open = false;
    CallScriptHook(*m_player, "ON_CLOSE");
    *m_state = "closed";
}

void Map::ManualStartup() { CallScriptHook(*m_player, "manual_startup"); }

std::string Map::GetGoToPlace() const
{
    // The variable carries a 1-based slot number; empty means no request.
    if (m_goToPlace->empty()) {
        return std::string();
    }
    const char* text = m_goToPlace->c_str();
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    // Example with 12 slots: "3" gives m_names[2], while "0", "13", "3a" or "abc" log a warning
    // and give an empty name.
    if (errno != 0 || end == text || *end != '\0' || number < 1 || static_cast<unsigned long>(number) > m_names.size()) {
        LogWarningText(L"Map: '" + StringToWide(*m_goToPlace) + L"' in _map_go_to_place is no slot number");
        return std::string();
    }
    return m_names[static_cast<size_t>(number - 1)];
}

std::string Map::GetCursorName() const { return m_player->GetCursorName(); }

// The map scene is stored under the "_map" key; LoadState reads the same key.
void Map::SaveState(ProfileHOG& profile) { profile.SaveSceneState(m_player.get(), L"_map"); }

void Map::LoadState(ProfileHOG& profile)
{
    // A damaged snapshot is applied nowhere: the scene stays as it is.
    try {
        profile.LoadSceneState(m_player.get(), L"_map");
    } catch (const FileError& error) {
        // Only FileError is caught and logged as an error.
        LogErrorText(L"Map: " + error.GetMessage());
    }
}

} // namespace QuestEngine
