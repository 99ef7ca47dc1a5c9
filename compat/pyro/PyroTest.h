#pragma once

// Test hooks of the particle kit: a log of the calls made on the kit's objects, as text lines
// ("CreateParticleLibrary 65807 0", "Init", "LoadPyroFile", "CreateDeviceObjects", "CreateEmitter spark",
// "Move 0.02 0.02", "Emit 0.02 0.02 10 -20 0 1", "Reset", "Render", "DestroyDeviceObjects",
// "DeleteFile", "DeleteEmitter spark", "Done", "DeleteLibrary"; numbers as %g prints them).

#include <string>
#include <vector>

namespace PyroParticles::PyroTest {

// The log is off until enabled (a running game would grow it without end).
void EnableCallLog(bool enable);
const std::vector<std::string>& CallLog();
void ClearCallLog();

} // namespace PyroParticles::PyroTest
