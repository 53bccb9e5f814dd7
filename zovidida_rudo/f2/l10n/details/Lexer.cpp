#include "f2/l10n/details/Lexer.h"

#include "FormatString.flex.h"

namespace F2::l10n::details {

bool LexerState::pushState(int position, bool argument) noexcept
{
    if (m_depth + 1 >= kBraceStackSize)
        return false;
    ++m_depth;
    m_braces[m_depth] = BraceEntry{position, argument, false, false};
    return true;
}

bool LexerState::popState() noexcept
{
    if (m_depth == 0)
        return false;
    --m_depth;
    return true;
}

void LexerState::setEscapedText(const char* text, std::size_t length)
{
    m_text.clear();
    m_text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '`') {
            if (++i == length)
                break;
        }
        m_text.push_back(text[i]);
    }
}

int LexerState::setError(const char* message)
{
    m_text = message;
    tokenKind = TOKEN_LEXING_ERROR;
    return TOKEN_LEXING_ERROR;
}

Lexer::Lexer(parsing::Allocator* allocator, const char* input, std::size_t length)
    : m_state(allocator)
{
    if (!input || length == 0 || length > kMaxInputLength) {
        m_finished = true;
        return;
    }
    yyscan_t scanner = nullptr;
    if (zr_format_string_lex_init_extra(&m_state, &scanner) != 0) {
        m_finished = true;
        return;
    }
    m_scanner = scanner;
    zr_format_string__scan_bytes(input, static_cast<int>(length), scanner);
}

Lexer::~Lexer()
{
    destroyScanner();
}

int Lexer::runStep()
{
    if (m_finished)
        return TOKEN_END;
    const int kind = zr_format_string_lex(static_cast<yyscan_t>(m_scanner));
    if (kind != TOKEN_END)
        return kind;
    setFinished();
    return TOKEN_END;
}

void Lexer::setFinished() noexcept
{
    if (m_finished)
        return;
    m_state.tokenKind = TOKEN_END;
    m_state.clearText();
    m_state.value = 0;
    destroyScanner();
    m_finished = true;
}

void Lexer::destroyScanner() noexcept
{
    if (m_scanner) {
        zr_format_string_lex_destroy(static_cast<yyscan_t>(m_scanner));
        m_scanner = nullptr;
    }
}

} // namespace F2::l10n::details
