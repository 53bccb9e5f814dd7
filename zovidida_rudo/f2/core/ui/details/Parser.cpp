#include "f2/core/ui/details/Parser.h"

#include <cstring>
#include <exception>
#include <vector>

#include <fmt/format.h>

#include "f2/core/ui/details/Lexer.h"
#include "f2/parsing/Allocator.h"

namespace F2::ui::details {

void ParserToken::appendNextCommand(ParserToken* other) noexcept
{
    if (!other)
        return;
    if (last)
        last->next = other;
    else
        next = other;
    last = other->last ? other->last : other;
}

void ParserState::parsingFailed(std::string message)
{
    m_parser->m_failed = true;
    m_parser->m_errorMessage = std::move(message);
}

void ParserState::stackOverflow()
{
    m_parser->m_failed = true;
    m_parser->m_overflowed = true;
}

parsing::Allocator* ParserState::getAllocator() const noexcept
{
    return m_parser->m_allocator;
}

void ParserState::consumeTree(ParsingResultType type, ParserToken* root)
{
    m_parser->consumeTree(type, root);
}

ParserToken* ParserState::newNode()
{
    auto* node = static_cast<ParserToken*>(getAllocator()->allocateParserObject(sizeof(ParserToken)));
    std::memset(node, 0, sizeof(ParserToken));
    return node;
}

void freeParserToken(ParserState* state, ParserToken* token) noexcept
{
    // Chains can be long (every attribute of a layout): walk them instead of recursing along next.
    parsing::Allocator* allocator = state->getAllocator();
    while (token) {
        freeParserToken(state, token->child);
        ParserToken* next = token->next;
        allocator->freeParserObject(token->text);
        allocator->freeParserObject(token);
        token = next;
    }
}

void Parser::freeParserToken(ParserToken* token) noexcept
{
    ParserState state(this);
    details::freeParserToken(&state, token);
}

Parser::Parser(parsing::Allocator* allocator, const char* text, std::size_t length)
    : m_allocator(allocator)
{
    if (!text || length == 0)
        return;
    run(text, length);
}

void Parser::consumeTree(ParsingResultType type, ParserToken* root)
{
    if (!root)
        return;
    m_resultType = type;
    struct Frame {
        ParserToken* node;
        bool entered;
    };
    std::vector<Frame, parsing::Allocator::parser_allocator<Frame>> stack{
        parsing::Allocator::parser_allocator<Frame>(m_allocator)};
    stack.reserve(32);
    stack.push_back({root, false});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        ParserToken* node = frame.node;
        if (!frame.entered) {
            frame.entered = true;
            if (node->kind != INVALID)
                m_commands.appendCommand(node->kind, node->text);
            if (node->child)
                stack.push_back({node->child, false});
            continue;
        }
        if (node->endKind != INVALID)
            m_commands.appendCommand(node->endKind, node->text);
        stack.pop_back();
        ParserToken* next = node->next;
        m_allocator->freeParserObject(node->text);
        m_allocator->freeParserObject(node);
        if (next)
            stack.push_back({next, false});
    }
}

namespace {

ParserToken* makeToken(ParserState& state, const FlexState& lexer)
{
    ParserToken* token = state.newNode();
    token->quoted = lexer.topState() == FlexState::Quoted;
    if (lexer.text && *lexer.text) {
        const std::size_t length = std::strlen(lexer.text);
        token->text = static_cast<char*>(state.getAllocator()->allocateParserObject(length + 1));
        std::memcpy(token->text, lexer.text, length + 1);
    }
    return token;
}

} // namespace

void Parser::run(const char* text, std::size_t length)
{
    bool lexingError = false;
    std::string lexerText;
    int line = 1;
    int column = 1;
    {
        Lexer lexer(m_allocator, text, length);
        ParserState state(this);
        void* lr = ParseAlloc(m_allocator, &state);
        try {
            while (!m_failed) {
                const int code = lexer.runStep();
                if (code == TOKEN_SKIP)
                    continue;
                if (code == TOKEN_ERROR) {
                    m_failed = true;
                    lexingError = true;
                    break;
                }
                if (code == TOKEN_EOF) {
                    Parse(lr, TOKEN_EOF, nullptr);
                    break;
                }
                ParserToken* token = makeToken(state, lexer.getLexerState());
                Parse(lr, code, token);
                if (m_overflowed)
                    freeParserToken(token);
            }
        } catch (const std::exception& error) {
            // Only the scanner's own fatal errors (and running out of memory) land here.
            m_failed = true;
            lexingError = true;
            lexerText = fmt::format("Lexing error: {}", error.what());
        }

        if (m_failed) {
            const FlexState& flex = lexer.getLexerState();
            if (lexerText.empty())
                lexerText = flex.text ? flex.text : getTokenText(flex.token);
            line = flex.line;
            column = flex.column;
        }
        ParseFree(lr, m_allocator);
        lexer.finalizeLexer();
    }
    m_allocator->parsingFinished();

    if (!m_failed)
        return;
    if (m_overflowed)
        m_errorMessage = fmt::format("Parser stack overflow at ({1},{2}), consuming '{0}'.", lexerText, line, column);
    else if (lexingError)
        m_errorMessage = fmt::format("Unexpected symbol '{}' at ({},{}).", lexerText, line, column);
    else
        m_errorMessage = fmt::format("Unexpected token '{}' at ({},{}). Stack: {}", lexerText, line, column, m_errorMessage);
    m_resultType = PARSING_RESULT_NONE;
    m_commands = VUICommandsList();
}

} // namespace F2::ui::details
