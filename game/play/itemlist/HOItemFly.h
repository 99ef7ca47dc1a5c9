#pragma once

#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "game/session/GameVariables.h"

namespace LumoraEngine {
class GUIWindow;
class ParticleSystem;
} // namespace LumoraEngine

namespace GameTools {
class DataKeeper;
class GameSoundManager;
class Spline;
class Sprite2D;
} // namespace GameTools

namespace QuestEngine {
class Group;
}

namespace SceneTools {
class SceneLayer;
class ScenePlayer;
} // namespace SceneTools

namespace TheGame {

class GroupTitleBase;

// The model flag of the HUD's particle trails.
constexpr LumoraEngine::u32 kGUITrailModelFlag = 2048;

// A registered clone of the keeper's particle system drawn with the GUI camera and the trail flag;
// null when the keeper has no such system.
LumoraEngine::ParticleSystem* CloneGUITrail(GameTools::DataKeeper* keeper, const char* name);

// A found hidden-object item's picture flying from the scene along a curve onto its title in the
// item list, with a particle trail: it waits a moment, flies at an even speed, notifies the title
// and the scene when it lands, and is finished a second later.
class HOItemFly {
public:
    static constexpr const char* TrailName = "gameplay/ui/ho/particles_item_fly";
    static constexpr const char* FlySound = "sounds/ho_item_fly";
    static constexpr const char* LandSound = "sounds/ho_item_land";
    static constexpr const char* HideTrailVariable = GameVars::kHideHoItemPyro;
    static constexpr const char* PositionVariablePrefix = GameVars::kHoItemPositionPrefix;
    static constexpr const char* LandedFunction = "ON_ITEM_ANIMATION_COMPLETE";
    static constexpr LumoraEngine::f32 kWait = 0.28f;
    static constexpr LumoraEngine::f32 kSpeed = 1800.0f;
    static constexpr LumoraEngine::f32 kPathStep = 5.0f;
    static constexpr LumoraEngine::i32 kFlightLayer = 5000;

    HOItemFly(GameTools::DataKeeper* keeper, QuestEngine::Group* group, GroupTitleBase* title,
              SceneTools::ScenePlayer* scene, SceneTools::SceneLayer* itemLayer, GameTools::GameSoundManager* sounds,
              LumoraEngine::GUIWindow* parent, bool waitForFinish, bool hideAnimation);
    HOItemFly(const HOItemFly&) = delete;
    HOItemFly& operator=(const HOItemFly&) = delete;
    ~HOItemFly();

    // Once a frame.
    void Update();
    bool IsFinished() const { return m_finished; }
    // Puts the sprite back where it came from (invisible) and releases the path, trail and window.
    void Finish();

    bool HasLanded() const { return m_landed; }
    QuestEngine::Group* GetGroup() const { return m_group; }
    SceneTools::SceneLayer* GetLayer() const { return m_layer; }
    LumoraEngine::f32 GetElapsed() const { return m_elapsed; }
    const GameTools::Spline* GetPath() const { return m_path.get(); }
    LumoraEngine::ParticleSystem* GetTrail() const { return m_trail; }
    LumoraEngine::GUIWindow* GetFlightWindow() const { return m_window; }
    const LumoraEngine::Vector2& GetStart() const { return m_start; }

private:
    void Land();
    void DestroyTrail();

    QuestEngine::Group* m_group;
    GameTools::GameSoundManager* m_sounds;
    SceneTools::ScenePlayer* m_scene;
    SceneTools::SceneLayer* m_layer;
    GameTools::Sprite2D* m_sprite = nullptr;
    LumoraEngine::GUIWindow* m_formerParent = nullptr;
    GroupTitleBase* m_title;
    LumoraEngine::GUIWindow* m_window = nullptr;
    std::unique_ptr<GameTools::Spline> m_path;
    LumoraEngine::ParticleSystem* m_trail = nullptr;
    LumoraEngine::Vector2 m_start;
    LumoraEngine::f32 m_elapsed = 0.0f;
    bool m_flySoundPlayed = false;
    bool m_landed = false;
    bool m_finished = false;
    bool m_waitForFinish;
    bool m_hideAnimation;
};

} // namespace TheGame
