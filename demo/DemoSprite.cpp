/*
 * Puts one animated sprite on screen from the sprite texture pack. The constructor installs a
 * sprite manager and a mouse picker only when none exists yet, and loads the sprite resource list
 * into its own data keeper. It then writes an XML sprite element, parses it and builds the sprite
 * from it. The destructor releases the sprite before the keeper it reads from, then takes down
 * whatever services it installed.
 */
#include "demo/DemoSprite.h"

#include <string>

#include "demo/DemoData.h"
#include "gametools/DataKeeper.h"
#include "gametools/GUIMousePicker.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"

namespace Demo {

DemoSprite::DemoSprite()
{
    if (GameTools::SpriteManager::Instance() == nullptr) {
        m_services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
    }
    if (GameTools::GUIMousePicker::Instance() == nullptr) {
        m_services.Install<GameTools::GUIMousePicker>(new GameTools::GUIMousePicker());
    }
    m_keeper = std::make_unique<GameTools::DataKeeper>();
    m_keeper->LoadResourcesFile(kSpriteResources, true);
    // The position is written as whole numbers: the casts truncate, so a coordinate of 12.7 would
    // be written as "12".
    const std::string description = std::string("<sprite name=\"demo_sprite\" texture_pack=\"") + kSpritePackName +
                                    "\" texture_name=\"" + kSpriteLayer + "\" position=\"" +
                                    std::to_string(static_cast<int>(kX)) + " " + std::to_string(static_cast<int>(kY)) +
                                    "\"/>";
    GameTools::XMLNode<char>* element = nullptr;
    GameTools::XMLParser parser;
    parser.ParseString(description, element);
    // The parsed element lives only until the constructor returns, and it is freed even if
    // Sprite2D's construction throws.
    const std::unique_ptr<GameTools::XMLNode<char>> owned(element);
    m_sprite = std::make_unique<GameTools::Sprite2D>(m_keeper.get(), element);
}

DemoSprite::~DemoSprite()
{
    m_sprite.reset();
    m_keeper.reset();
    m_services.TakeDown();
}

} // namespace Demo
