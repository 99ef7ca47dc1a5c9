/*
 * Splits the condition text into tokens once, then evaluates it by building a string of operators
 * and comparison results and rewriting that string with fixed rules until one character is left.
 * Tokenize fills m_tokens and adds one slot for each name occurrence. SetVariableValue marks the
 * expression as changed only when a value really differs. Evaluate rebuilds the result only after
 * such a change and otherwise returns the cached one.
 */
#include "gametools/LogicalExpression.h"

#include <cstdlib>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"

using namespace LumoraEngine;

namespace GameTools {

namespace {

// Characters that end a pending operand and become tokens of their own; Tokenize joins a '=' to a
// preceding "!" token.
bool IsOperatorChar(char c) { return c == '(' || c == ')' || c == '!' || c == '|' || c == '^' || c == '='; }

// Applied in this order in every pass; each one as long as it still finds something.
const char* const kRules[][2] = {
    {"!0", "1"},   {"!1", "0"},   {"0^0", "0"}, {"0^1", "0"}, {"1^0", "0"}, {"1^1", "1"},
    {"0|0", "0"},  {"1|0", "1"},  {"0|1", "1"}, {"1|1", "1"}, {"(1)", "1"}, {"(0)", "0"},
};

} // namespace

// Tokenizing happens only here, so the slot count and names are fixed from construction on.
LogicalExpression::LogicalExpression(const std::string& text) : m_text(text) { Tokenize(); }

LogicalExpression::~LogicalExpression() = default;

const std::string& LogicalExpression::GetVariableName(u32 index) const { return m_slots.at(index).name; }

void LogicalExpression::SetVariableValue(u32 index, const std::string& value)
{
    Slot& slot = m_slots.at(index);
    // Setting the same text again leaves m_changed untouched, so the next Evaluate answers from
    // the cache.
    if (slot.value != value) {
        slot.value = value;
        m_changed = true;
    }
}

void LogicalExpression::PushOperand(std::string& operand, size_t position)
{
    Token token;
    // A literal needs at least two characters and loses its first and last one: "'open'" gives
    // "open", "'ab" gives "a". A lone "'" becomes a name.
    if (operand.size() > 1 && operand[0] == '\'') {
        token.kind = TokenKind::Literal;
        token.text = operand.substr(1, operand.size() - 2);
    } else {
        token.kind = TokenKind::Name;
        token.text = operand;
        // The slot index is the slot count before the push, so every occurrence gets its own slot,
        // even a repeated name.
        token.slot = static_cast<i32>(m_slots.size());
        m_slots.push_back(Slot{operand, std::string()});
    }
    // Inserted at a position rather than appended so that the "!=" case can place the operand
    // before the joined token.
    m_tokens.insert(m_tokens.begin() + static_cast<std::ptrdiff_t>(position), std::move(token));
    operand.clear();
}

void LogicalExpression::Tokenize()
{
    std::string pending;
    for (char c : m_text) {
        if (c == ' ') {
            continue;
        }
        if (!IsOperatorChar(c)) {
            pending += c;
            continue;
        }
        // Example "!x=y": "!" is pushed while "x" is still pending, "=" turns it into "!=" and "x"
        // is inserted before it, giving x != y.
        if (c == '=' && !m_tokens.empty() && m_tokens.back().kind == TokenKind::Operator &&
            m_tokens.back().text == "!") {
            // "!=": an operand pending since the "!" goes before the joined token.
            m_tokens.back().text = "!=";
            if (!pending.empty()) {
                PushOperand(pending, m_tokens.size() - 1);
            }
            continue;
        }
        if (!pending.empty()) {
            PushOperand(pending, m_tokens.size());
        }
        m_tokens.push_back(Token{TokenKind::Operator, std::string(1, c), -1});
    }
    if (!pending.empty()) {
        PushOperand(pending, m_tokens.size());
    }
}

const std::string& LogicalExpression::OperandText(const Token& token) const
{
    return token.kind == TokenKind::Name ? m_slots[static_cast<size_t>(token.slot)].value : token.text;
}

bool LogicalExpression::Evaluate()
{
    if (!m_changed) {
        return m_result;
    }
    std::string work;
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        const Token& token = m_tokens[i];
        if (token.kind != TokenKind::Operator) {
            continue;
        }
        // Operands never enter the work string; only comparisons contribute digits, and the other
        // operators are copied as they are.
        if (token.text != "=" && token.text != "!=") {
            work += token.text;
            continue;
        }
        // A comparison at either end of the tokens lacks one operand, so it counts as false.
        if (i == 0 || i + 1 == m_tokens.size()) {
            LogWarningText(L"logical expression error");
            work += '0';
            continue;
        }
        // Comparison is by text, and a name stands for its slot value: door='open' with the door
        // slot set to "open" gives '1'.
        bool equal = OperandText(m_tokens[i - 1]) == OperandText(m_tokens[i + 1]);
        if (token.text == "!=") {
            equal = !equal;
        }
        work += equal ? '1' : '0';
    }

    for (;;) {
        if (work.size() < 2) {
            // An empty work string gives atol("") = 0, so false; a single '1' gives true.
            m_result = std::atol(work.c_str()) != 0;
            m_changed = false;
            return m_result;
        }
        bool any = false;
        // Trace: "(a='1')^!(b='x')" with a = "1" and b = "y" gives "(1)^!(0)". One pass turns it
        // into "1^!0", the next into "1^1" and then "1".
        for (const auto& rule : kRules) {
            int count = 0;
            do {
                ReplaceAll(work, rule[0], rule[1], &count);
                any = any || count > 0;
            } while (count > 0);
        }
        // Nothing matched, so the text cannot shrink. Example: "(a)" has no comparison, so its
        // work string is "()", which no rule reduces.
        if (!any) {
            LogFatalText(L"Error in expression: " + StringToWide(m_text));
        }
    }
}

} // namespace GameTools
