#pragma once

#include <string>

namespace GameToolsTest {

// The owner scripts receive in the host tests, bound through a binding tolua++ generates at build
// time from ScriptTestOwner.pkg.
class ScriptTestOwner {
public:
    void Record(const char* text) { log += text; log += ";"; }
    int GetCount() const { return count; }
    void SetCount(int value) { count = value; }

    std::string log;
    int count = 0;
};

} // namespace GameToolsTest
