#include "f2/core/ui/details/Lexer.h"

#include "VUI.flex.h"

namespace F2::ui::details {

const char* const tokenText[23] = {
    "Error", "Skip", "EOF", "%params", ";", "Identifier", "=", "Text", "TemplatePlaceholder", "${", "}", "[",
    "ColIndex", "]", "ColName", "(", ")", "{", "}", "%content", "~", "|", "#template",
};

const char* getTokenText(std::int32_t code) noexcept
{
    return code >= -2 && code <= TOKEN_TEMPLATE ? tokenText[code + 2] : "";
}

bool FlexState::pushState(State state) noexcept
{
    if (pushed + 1 >= kStackSize)
        return false;
    ++pushed;
    top = &stack[pushed];
    *top = Context{state, 0};
    return true;
}

bool FlexState::popState() noexcept
{
    if (pushed == 0)
        return false;
    --pushed;
    top = &stack[pushed];
    return true;
}

int FlexState::consumeToken(Token code, const char* tokenTextValue) noexcept
{
    token = code;
    text = tokenTextValue;
    if (code > 0)
        ++top->count;
    return code;
}

Lexer::Lexer(parsing::Allocator* allocator, const char* text, std::size_t length)
    : m_state(allocator)
{
    if (!text || length == 0 || length > kMaxInputLength) {
        m_finished = true;
        return;
    }
    yyscan_t scanner = nullptr;
    if (zr_vui_lex_init_extra(&m_state, &scanner) != 0) {
        m_finished = true;
        return;
    }
    m_scanner = scanner;
    zr_vui__scan_bytes(text, static_cast<int>(length), scanner);
}

Lexer::~Lexer()
{
    finalizeLexer();
}

int Lexer::runStep()
{
    if (m_finished)
        return TOKEN_EOF;
    const int code = zr_vui_lex(static_cast<yyscan_t>(m_scanner));
    if (code == TOKEN_EOF) {
        m_state.token = TOKEN_EOF;
        m_state.text = nullptr;
        finalizeLexer();
        m_finished = true;
    } else if (code == TOKEN_ERROR) {
        m_state.token = TOKEN_ERROR;
        finalizeLexer();
        m_finished = true;
    }
    return code;
}

void Lexer::finalizeLexer() noexcept
{
    if (m_scanner) {
        zr_vui_lex_destroy(static_cast<yyscan_t>(m_scanner));
        m_scanner = nullptr;
    }
}

} // namespace F2::ui::details
