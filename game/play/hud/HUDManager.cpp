/*
 * Owns the HUD widgets. The constructor builds the parts that need no level data, Load builds the
 * rest in ordered stages across several calls, and the destructor tears everything down in an
 * explicit order. The widgets share the profile's variable manager and hint system, the text tool,
 * the sound manager and six layer windows handed out by index. The diary gets window 0, hint
 * arrows and compass window 1, videos window 2, the map window 4, and window 5 is exposed as the
 * top window.
 */
#include "game/play/hud/HUDManager.h"

#include <string>
#include <vector>

#include "engine/core/TextTools.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/render/ShaderDescriptor.h"
#include "game/play/extras/CollectedPiecesSet.h"
#include "game/play/hud/CompassHintSystem.h"
#include "game/play/hud/Dialog.h"
#include "game/play/hud/HintArrowsManager.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/score/ScoreManager.h"
#include "game/play/score/ScoreQueue.h"
#include "game/session/ExtrasPuzzleState.h"
#include "game/session/GUIGameCursor.h"
#include "game/session/GameData.h"
#include "game/session/GameVariables.h"
#include "game/session/Profile.h"
#include "game/session/ScoreState.h"
#include "game/session/VideoManager.h"
#include "gametools/Sprite2D.h"
#include "quest/CommentManager.h"
#include "quest/Diary.h"
#include "quest/Map.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

HUDManager::HUDManager(GUIGameUI* /*gameUI*/, GameTools::GameSoundManager* sounds, Profile* profile,
                       GUIGameCursor* cursor, GameData* keeper, GUITools::GUITextTool* texts, GUIWindow* parent)
    : m_sounds(sounds),
      m_cursor(cursor),
      m_keeper(keeper),
      m_texts(texts),
      m_parent(parent),
      m_profile(profile)
{
    // A private copy of the profile's difficulty settings; the map and the UI skip timer read from
    // it.
    m_settings = std::make_unique<DifficultySettings>(profile->GetDifficultySettings());

    GUIManager* gui = GUIManager::Instance();
    // Window i gets layer kWindowLayers[i], so window 2 (videos) gets 600 and window 4 (map) gets
    // 200.
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        m_windows[i] = gui->CreateChildWindow(m_parent);
        m_windows[i]->SetLayer(kWindowLayers[i]);
    }

    const ShaderDescriptor material;
    // The dim sprite covers the GUI's whole virtual size at depth 0.
    m_dimSprite = std::make_unique<GameTools::Sprite2D>(&material, Vector2(0.0f, 0.0f), gui->GetVirtualSize(),
                                                        Vector2(1.0f, 1.0f));
    m_dimSprite->SetParentWindow(m_parent);
    m_dimSprite->SetDepth(0);
    // Fully transparent black, so the sprite is visible yet shows nothing until its colour alpha
    // is raised.
    m_dimSprite->SetColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
    m_dimSprite->SetVisible(true);

    m_variables = profile->GetSceneVariableManager();
    // The variables are loaded before the build flags are set below, so for those names the flags
    // are written last.
    profile->LoadVariables();
    // Game part 1 gives "ce"; any other part gives "se".
    m_variables->SetVariable(GameVars::kGameplayType, profile->GetGamePart() == 1 ? "ce" : "se");
    m_variables->SetVariable(GameVars::kIsCollectorsEdition, "");
    m_variables->SetVariable(GameVars::kDemoBuild, "");
    m_variables->SetVariable(GameVars::kSurveyBuild, "1");
    m_variables->SetVariable(GameVars::kIsCheatBuild, "1");

    m_scoreManager = std::make_unique<ScoreManager>(ScoreFile, ScoreSettingsFile);
    m_scoreQueue = std::make_unique<ScoreQueue>();

    m_hintSystem = profile->GetHintSystem();
    // The cursor is optional; when it is null it is simply not attached.
    if (m_cursor != nullptr) {
        m_cursor->SetParentWindow(m_parent);
    }

    m_collectedPieces = std::make_unique<CollectedPiecesSet>();
    // Bound here so that LoadHints can load the pieces' saved state into it later.
    m_collectedPieces->BindVariable(*m_variables);

    m_videoManager = std::make_unique<VideoManager>(m_sounds, m_windows[2], m_texts);
}

// The widgets are released before the layer windows they were given are destroyed. If no GUI
// manager exists at that point, the windows are left as they are.
HUDManager::~HUDManager()
{
    m_ui.reset();
    m_diary.reset();
    m_map.reset();
    m_hintArrows.reset();
    m_scoreQueue.reset();
    m_scoreManager.reset();
    m_collectedPieces.reset();
    m_videoManager.reset();
    m_inventory.reset();
    m_comments.reset();
    m_dialog.reset();
    m_compass.reset();
    if (GUIManager* gui = GUIManager::Instance()) {
        for (GUIWindow*& window : m_windows) {
            if (window != nullptr) {
                gui->DestroyWindow(window);
                window = nullptr;
            }
        }
    }
    m_dimSprite.reset();
    m_settings.reset();
}

// Trace of the first call: step 0 builds the inventory and the loop carries the step from 1 to 4.
// Steps 4 to 7 then build the screens, inventory state, dialog and hints, and the final increment
// leaves the step at 8. The second call ends at 9 and the third at 10. The fourth call sets the
// step to -1 and answers true.
bool HUDManager::Load()
{
    if (m_loadStep == 0) {
        LoadInventory();
        m_loadStep = 1;
    }
    // Steps 1 to 3 do no work and all pass within the same call.
    for (i32 step = 1; step <= 3; ++step) {
        if (m_loadStep == step) {
            m_loadStep = step + 1;
        }
    }
    if (m_loadStep == 4) {
        LoadScreens();
        m_loadStep = 5;
    }
    if (m_loadStep == 5) {
        LoadInventoryState();
        m_loadStep = 6;
    }
    if (m_loadStep == 6) {
        LoadDialog();
        m_loadStep = 7;
    }
    // LoadHints leaves the step at 7, and the increment below carries it to 8.
    if (m_loadStep == 7) {
        LoadHints();
    }
    if (m_loadStep == 10) {
        m_loadStep = -1;
        return true;
    }
    ++m_loadStep;
    return false;
}

void HUDManager::LoadInventory()
{
    // Needs the variable manager and hint system set up in the constructor.
    m_inventory = std::make_unique<Inventory>(m_keeper->GetInventoryDescription(), m_keeper, m_variables, m_texts,
                                              m_sounds, m_parent, m_hintSystem);
}

void HUDManager::LoadScreens()
{
    const QuestEngine::DiaryDescription diary{"diary", DiaryScene, "sounds/ui/book_open", "sounds/ui/book_close"};
    m_diary = std::make_unique<QuestEngine::Diary>(diary, m_texts, m_keeper, m_sounds, m_variables, m_windows[0]);
    m_diary->LoadState(*m_profile);

    // RefreshLocations runs after LoadState so it works from the restored map state.
    m_map = std::make_unique<QuestEngine::Map>(m_profile, m_texts, m_keeper, m_sounds, m_hintSystem, m_settings.get(),
                                               m_variables, m_windows[4]);
    m_map->LoadState(*m_profile);
    m_map->RefreshLocations();

    m_ui = std::make_unique<UI>(m_keeper, m_texts, m_sounds, m_parent, m_variables);
    SceneTools::ScenePlayer* scene = m_ui->GetScenePlayer();
    // The location-name window is optional; it is null when the layer is missing.
    SceneTools::SceneLayer* location = scene->FindLayer(LocationNameLayer);
    m_locationName = location != nullptr ? location->GetWindow() : nullptr;
    // Must come after the UI is built, because it searches the UI's scene.
    FillProfileName();

    m_ui->SetSkipChargeTime(m_settings->skipTime);
    // The profile's saved UI state is applied after the skip charge time is set.
    m_profile->LoadUIState(scene);
}

void HUDManager::FillProfileName()
{
    std::vector<SceneTools::SceneLayer*> layers;
    // Every layer whose path contains the part is searched. Windows that are not text labels are
    // skipped, and each label has every placeholder replaced. For example, "Hello %PROFILE_NAME%"
    // becomes "Hello " followed by the profile name.
    m_ui->GetScenePlayer()->FindLayersByPathPart(ProfileNameLayerPart, layers);
    for (SceneTools::SceneLayer* layer : layers) {
        auto* label = dynamic_cast<GUITextLabel*>(layer->GetWindow());
        if (label == nullptr) {
            continue;
        }
        std::wstring text = label->GetText();
        ReplaceAllW(text, L"%PROFILE_NAME%", m_profile->GetName());
        label->SetText(text);
    }
}

void HUDManager::LoadInventoryState()
{
    // Kept as a plain pointer from the profile and exposed through GetInventoryState.
    m_inventoryState = m_profile->GetInventoryState();
    m_inventory->LoadState(*m_inventoryState);
    m_inventory->SetPointerSlideEnabled(false);
}

void HUDManager::LoadDialog()
{
    m_comments = std::make_unique<QuestEngine::CommentManager>(*m_texts);
    // Needs the UI scene built in LoadScreens, which must hold the layers the Dialog constructor
    // requires.
    m_dialog = std::make_unique<Dialog>(m_keeper, m_ui->GetScenePlayer(), m_texts, m_variables);
    // A dialog is resumed only when the profile has a part record.
    if (const QuestEngine::DialogRecord* record = m_profile->GetPartRecord()) {
        m_dialog->RestoreFromRecord(*record);
    }
}

void HUDManager::LoadHints()
{
    // Both hint widgets draw in window 1, which has layer 500.
    m_hintArrows = std::make_unique<HintArrowsManager>(m_keeper, m_windows[1]);
    m_compass = std::make_unique<CompassHintSystem>(m_keeper, m_windows[1]);
    // The score queue, score manager and collected pieces are loaded last from the profile's saved
    // states.
    m_scoreQueue->LoadFromState(*m_profile->GetScoreState());
    m_scoreManager->LoadState(*m_profile->GetScoreState());
    m_collectedPieces->LoadState(*m_profile->GetCollectorState());
}

} // namespace TheGame
