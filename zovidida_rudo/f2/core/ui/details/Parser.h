#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "f2/core/ui/details/VUICommandsList.h"

namespace F2::parsing {
class Allocator;
}

namespace F2::ui::details {

enum ParsingResultType : std::int32_t {
    PARSING_RESULT_NONE = 0,
    PARSING_RESULT_ATTRIBUTES = 1,
    PARSING_RESULT_ELEMENTS = 2,
    PARSING_RESULT_TEMPLATES = 3,
};

// A node of the parse tree, in the parse's arena: a token, or a binding the grammar builds.
struct ParserToken {
    VUICommandType kind;    // emitted when the node is entered (0: none)
    VUICommandType endKind; // emitted after the node's children (0: none)
    char* text;             // NUL-terminated copy, null when the token had none
    ParserToken* next;
    ParserToken* last; // last node of the sibling chain that starts here
    ParserToken* child;
    bool quoted;

    void appendNextCommand(ParserToken* other) noexcept;
};

class Parser;

// The generated parser's view of the parse in progress.
class ParserState {
public:
    explicit ParserState(Parser* parser) noexcept : m_parser(parser) {}

    void parsingFailed(std::string message);
    void stackOverflow();
    parsing::Allocator* getAllocator() const noexcept;
    void consumeTree(ParsingResultType type, ParserToken* root);

    // A new tree node with every field zero.
    ParserToken* newNode();

private:
    Parser* m_parser;
};

// Parses a whole layout text in its constructor into a command list. Only the first error is
// reported, as one of "Unexpected symbol '{}' at ({},{}).", "Unexpected token '{}' at ({},{}).
// Stack: {}" or "Parser stack overflow at ({1},{2}), consuming '{0}'.".
class Parser {
public:
    Parser(parsing::Allocator* allocator, const char* text, std::size_t length);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    bool isFailed() const noexcept { return m_failed; }
    const std::string& getErrorMessage() const noexcept { return m_errorMessage; }
    ParsingResultType getParsingResultType() const noexcept { return m_resultType; }
    VUICommandsList takeCommandsList() { return std::move(m_commands); }
    const VUICommandsList& getCommandsList() const noexcept { return m_commands; }

    void freeParserToken(ParserToken* token) noexcept;

    static constexpr int kStackSize = 256;

private:
    friend class ParserState;

    void run(const char* text, std::size_t length);
    void consumeTree(ParsingResultType type, ParserToken* root);

    parsing::Allocator* m_allocator;
    VUICommandsList m_commands;
    std::string m_errorMessage;
    ParsingResultType m_resultType = PARSING_RESULT_NONE;
    bool m_failed = false;
    bool m_overflowed = false;
};

// Entry points of the generated LALR parser; its state lives in the parse's arena.
void* ParseAlloc(parsing::Allocator* allocator, ParserState* state);
void Parse(void* parser, int code, ParserToken* token);
void ParseFinalize(void* parser);
void ParseFree(void* parser, parsing::Allocator* allocator);
int ParseFallback(int code);
void freeParserToken(ParserState* state, ParserToken* token) noexcept;

} // namespace F2::ui::details
