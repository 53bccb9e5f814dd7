#include "f2/core/css/CSSTokenizer.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace F2::core::css {

namespace {

bool isNewline(char c)
{
    return c == '\n' || c == '\r' || c == '\f';
}

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || isNewline(c);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80
        || c == '\0';
}

bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c) || c == '-';
}

void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view text)
        : m_text(text)
    {
    }

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        tokens.reserve(m_text.size() / 2 + 1);
        for (;;) {
            skipComments();
            Token token;
            token.line = m_line;
            const std::size_t start = m_at;
            if (m_at >= m_text.size()) {
                token.type = TokenType::End;
                tokens.push_back(std::move(token));
                return tokens;
            }
            consume(token);
            token.raw = m_text.substr(start, m_at - start);
            tokens.push_back(std::move(token));
        }
    }

private:
    char peek(std::size_t ahead = 0) const { return m_at + ahead < m_text.size() ? m_text[m_at + ahead] : '\x7F'; }
    bool has(std::size_t ahead) const { return m_at + ahead < m_text.size(); }

    void advance(std::size_t count = 1)
    {
        for (std::size_t i = 0; i < count && m_at < m_text.size(); ++i) {
            const char c = m_text[m_at++];
            // "\r\n" is one line break.
            if (c == '\n' || c == '\f' || (c == '\r' && !(m_at < m_text.size() && m_text[m_at] == '\n')))
                ++m_line;
        }
    }

    void skipComments()
    {
        while (peek() == '/' && peek(1) == '*') {
            advance(2);
            while (has(0) && !(peek() == '*' && peek(1) == '/'))
                advance();
            advance(2);
        }
    }

    bool validEscape(std::size_t ahead) const
    {
        return has(ahead) && m_text[m_at + ahead] == '\\' && has(ahead + 1) && !isNewline(m_text[m_at + ahead + 1]);
    }

    bool startsIdentifier(std::size_t ahead) const
    {
        const char c = peek(ahead);
        if (!has(ahead))
            return false;
        if (c == '-') {
            const char next = peek(ahead + 1);
            return (has(ahead + 1) && (isNameStart(next) || next == '-')) || validEscape(ahead + 1);
        }
        if (isNameStart(c))
            return true;
        return validEscape(ahead);
    }

    bool startsNumber() const
    {
        char c = peek();
        if (c == '+' || c == '-') {
            if (isDigit(peek(1)) && has(1))
                return true;
            return peek(1) == '.' && has(2) && isDigit(peek(2));
        }
        if (c == '.')
            return has(1) && isDigit(peek(1));
        return has(0) && isDigit(c);
    }

    // After the backslash.
    void consumeEscape(std::string& out)
    {
        if (!has(0)) {
            appendUtf8(out, 0xFFFD);
            return;
        }
        if (hexValue(peek()) >= 0) {
            std::uint32_t cp = 0;
            for (int i = 0; i < 6 && has(0) && hexValue(peek()) >= 0; ++i) {
                cp = cp * 16 + static_cast<std::uint32_t>(hexValue(peek()));
                advance();
            }
            if (peek() == '\r' && peek(1) == '\n' && has(1))
                advance(2);
            else if (has(0) && isWhitespace(peek()))
                advance();
            appendUtf8(out, cp);
            return;
        }
        out += peek();
        advance();
    }

    std::string consumeName()
    {
        std::string name;
        for (;;) {
            if (has(0) && isNameChar(peek())) {
                if (peek() == '\0')
                    appendUtf8(name, 0xFFFD);
                else
                    name += peek();
                advance();
            } else if (validEscape(0)) {
                advance();
                consumeEscape(name);
            } else {
                return name;
            }
        }
    }

    void consumeNumber(Token& token)
    {
        const std::size_t start = m_at;
        token.integer = true;
        if (peek() == '+' || peek() == '-')
            advance();
        while (has(0) && isDigit(peek()))
            advance();
        if (peek() == '.' && has(1) && isDigit(peek(1))) {
            token.integer = false;
            advance();
            while (has(0) && isDigit(peek()))
                advance();
        }
        bool negativeExponent = false;
        if ((peek() == 'e' || peek() == 'E') && has(1)) {
            std::size_t digits = 1;
            if ((peek(1) == '+' || peek(1) == '-') && has(2)) {
                negativeExponent = peek(1) == '-';
                digits = 2;
            }
            if (has(digits) && isDigit(peek(digits))) {
                token.integer = false;
                advance(digits);
                while (has(0) && isDigit(peek()))
                    advance();
            }
        }
        std::string_view text = m_text.substr(start, m_at - start);
        const bool negative = !text.empty() && text.front() == '-';
        if (!text.empty() && text.front() == '+')
            text.remove_prefix(1);
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc::result_out_of_range)
            value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
        if (error == std::errc::result_out_of_range && negative)
            value = -value;
        (void)end;
        token.number = value;
    }

    void consumeNumeric(Token& token)
    {
        consumeNumber(token);
        if (startsIdentifier(0)) {
            token.type = TokenType::Dimension;
            token.value = consumeName();
        } else if (peek() == '%' && has(0)) {
            advance();
            token.type = TokenType::Percentage;
        } else {
            token.type = TokenType::Number;
        }
    }

    void consumeString(Token& token, char quote)
    {
        advance();
        token.type = TokenType::String;
        for (;;) {
            if (!has(0))
                return;
            const char c = peek();
            if (c == quote) {
                advance();
                return;
            }
            if (isNewline(c)) {
                token.type = TokenType::BadString;
                return;
            }
            if (c == '\\') {
                if (!has(1)) {
                    advance();
                    return;
                }
                if (isNewline(peek(1))) {
                    advance(peek(1) == '\r' && peek(2) == '\n' && has(2) ? 3 : 2);
                    continue;
                }
                advance();
                consumeEscape(token.value);
                continue;
            }
            token.value += c == '\0' ? '?' : c;
            advance();
        }
    }

    void consumeBadUrlRemnants(Token& token)
    {
        token.value.clear();
        while (has(0)) {
            if (peek() == ')') {
                advance();
                return;
            }
            if (validEscape(0)) {
                advance();
                std::string ignored;
                consumeEscape(ignored);
            } else {
                advance();
            }
        }
    }

    void consumeUrl(Token& token)
    {
        token.type = TokenType::Url;
        while (has(0) && isWhitespace(peek()))
            advance();
        for (;;) {
            if (!has(0))
                return;
            const char c = peek();
            if (c == ')') {
                advance();
                return;
            }
            if (isWhitespace(c)) {
                while (has(0) && isWhitespace(peek()))
                    advance();
                if (!has(0) || peek() == ')') {
                    advance();
                    return;
                }
                token.type = TokenType::BadUrl;
                consumeBadUrlRemnants(token);
                return;
            }
            if (c == '"' || c == '\'' || c == '(' || (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
                token.type = TokenType::BadUrl;
                consumeBadUrlRemnants(token);
                return;
            }
            if (c == '\\') {
                if (!validEscape(0)) {
                    token.type = TokenType::BadUrl;
                    consumeBadUrlRemnants(token);
                    return;
                }
                advance();
                consumeEscape(token.value);
                continue;
            }
            token.value += c;
            advance();
        }
    }

    void consumeIdentLike(Token& token)
    {
        std::string name = consumeName();
        if (peek() == '(' && has(0)) {
            const bool isUrl
                = name.size() == 3 && (name[0] | 0x20) == 'u' && (name[1] | 0x20) == 'r' && (name[2] | 0x20) == 'l';
            advance();
            if (isUrl) {
                std::size_t ahead = 0;
                while (has(ahead) && isWhitespace(peek(ahead)))
                    ++ahead;
                if (!(has(ahead) && (peek(ahead) == '"' || peek(ahead) == '\''))) {
                    consumeUrl(token);
                    return;
                }
            }
            token.type = TokenType::Function;
            token.value = std::move(name);
            return;
        }
        token.type = TokenType::Ident;
        token.value = std::move(name);
    }

    bool startsUnicodeRange() const
    {
        return (peek() == 'u' || peek() == 'U') && peek(1) == '+' && has(2)
            && (hexValue(peek(2)) >= 0 || peek(2) == '?');
    }

    void consumeUnicodeRange(Token& token)
    {
        advance(2);
        token.type = TokenType::UnicodeRange;
        std::size_t count = 0;
        while (count < 6 && has(0) && hexValue(peek()) >= 0) {
            advance();
            ++count;
        }
        while (count < 6 && peek() == '?' && has(0)) {
            advance();
            ++count;
        }
        if (peek() == '-' && has(1) && hexValue(peek(1)) >= 0) {
            advance();
            for (count = 0; count < 6 && has(0) && hexValue(peek()) >= 0; ++count)
                advance();
        }
    }

    void consume(Token& token)
    {
        const char c = peek();
        if (isWhitespace(c)) {
            token.type = TokenType::Whitespace;
            while (has(0) && isWhitespace(peek()))
                advance();
            return;
        }
        if (c == '"' || c == '\'') {
            consumeString(token, c);
            return;
        }
        if (c == '#') {
            if (has(1) && (isNameChar(peek(1)) || validEscape(1))) {
                token.type = TokenType::Hash;
                advance();
                token.hashIsId = startsIdentifier(0);
                token.value = consumeName();
                return;
            }
        } else if (c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}' || c == ',' || c == ':'
            || c == ';') {
            static constexpr struct {
                char c;
                TokenType type;
            } Simple[]
                = { { '(', TokenType::LeftParen }, { ')', TokenType::RightParen }, { '[', TokenType::LeftBracket },
                      { ']', TokenType::RightBracket }, { '{', TokenType::LeftBrace }, { '}', TokenType::RightBrace },
                      { ',', TokenType::Comma }, { ':', TokenType::Colon }, { ';', TokenType::Semicolon } };
            for (const auto& simple : Simple)
                if (simple.c == c)
                    token.type = simple.type;
            advance();
            return;
        } else if (startsNumber()) {
            consumeNumeric(token);
            return;
        } else if (c == '-' && peek(1) == '-' && peek(2) == '>') {
            token.type = TokenType::CDC;
            advance(3);
            return;
        } else if (c == '<' && peek(1) == '!' && peek(2) == '-' && peek(3) == '-') {
            token.type = TokenType::CDO;
            advance(4);
            return;
        } else if (c == '@') {
            if (startsIdentifier(1)) {
                advance();
                token.type = TokenType::AtKeyword;
                token.value = consumeName();
                return;
            }
        } else if (startsUnicodeRange()) {
            consumeUnicodeRange(token);
            return;
        } else if (startsIdentifier(0)) {
            consumeIdentLike(token);
            return;
        }
        // Anything else is one code point on its own.
        token.type = TokenType::Delim;
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(c);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        const std::size_t available = m_text.size() - m_at;
        if (length > available)
            length = available;
        token.value.assign(m_text.substr(m_at, length));
        advance(length);
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    std::uint32_t m_line = 1;
};

} // namespace

std::vector<Token> Tokenize(std::string_view text)
{
    return Tokenizer(text).run();
}

} // namespace F2::core::css
