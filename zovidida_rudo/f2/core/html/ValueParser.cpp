#include "f2/core/html/ValueParser.h"

namespace F2::html {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }

} // namespace

size_t ValueParser::extractValueAndType(std::string& value, std::string& type, const std::string& text,
                                        size_t position)
{
    const size_t size = text.size();
    std::string token;
    bool number = false;
    bool function = false;
    while (position < size) {
        const char c = text[position];
        if (function) {
            token.push_back(c);
            ++position;
            if (c == ')')
                break;
            continue;
        }
        if (isDigit(c)) {
            if (token.empty() || number) {
                token.push_back(c);
                number = true;
                ++position;
                continue;
            }
            if (token.front() == '#') {
                token.push_back(c);
                ++position;
                continue;
            }
            break;
        }
        if (number && (c == '-' || c == '.')) {
            token.push_back(c);
            ++position;
            continue;
        }
        // A minus sign right before a digit or a point starts a negative number, so that
        // '-5px' is one token and not the word '-' followed by '5px'.
        if (token.empty() && c == '-' && position + 1 < size &&
            (isDigit(text[position + 1]) || text[position + 1] == '.')) {
            token.push_back(c);
            number = true;
            ++position;
            continue;
        }
        if (!number && (isLower(c) || c == '-' || c == '#')) {
            token.push_back(c);
            ++position;
            continue;
        }
        if (token.empty()) {
            ++position;
            continue;
        }
        if (!number && token.find("rgb") != std::string::npos) {
            function = true;
            token.push_back(c);
            ++position;
            continue;
        }
        break;
    }

    if (!number) {
        type = std::move(token);
        return position;
    }
    value = std::move(token);
    std::string unit;
    while (position < size) {
        const char c = text[position];
        if (isLower(c) || c == '-') {
            unit.push_back(c);
            ++position;
        } else if (c == ' ' || c == ';') {
            break;
        } else if (c == '%') {
            unit.clear();
            unit.push_back('%');
            ++position;
            break;
        } else if (!unit.empty()) {
            break;
        } else {
            ++position;
        }
    }
    type = std::move(unit);
    return position;
}

std::vector<ValueParser::Token> ValueParser::extractValues(const std::string& text)
{
    std::vector<Token> tokens;
    size_t position = 0;
    while (true) {
        while (position < text.size() && text[position] == ' ')
            ++position;
        if (position >= text.size())
            break;
        Token token;
        position = extractValueAndType(token.first, token.second, text, position);
        tokens.push_back(std::move(token));
    }
    return tokens;
}

} // namespace F2::html
