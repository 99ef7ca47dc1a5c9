#pragma once

#include <memory>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/Types.h"

namespace GameTools {
class DataKeeper;
class Sprite2D;
} // namespace GameTools

namespace Demo {

using LumoraEngine::f32;

// The animated texture-pack sprite beside the crate: the demo's resource list is read into a data
// keeper, and the sprite is built from its description element (pack "demo/sprite", layer "spin") at
// (kX, kY) in GUI space. Makes the sprite manager and the mouse picker when none is installed (the
// game base makes them in the game) and takes them down again when it goes.
// Needs a running engine over the demo data tree.
class DemoSprite {
public:
    static constexpr f32 kX = 248.0f;
    static constexpr f32 kY = 104.0f;

    DemoSprite();
    DemoSprite(const DemoSprite&) = delete;
    DemoSprite& operator=(const DemoSprite&) = delete;
    ~DemoSprite();

    GameTools::Sprite2D* GetSprite() const { return m_sprite.get(); }

private:
    std::unique_ptr<GameTools::DataKeeper> m_keeper;
    std::unique_ptr<GameTools::Sprite2D> m_sprite;
    LumoraEngine::SingletonScope m_services;
};

} // namespace Demo
