#pragma once

#include <cstddef>
#include <string>

namespace F2::parsing {
class Allocator;
}

namespace F2::l10n::details {

class MessagePart;
class Parser;

// One token handed to the LR parser, in the parser-object pool.
struct ParserToken {
    char* text; // zero-terminated copy of the token text, null when it has none
    int value;  // the number of NUMBER and PERCENT_ARG_NUMBERED tokens
};

// The generated parser's view of the parse in progress.
class ParserState {
public:
    explicit ParserState(Parser* parser) noexcept : m_parser(parser) {}

    void setResult(MessagePart* message) noexcept;
    void parsingFailed(std::string message);
    parsing::Allocator* getAllocator() const noexcept;

    // Automatic numbering: {} takes one above the highest number seen so far.
    int getNextArgNum() noexcept;
    void updateMaxArgNum(int number) noexcept;

    // The LR stack ran out: the parser has dropped everything and must not be fed again.
    void stackOverflowed();
    bool hasStackOverflowed() const noexcept { return m_stackOverflowed; }

private:
    Parser* m_parser;
    int m_maxArgNum = -1;
    bool m_stackOverflowed = false;
};

// Parses one message-format input into a chain of message parts in the allocator's
// message pool. The whole parse runs in the constructor; the first lexing or syntax error
// is reported as "Unexpected token '{}' at ({},{}). Stack: {}".
class Parser {
public:
    Parser(parsing::Allocator* allocator, const char* input, std::size_t length);

    MessagePart* getMessage() const noexcept { return m_message; }
    bool isFailed() const noexcept { return m_failed; }
    const std::string& getErrorMessage() const noexcept { return m_errorMessage; }

    // Nesting deeper than this overflows the LR stack; such input fails cleanly.
    static constexpr int kStackDepth = 100;

private:
    friend class ParserState;

    void run(const char* input, std::size_t length);

    parsing::Allocator* m_allocator;
    MessagePart* m_message = nullptr;
    std::string m_errorMessage;
    bool m_failed = false;
};

// Entry points of the generated LR parser.
void* ParseAlloc(parsing::Allocator* allocator, ParserState* state);
void Parse(void* parser, int kind, ParserToken* token);
void ParseFree(void* parser, parsing::Allocator* allocator);
void freeParserToken(ParserState* state, ParserToken* token) noexcept;

} // namespace F2::l10n::details
