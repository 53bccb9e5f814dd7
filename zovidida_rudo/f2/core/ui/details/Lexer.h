#pragma once

#include <cstddef>
#include <cstdint>

namespace F2::parsing {
class Allocator;
}

namespace F2::ui::details {

// Token codes of the layout language; 1 to 20 are the grammar's terminal codes.
enum Token : std::int32_t {
    TOKEN_ERROR = -2,
    TOKEN_SKIP = -1,
    TOKEN_EOF = 0,
    TOKEN_PARAMS = 1,
    TOKEN_SEMICOLON = 2,
    TOKEN_IDENTIFIER = 3,
    TOKEN_EQUALS = 4,
    TOKEN_TEXT = 5,
    TOKEN_TEMPLATE_PLACEHOLDER = 6,
    TOKEN_BINDING_START = 7,
    TOKEN_BINDING_END = 8,
    TOKEN_LBRACKET = 9,
    TOKEN_COL_INDEX = 10,
    TOKEN_RBRACKET = 11,
    TOKEN_COL_NAME = 12,
    TOKEN_LPAREN = 13,
    TOKEN_RPAREN = 14,
    TOKEN_LBRACE = 15,
    TOKEN_RBRACE = 16,
    TOKEN_CONTENT = 17,
    TOKEN_INSTANTIATION_IDENTIFIER = 18,
    TOKEN_VERTICAL_LINE = 19,
    TOKEN_TEMPLATE = 20,
};

// Display texts of the token codes, indexed by code + 2; shown when a token carries no text.
extern const char* const tokenText[23];
const char* getTokenText(std::int32_t code) noexcept;

// What the scanner and the parser driver share: the last token and its position, and the
// stack of contexts that decides where values and quoted strings begin and end.
struct FlexState {
    enum State : std::int32_t { Base = 0, Value = 1, Quoted = 2, Binding = 3, Arguments = 4 };
    struct Context {
        std::int32_t kind = Base;
        std::int32_t count = 0;
    };
    static constexpr int kStackSize = 32; // entry 0 is the base entry and stays

    explicit FlexState(parsing::Allocator* allocator) noexcept : allocator(allocator), top(stack) {}
    FlexState(const FlexState&) = delete;
    FlexState& operator=(const FlexState&) = delete;

    bool pushState(State state) noexcept;
    bool popState() noexcept;
    // Records the token as the last one; codes above 0 count on the top context.
    int consumeToken(Token code, const char* tokenText) noexcept;

    State topState() const noexcept { return static_cast<State>(top->kind); }

    std::int32_t token = TOKEN_EOF;
    std::int32_t line = 1;
    std::int32_t column = 1;
    const char* text = nullptr;
    parsing::Allocator* allocator;
    Context stack[kStackSize];
    Context* top;
    std::int32_t pushed = 0;
};

// One scanner over one text, stepped a token at a time. Every byte of scanner memory comes
// from the allocator's parser pool, so the scanner is gone (end of input, error,
// finalizeLexer or destruction) before that pool is released.
class Lexer {
public:
    Lexer(parsing::Allocator* allocator, const char* text, std::size_t length);
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;
    ~Lexer();

    // The next token code; 0 once the input is used up, -2 on an error (the state keeps its text).
    int runStep();
    bool isFinished() const noexcept { return m_finished; }
    const FlexState& getLexerState() const noexcept { return m_state; }
    FlexState& getLexerState() noexcept { return m_state; }
    void finalizeLexer() noexcept;

    // Longer texts are not scanned (the scanner addresses its buffer with an int).
    static constexpr std::size_t kMaxInputLength = 0x7ffffff0;

private:
    FlexState m_state;
    void* m_scanner = nullptr;
    bool m_finished = false;
};

} // namespace F2::ui::details
