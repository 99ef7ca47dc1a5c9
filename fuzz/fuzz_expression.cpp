// Condition expression: the text is parsed, every slot gets a value from a small set, and the
// expression is evaluated (an irreducible text ends in FatalError, an expected answer).

#include <string>

#include "fuzz/FuzzSupport.h"
#include "gametools/LogicalExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    if (size > 4096) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzSupport::Run([&] {
        GameTools::LogicalExpression expression(text);
        static const char* const values[] = {"1", "0", "", "a"};
        for (int round = 0; round < 2; ++round) {
            for (LumoraEngine::u32 i = 0; i < expression.GetVariableCount(); ++i) {
                expression.SetVariableValue(i, values[(i + round) % 4]);
            }
            expression.Evaluate();
        }
    });
    return 0;
}
