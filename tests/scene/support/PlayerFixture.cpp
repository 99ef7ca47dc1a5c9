/*
 * Helpers for scene player tests: building scene XML text, reading the message log, and a GUI
 * fixture that adds a scratch data tree. SetUp and TearDown clear the hovered-layer registry
 * around each test. Frame advances the clock by 100 ms before updating a player.
 */
#include "scene/support/PlayerFixture.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "scene/HoveredLayerRegistry.h"

using namespace LumoraEngine;

namespace SceneTests {

std::string Scene(const std::string& root, const std::string& layers, const std::string& rest,
                  const std::string& attributes)
{
    // With root scene, layers L and no extras this gives <scene><layers>L</layers><maps/></scene>;
    // attributes go right after the root name, so they need their own leading blank.
    return "<" + root + attributes + "><layers>" + layers + "</layers><maps/>" + rest + "</" + root + ">";
}

std::string ScriptsOf(const std::string& file) { return "<scripts><s file_name='" + file + "'/></scripts>"; }

std::string Trace()
{
    MessageManager* log = MessageManager::Instance();
    std::string trace;
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        const std::string text = WideToString(log->GetMessage(i).text);
        // Only lines starting with @ count, and the @ is dropped from each.
        if (!text.empty() && text[0] == '@') {
            trace += (trace.empty() ? "" : " ") + text.substr(1);
        }
    }
    // Clears every message, not just the traced ones, so the next call sees only later lines.
    log->ClearMessages();
    return trace;
}

std::string LoggedErrors()
{
    MessageManager* log = MessageManager::Instance();
    std::string errors;
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        // Unlike Trace, this leaves the log uncleared.
        if (log->GetMessage(i).level == MessageManager::LevelError) {
            errors += TrimCopy(WideToString(log->GetMessage(i).text)) + "\n";
        }
    }
    return errors;
}

void PlayerFixture::SetUp()
{
    // Base setup runs first, and the log is cleared last so messages from setup do not reach the
    // test.
    GUIFixture::SetUp();
    files = std::make_unique<SceneFiles>(m_folderName);
    SceneTools::HoveredLayerRegistry::Instance().Clear();
    MessageManager::Instance()->ClearMessages();
}

void PlayerFixture::TearDown()
{
    SceneTools::HoveredLayerRegistry::Instance().Clear();
    // The scratch files go before the base teardown, the reverse of SetUp.
    files.reset();
    GUIFixture::TearDown();
}

std::unique_ptr<SceneTools::ScenePlayer> PlayerFixture::Make(const std::string& file,
                                                             SceneTools::SceneVariableManager* variables,
                                                             bool incremental)
{
    // Every collaborator except the variable manager is passed as nullptr.
    return std::make_unique<SceneTools::ScenePlayer>(file, nullptr, nullptr, nullptr, nullptr, variables, nullptr,
                                                     nullptr, incremental, false);
}

void PlayerFixture::Frame(SceneTools::ScenePlayer& player)
{
    StepFrame(100);
    player.Update();
}

} // namespace SceneTests
