#pragma once

#include <cstddef>
#include <string>

namespace F2::parsing {
class Allocator;
}

namespace F2::l10n::details {

// Token kinds of the message-format language; the numbers are the grammar's terminal codes.
enum TokenKind : int {
    TOKEN_LEXING_ERROR = -2,
    TOKEN_NONE = -1, // something was consumed that yields no token
    TOKEN_END = 0,
    TOKEN_TEXT = 1,
    TOKEN_LBRACE = 2,
    TOKEN_RBRACE = 3,
    TOKEN_COMMA = 4,
    TOKEN_ARG_TYPE = 5,
    TOKEN_PLURAL = 6,
    TOKEN_SELECT = 7,
    TOKEN_OFFSET = 8,
    TOKEN_NUMBER = 9,
    TOKEN_KEYWORD = 10,
    TOKEN_OTHER = 11,
    TOKEN_EQUALS = 12,
    TOKEN_ARG_NAME = 13,
    TOKEN_ARG_STYLE = 14,
    TOKEN_EXPLICIT_ARG_STYLE = 15,
    TOKEN_PERCENT_ARG_NUMBERED = 16,
    TOKEN_PERCENT_ARG_NAMED = 17,
};

// What the scanner's actions write: the current token, line and column, and the stack of
// open braces that decides what a word inside an argument means.
class LexerState {
public:
    static constexpr int kBraceStackSize = 32; // entry 0 is the message level

    struct BraceEntry {
        int position = 0;      // commas seen inside this brace
        bool argument = false; // "{" in text opens an argument, "{" in an argument a sub-message
        bool typed = false;    // a type word followed the first comma
        bool plural = false;
    };

    explicit LexerState(parsing::Allocator* allocator) noexcept : m_allocator(allocator) {}

    bool pushState(int position, bool argument) noexcept;
    bool popState() noexcept;

    void setText(const char* text, std::size_t length) { m_text.assign(text, length); }
    // Every backtick is dropped and the character after it taken literally.
    void setEscapedText(const char* text, std::size_t length);
    // Puts a lexing error's message into the token text; returns the error kind.
    int setError(const char* message);

    BraceEntry& current() noexcept { return m_braces[m_depth]; }
    const BraceEntry& current() const noexcept { return m_braces[m_depth]; }
    int openBraces() const noexcept { return m_depth; }

    parsing::Allocator* allocator() const noexcept { return m_allocator; }

    int tokenKind = TOKEN_END;
    int line = 1;
    int column = 1;
    int value = 0;

    const std::string& text() const noexcept { return m_text; }
    void clearText() noexcept { m_text.clear(); }

private:
    std::string m_text;
    parsing::Allocator* m_allocator;
    BraceEntry m_braces[kBraceStackSize];
    int m_depth = 0;
};

// One scanner over one input, stepped a token at a time. All scanner memory comes from the
// allocator's parser-object pool, so the scanner must be gone (end of input, setFinished()
// or destruction) before the pool is released.
class Lexer {
public:
    Lexer(parsing::Allocator* allocator, const char* input, std::size_t length);
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;
    ~Lexer();

    // A token kind, TOKEN_NONE, TOKEN_LEXING_ERROR, or TOKEN_END once the input is used up.
    int runStep();
    void setFinished() noexcept;
    bool isFinished() const noexcept { return m_finished; }
    const LexerState& getLexerState() const noexcept { return m_state; }

    // Inputs longer than this are not lexed (the scanner addresses them with an int).
    static constexpr std::size_t kMaxInputLength = 0x7ffffff0;

private:
    void destroyScanner() noexcept;

    LexerState m_state;
    void* m_scanner = nullptr;
    bool m_finished = false;
};

} // namespace F2::l10n::details
