#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class Shader;
} // namespace LumoraEngine

namespace GameTools {
class Sprite2D;
template <class T>
class XMLNode;
} // namespace GameTools

namespace SceneTools {
class SceneLayer;
class ScenePlayer;
} // namespace SceneTools

namespace QuestEngine {

class GlintSet;
class QuestItem;

// A short sparkle over a scene layer that points the player to something still to do. It sits in the
// scene's overlay window, centred on its parent layer's picture, and shows while its animation plays,
// its set is active and one of its quests (if it has any) is unsolved.
class Glint {
public:
    static constexpr LumoraEngine::f32 kSize = 64.0f;
    static constexpr LumoraEngine::i32 kOverlayLayer = 50;
    static constexpr LumoraEngine::f32 kAnimationSpeed = 10.0f;

    // The element names the parent layer ("layer") and an "offset"; a parent layer that the scene does
    // not have, or that has no picture, is fatal. The animation is stopped at first.
    Glint(const std::string& name, GlintSet* set, const GameTools::XMLNode<char>* element,
          SceneTools::ScenePlayer* player, const LumoraEngine::Shader* material);
    virtual ~Glint();
    Glint(const Glint&) = delete;
    Glint& operator=(const Glint&) = delete;

    // Placement and visibility; the pause flag changes neither.
    void Update(bool paused);
    // The animation from frame 0.
    void Play();
    bool IsPlaying() const;
    // No quest attached, or one of them unsolved.
    bool IsWanted() const;
    // The parent layer is enabled and visible.
    bool IsLayerShown() const;

    void AttachQuest(QuestItem* quest) { m_quests.push_back(quest); }
    const std::vector<QuestItem*>& GetQuests() const { return m_quests; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    const std::string& GetName() const { return m_name; }
    GlintSet* GetSet() const { return m_set; }
    GameTools::Sprite2D* GetSprite() const { return m_sprite.get(); }
    SceneTools::SceneLayer* GetParentLayer() const { return m_parentLayer; }
    const LumoraEngine::Vector2& GetOffset() const { return m_offset; }

private:
    std::string m_name;
    GlintSet* m_set = nullptr;
    std::unique_ptr<GameTools::Sprite2D> m_sprite;
    std::vector<QuestItem*> m_quests;
    SceneTools::ScenePlayer* m_player = nullptr;
    SceneTools::SceneLayer* m_parentLayer = nullptr;
    LumoraEngine::Vector2 m_offset;
    bool m_enabled = true;
};

// The glints of the location or of one subscreen. They take turns on a timer: after the first wait
// the next glint that still points somewhere plays, then one every "between" seconds, with the
// "after cycle" wait once the cycle wraps. The timer runs whether or not the set is active; the
// active flag only decides whether its glints may be seen.
class GlintSet {
public:
    GlintSet(const std::string& name, LumoraEngine::f32 firstWait, LumoraEngine::f32 betweenWait,
             LumoraEngine::f32 cycleWait);
    virtual ~GlintSet();

    void Add(Glint* glint) { m_glints.push_back(glint); }
    // Timer and turn (nothing for a set without glints).
    void Update(LumoraEngine::f32 frameTime);

    const std::string& GetName() const { return m_name; }
    const std::vector<Glint*>& GetGlints() const { return m_glints; }
    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }
    LumoraEngine::f32 GetTimer() const { return m_timer; }
    LumoraEngine::f32 GetCurrentWait() const { return m_currentWait; }
    LumoraEngine::i32 GetIndex() const { return m_index; }

private:
    std::string m_name;
    std::vector<Glint*> m_glints;
    bool m_active = false;
    LumoraEngine::f32 m_timer = 0.0f;
    LumoraEngine::f32 m_currentWait = 0.0f;
    LumoraEngine::i32 m_index = 0;
    LumoraEngine::f32 m_betweenWait = 0.0f;
    LumoraEngine::f32 m_cycleWait = 0.0f;
};

} // namespace QuestEngine
