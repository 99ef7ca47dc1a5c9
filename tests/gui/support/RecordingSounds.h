#pragma once

// A sound system whose sounds only record that they were played, installed with a sound manager.

#include <string>
#include <vector>

namespace GUITest {

// Installs the recording sound system and a fresh sound manager.
void InstallRecordingSounds();
// Carries out the sound manager's deferred requests and answers the names of the sounds played
// since the last call, in order.
std::vector<std::string> TakePlayedSounds();

} // namespace GUITest
