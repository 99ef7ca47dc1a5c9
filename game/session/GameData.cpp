/*
 * Builds the run-wide resource keeper. The constructor registers a managed shader for each small
 * logo picture that exists, and the keeper's extra loading step parses the inventory description
 * once the step counter reaches 101, or at once for a load-all.
 */
#include "game/session/GameData.h"

#include <string>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/files/FileManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "gametools/xml/XMLParser.h"

using namespace LumoraEngine;

namespace TheGame {

GameData::GameData()
{
    const FileManager* files = FileManager::Instance();
    ShaderManager* shaders = ShaderManager::Instance();
    for (int n = 0; n <= 1; ++n) {
        const std::string base = "logos\\" + std::to_string(n) + "_logo_small";
        // A missing file or shader manager, or a missing picture, skips that logo, so the menus
        // can find fewer than two logos.
        if (files == nullptr || shaders == nullptr || !files->Exists(base + ".png")) {
            continue;
        }
        ShaderDescriptor material;
        material.AddTexture(base, false, true);
        AddShader(base + ".png", shaders->CreateShader(material, ShaderManager::ShareManaged, true, false, -1));
    }
}

GameData::~GameData() = default;

bool GameData::LoadExtraStep(i32 step)
{
    DataKeeper::LoadExtraStep(step);
    // Any other step runs only the base's step and reports it unfinished.
    if (GetStepCounter() != 101 && step != -1) {
        return false;
    }
    GameTools::XMLNode<char>* root = nullptr;
    try {
        GameTools::XMLParser().LoadFile(InventoryFile, root);
    } catch (const FileError& error) {
        LogFatalText(error.GetMessage());
    }
    // The keeper owns the parsed tree from here on; any earlier tree is freed.
    m_inventory.reset(root);
    return true;
}

} // namespace TheGame
