#pragma once

#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/ObjectManager.h"

namespace GameTools {

class Sprite2D;

// The game-wide registry of live sprites, animated and updated once a frame. Sprites add themselves
// when built and remove themselves when destroyed; nobody else does.
class SpriteManager : public LumoraEngine::GlobalPointerHolder<SpriteManager> {
public:
    SpriteManager();
    SpriteManager(const SpriteManager&) = delete;
    SpriteManager& operator=(const SpriteManager&) = delete;
    // Deletes every sprite still registered.
    virtual ~SpriteManager();

    void AddSprite(Sprite2D* sprite);
    // False for none or a sprite not registered; the last sprite takes the removed one's slot.
    bool RemoveSprite(Sprite2D* sprite);
    // Before the screen handlers: every sprite's frame animation and hover flag.
    void UpdateAnimations();
    // After the engine's systems: every sprite whose alpha is not exactly 0.
    void UpdateSprites();

    const std::vector<Sprite2D*>& GetSprites() const { return m_list; }

private:
    LumoraEngine::ObjectManager<Sprite2D> m_sprites;
    std::vector<Sprite2D*>& m_list;
};

} // namespace GameTools
