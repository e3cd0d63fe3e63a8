/*
 * Builds a procedure call by appending to one string. The constructor writes the name and the
 * opening parenthesis, and each argument passes once through Next, which puts the separator before
 * all but the first. Text adds the closing parenthesis to a copy, so a builder can be read and
 * then given more arguments.
 */
#include "server/CallBuilder.h"

#include <cmath>
#include <cstdio>

#include "server/Escape.h"

CallBuilder::CallBuilder(std::string_view procedure) : m_text(procedure) { m_text += '('; }

void CallBuilder::Next() {
    if (!m_first) m_text += m_separator;
    m_first = false;
}

CallBuilder& CallBuilder::Str(std::string_view text) {
    Next();
    m_text += '\'';
    m_text += EscapeSqlLiteral(text);
    m_text += '\'';
    return *this;
}

CallBuilder& CallBuilder::Str(const std::optional<std::string>& text) {
    if (!text) return Null();
    return Str(std::string_view(*text));
}

CallBuilder& CallBuilder::Int(long long value) {
    Next();
    m_text += std::to_string(value);
    return *this;
}

CallBuilder& CallBuilder::Uint(unsigned long long value) {
    Next();
    m_text += std::to_string(value);
    return *this;
}

CallBuilder& CallBuilder::Float(double value, int decimals) {
    if (!std::isfinite(value)) return Null();
    // The cap keeps the output inside the buffer: the largest double has 309 digits before the
    // point, so with a sign, the point and 17 decimals it takes 328 characters.
    if (decimals < 0) decimals = 0;
    if (decimals > 17) decimals = 17;
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    Next();
    m_text += buffer;
    return *this;
}

CallBuilder& CallBuilder::Null() {
    Next();
    m_text += "NULL";
    return *this;
}

bool CallBuilder::IsCode(std::string_view text) {
    if (text.empty() || text.size() > 16 || text[0] < '0' || text[0] > '9') return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

CallBuilder& CallBuilder::Code(std::string_view code) {
    if (!IsCode(code)) return Null();
    Next();
    m_text += code;
    return *this;
}

CallBuilder& CallBuilder::Call(const CallBuilder& nested) {
    // The nested call counts as one argument and goes in unquoted, already closed by its own Text.
    Next();
    m_text += nested.Text();
    return *this;
}
