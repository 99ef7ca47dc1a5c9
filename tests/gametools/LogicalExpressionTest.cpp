/*
 * Tests the logical expression parser. Its text is split into tokens, and each name becomes a
 * variable slot in order. Values are set per slot, and Evaluate compares them as text, combining
 * results with '^' for and, '|' for or, '!' for not, and parentheses. A result is cached until a
 * slot value changes, a missing operand gives false with one warning, and text that cannot be
 * reduced throws a fatal error on every call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "gametools/LogicalExpression.h"

using namespace LumoraEngine;
using GameTools::LogicalExpression;

namespace {

// Counts only warning-level messages, since the log may hold messages of other levels too.
u32 WarningCount()
{
    u32 n = 0;
    MessageManager* log = MessageManager::Instance();
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        n += log->GetMessage(i).level == MessageManager::LevelWarning ? 1 : 0;
    }
    return n;
}

bool EvaluateWith(LogicalExpression& e, const std::vector<std::string>& values)
{
    // Sets only as many slots as both the expression and the list have; extra values are ignored.
    for (u32 i = 0; i < e.GetVariableCount() && i < values.size(); ++i) {
        e.SetVariableValue(i, values[i]);
    }
    return e.Evaluate();
}

struct Case {
    const char* text;
    std::vector<std::string> names; // the slots, in order
    std::vector<std::string> values;
    bool expected;
};

} // namespace

TEST(LogicalExpression, TokensSlotsAndResults)
{
    // A name used twice in the text gets a slot each time, and expressions with no names expect no
    // slots.
    const Case cases[] = {
        {"", {}, {}, false},
        {"a", {"a"}, {"1"}, false},                      // no comparison
        {"'1'", {}, {}, false},                          // a literal alone
        {"a='1'", {"a"}, {"1"}, true},
        {"a='1'", {"a"}, {"1.0"}, false},                // compared as text
        {"a = ' x y '", {"a"}, {"xy"}, true},            // blanks go, inside literals too
        {"a=b", {"a", "b"}, {"v", "v"}, true},
        {"a!='1'", {"a"}, {"2"}, true},
        {"a!b=c", {"a", "b", "c"}, {"1", "x", "x"}, false}, // tokens a, b, "!=", c: b != c
        {"a!b=c", {"a", "b", "c"}, {"1", "x", "y"}, true},
        {"a='1'|b='1'^c='1'", {"a", "b", "c"}, {"1", "0", "1"}, true}, // and before or
        {"(a='1'|b='1')^c='1'", {"a", "b", "c"}, {"1", "0", "0"}, false},
        {"!(a='1')", {"a"}, {"1"}, false},
        {"!(a='1')", {"a"}, {"0"}, true},
        {"!(a='1'|b='1')", {"a", "b"}, {"0", "0"}, true},
        {"a='1'^a='2'", {"a", "a"}, {"1", "2"}, true},  // two slots for one name
        {"'x=x", {"x"}, {""}, true},                     // "'x" is the literal "" (first and last go)
        {"'=x", {"'", "x"}, {"", ""}, true},             // a lone "'" is a name
    };
    for (const Case& c : cases) {
        LogicalExpression e(c.text);
        std::vector<std::string> names;
        for (u32 i = 0; i < e.GetVariableCount(); ++i) {
            names.push_back(e.GetVariableName(i));
        }
        EXPECT_EQ(names, c.names) << c.text;
        EXPECT_EQ(EvaluateWith(e, c.values), c.expected) << c.text;
    }
}

TEST(LogicalExpression, CachedUntilAValueChanges)
{
    MessageManager::Instance()->ClearMessages();
    // "=a" has no left operand, so Evaluate gives false and logs a warning.
    LogicalExpression e("=a");
    EXPECT_FALSE(e.Evaluate());
    EXPECT_EQ(WarningCount(), 1u);
    EXPECT_FALSE(e.Evaluate());
    EXPECT_EQ(WarningCount(), 1u); // cached: no second warning
    e.SetVariableValue(0, "");     // same value: still cached
    EXPECT_FALSE(e.Evaluate());
    EXPECT_EQ(WarningCount(), 1u);
    // A different value clears the cache, so the evaluation runs again and warns again.
    e.SetVariableValue(0, "x");
    EXPECT_FALSE(e.Evaluate());
    EXPECT_EQ(WarningCount(), 2u);

    LogicalExpression f("a='1'");
    f.SetVariableValue(0, "1");
    EXPECT_TRUE(f.Evaluate());
    f.SetVariableValue(0, "0");
    EXPECT_FALSE(f.Evaluate());
}

TEST(LogicalExpression, MissingOperandCountsAsFalse)
{
    // Each text lacks an operand. Values beyond the number of slots are ignored.
    for (const char* text : {"a=", "!=a", "="}) {
        MessageManager::Instance()->ClearMessages();
        LogicalExpression e(text);
        EXPECT_FALSE(EvaluateWith(e, {"1", "1"})) << text;
        ASSERT_EQ(WarningCount(), 1u) << text;
        EXPECT_NE(MessageManager::Instance()->GetMessage(0).text.find(L"logical expression error"), std::wstring::npos);
    }
}

TEST(LogicalExpression, IrreducibleTextIsFatal)
{
    for (const char* text : {"a='1'b='1'", "(a='1'", "a='1'|", "((a='1'^b='1')"}) {
        LogicalExpression e(text);
        e.SetVariableValue(0, "1");
        try {
            e.Evaluate();
            ADD_FAILURE() << text;
        } catch (const FatalError& error) {
            const std::string narrow(text);
            // The message quotes the expression text, widened byte by byte.
            EXPECT_EQ(error.GetMessage(), L"Error in expression: " + std::wstring(narrow.begin(), narrow.end())) << text;
        }
        // The changed flag stays set: the next call tries again.
        EXPECT_THROW(e.Evaluate(), FatalError) << text;
    }
}
