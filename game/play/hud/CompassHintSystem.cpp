/*
 * Keeps the parent window it is given and ignores the data keeper argument.
 */
#include "game/play/hud/CompassHintSystem.h"

namespace TheGame {

CompassHintSystem::CompassHintSystem(GameTools::DataKeeper* /*keeper*/, LumoraEngine::GUIWindow* parent)
    : m_parent(parent)
{
}

CompassHintSystem::~CompassHintSystem() = default;

} // namespace TheGame
