#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace F2::core::css {

enum class TokenType : std::uint8_t {
    Ident,
    Function, // the name without "("
    AtKeyword, // the name without "@"
    Hash, // the text without "#"
    String, // unescaped, without its quotes
    BadString,
    Url, // the address of an unquoted url(...)
    BadUrl,
    Delim, // one code point, in value
    Number,
    Percentage,
    Dimension, // number plus unit (in value)
    UnicodeRange,
    Whitespace,
    CDO,
    CDC,
    Colon,
    Semicolon,
    Comma,
    LeftBracket,
    RightBracket,
    LeftParen,
    RightParen,
    LeftBrace,
    RightBrace,
    End,
};

struct Token {
    TokenType type = TokenType::End;
    // Number, percentage and dimension: written without "." or exponent.
    bool integer = false;
    // Hash: the text is a valid name start, so it can be an id selector.
    bool hashIsId = false;
    double number = 0;
    std::string value;
    // The token's source text (escapes and quotes as written).
    std::string_view raw;
    std::uint32_t line = 1;
};

// Splits style text into tokens after the CSS syntax rules; comments are dropped, everything
// else (white space included) becomes a token, and the list always ends with one End token.
// Never fails: malformed input gives bad-string, bad-url or delimiter tokens.
std::vector<Token> Tokenize(std::string_view text);

} // namespace F2::core::css
