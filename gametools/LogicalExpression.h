#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace GameTools {

// A condition over named text values, e.g. "(door='open'|key!='0')^!(lamp='1')".
// Operators: ( ) ! (not) | (or) ^ (and) = (equal) != (not equal); every other run of characters is an
// operand: a literal when it begins with "'" (the text between the first and the last character),
// otherwise a name. Blanks are removed from the whole text first, inside literals too.
// The owner sets the value of every name slot before each Evaluate.
class LogicalExpression {
public:
    explicit LogicalExpression(const std::string& text);
    virtual ~LogicalExpression();

    // One slot per occurrence of a name, in order of appearance.
    LumoraEngine::u32 GetVariableCount() const { return static_cast<LumoraEngine::u32>(m_slots.size()); }
    const std::string& GetVariableName(LumoraEngine::u32 index) const;
    void SetVariableValue(LumoraEngine::u32 index, const std::string& value);

    // Comparisons become "1" or "0" and the text is reduced by fixed rewrite rules until one
    // character is left. A text that cannot be reduced ends the run through LogFatal.
    // Unchanged values answer the cached result.
    bool Evaluate();

    const std::string& GetText() const { return m_text; }

private:
    enum class TokenKind : LumoraEngine::u8 { Operator, Literal, Name };
    struct Token {
        TokenKind kind = TokenKind::Operator;
        std::string text;        // operator, literal text or name
        LumoraEngine::i32 slot = -1; // names only
    };
    struct Slot {
        std::string name;
        std::string value;
    };

    void Tokenize();
    void PushOperand(std::string& operand, size_t position);
    const std::string& OperandText(const Token& token) const;

    std::string m_text;
    std::vector<Token> m_tokens;
    std::vector<Slot> m_slots;
    bool m_result = false;
    bool m_changed = true;
};

} // namespace GameTools
