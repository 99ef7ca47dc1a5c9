#pragma once

#include <memory>
#include <string>

#include "engine/platform/Controls.h"
#include "gui/support/GUIFixture.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"
#include "scene/support/SceneFiles.h"

namespace SceneTests {

// Input whose key flags the test sets.
class PressingControls : public LumoraEngine::Controls {
public:
    void Press(const std::string& name, bool on) { m_pressed[name] = on; }
    void Hold(const std::string& name, bool on) { m_down[name] = on; }
};

// The scene file text: layers, an empty maps section and the rest.
std::string Scene(const std::string& root, const std::string& layers, const std::string& rest = "",
                  const std::string& attributes = "");
std::string ScriptsOf(const std::string& file);
// The "@..." lines written since the last call, joined by blanks; the log is cleared.
std::string Trace();
// The error lines of the log, one a line.
std::string LoggedErrors();

// Scene players on the GUI tests' device over a scratch data tree, with an empty hovered-layer
// registry and log.
class PlayerFixture : public GUITest::GUIFixture {
protected:
    explicit PlayerFixture(std::string folder) : m_folderName(std::move(folder)) {}
    void SetUp() override;
    void TearDown() override;

    void Write(const std::string& relative, const std::string& text) const { files->Write(relative, text); }
    static std::unique_ptr<SceneTools::ScenePlayer> Make(const std::string& file,
                                                         SceneTools::SceneVariableManager* variables = nullptr,
                                                         bool incremental = false);
    // One frame of 100 ms.
    static void Frame(SceneTools::ScenePlayer& player);

    std::unique_ptr<SceneFiles> files;

private:
    std::string m_folderName;
};

} // namespace SceneTests
