#include "f2/l10n/details/Parser.h"

#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "f2/l10n/details/Lexer.h"
#include "f2/parsing/Allocator.h"

namespace F2::l10n::details {

void ParserState::setResult(MessagePart* message) noexcept
{
    m_parser->m_message = message;
}

void ParserState::parsingFailed(std::string message)
{
    m_parser->m_failed = true;
    m_parser->m_errorMessage = std::move(message);
}

parsing::Allocator* ParserState::getAllocator() const noexcept
{
    return m_parser->m_allocator;
}

int ParserState::getNextArgNum() noexcept
{
    // Saturates: "{2147483647} {}" must not overflow.
    if (m_maxArgNum < INT32_MAX)
        ++m_maxArgNum;
    return m_maxArgNum;
}

void ParserState::updateMaxArgNum(int number) noexcept
{
    if (number > m_maxArgNum)
        m_maxArgNum = number;
}

void ParserState::stackOverflowed()
{
    m_stackOverflowed = true;
    parsingFailed("Parser stack overflow");
}

void freeParserToken(ParserState* state, ParserToken* token) noexcept
{
    if (!token)
        return;
    state->getAllocator()->freeParserObject(token->text);
    state->getAllocator()->freeParserObject(token);
}

namespace {

bool carriesText(int kind)
{
    switch (kind) {
    case TOKEN_TEXT:
    case TOKEN_ARG_TYPE:
    case TOKEN_KEYWORD:
    case TOKEN_OTHER:
    case TOKEN_ARG_NAME:
    case TOKEN_ARG_STYLE:
    case TOKEN_EXPLICIT_ARG_STYLE:
    case TOKEN_PERCENT_ARG_NAMED:
        return true;
    default:
        return false;
    }
}

ParserToken* makeToken(parsing::Allocator* allocator, const LexerState& lexer, int kind)
{
    auto* token = static_cast<ParserToken*>(allocator->allocateParserObject(sizeof(ParserToken)));
    token->text = nullptr;
    token->value = lexer.value;
    // Only tokens that carry text read it; the others would copy a stale one.
    if (carriesText(kind) && !lexer.text().empty()) {
        const std::string& text = lexer.text();
        token->text = static_cast<char*>(allocator->allocateParserObject(text.size() + 1));
        std::memcpy(token->text, text.c_str(), text.size() + 1);
    }
    return token;
}

} // namespace

Parser::Parser(parsing::Allocator* allocator, const char* input, std::size_t length)
    : m_allocator(allocator)
{
    if (!input || length == 0)
        return;
    if (length > Lexer::kMaxInputLength) {
        m_failed = true;
        m_errorMessage = "Unexpected token '' at (1,1). Stack: Message too long";
        return;
    }
    run(input, length);
}

void Parser::run(const char* input, std::size_t length)
{
    Lexer lexer(m_allocator, input, length);
    ParserState state(this);
    void* lr = ParseAlloc(m_allocator, &state);

    try {
        while (!m_failed) {
            const int kind = lexer.runStep();
            if (kind == TOKEN_LEXING_ERROR) {
                m_failed = true;
                m_errorMessage = lexer.getLexerState().text();
                break;
            }
            if (kind == TOKEN_NONE)
                continue;
            if (kind == TOKEN_END)
                break;
            Parse(lr, kind, makeToken(m_allocator, lexer.getLexerState(), kind));
        }
    } catch (const std::runtime_error& error) {
        // Only the scanner's own fatal errors land here.
        m_failed = true;
        m_errorMessage = fmt::format("Lexing error: {}", error.what());
    }

    // After an overflow the parser has been reset: an end of input would be accepted.
    if (!state.hasStackOverflowed())
        Parse(lr, TOKEN_END, nullptr);

    if (m_failed) {
        const LexerState& lexerState = lexer.getLexerState();
        m_errorMessage = fmt::format("Unexpected token '{}' at ({},{}). Stack: {}", lexerState.text(),
                                     lexerState.line, lexerState.column, m_errorMessage);
        lexer.setFinished();
        m_message = nullptr;
    }

    ParseFree(lr, m_allocator);
    m_allocator->parsingFinished();
}

} // namespace F2::l10n::details
