#include "gametools/SpriteManager.h"

#include <utility>

#include "gametools/Sprite2D.h"

namespace GameTools {

SpriteManager::SpriteManager() : m_list(m_sprites.m_objects) {}

SpriteManager::~SpriteManager()
{
    // Each sprite's destructor removes it from the registry: the list is taken out first, so the
    // walk does not run over a vector that changes under it.
    std::vector<Sprite2D*> sprites = std::move(m_list);
    m_list.clear();
    for (Sprite2D* sprite : sprites) {
        delete sprite;
    }
}

void SpriteManager::AddSprite(Sprite2D* sprite) { m_sprites.Add(sprite); }

bool SpriteManager::RemoveSprite(Sprite2D* sprite) { return m_sprites.Remove(sprite); }

void SpriteManager::UpdateAnimations()
{
    for (size_t i = 0; i < m_list.size(); ++i) {
        if (m_list[i] != nullptr) {
            m_list[i]->UpdateAnimationFrame();
        }
    }
}

void SpriteManager::UpdateSprites()
{
    for (size_t i = 0; i < m_list.size(); ++i) {
        if (m_list[i] != nullptr && m_list[i]->GetAlpha() != 0.0f) {
            m_list[i]->Update();
        }
    }
}

} // namespace GameTools
