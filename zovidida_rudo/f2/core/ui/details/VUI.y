// Grammar of the layout language. Generated into the build tree by lemon.

%name zrVuiParse
%token_prefix VUI_TOKEN_
%token_type {F2::ui::details::ParserToken*}
%default_type {F2::ui::details::ParserToken*}
%extra_context {F2::ui::details::ParserState* state}
%stack_size 256

// Terminal codes 1 to 20, in the lexer's order.
%token PARAMS SEMICOLON IDENTIFIER EQUALS TEXT TEMPLATE_PLACEHOLDER BINDING_START BINDING_END LBRACKET
       COL_INDEX RBRACKET COL_NAME LPAREN RPAREN LBRACE RBRACE CONTENT INSTANTIATION_IDENTIFIER
       VERTICAL_LINE TEMPLATE.

// Nonterminal codes 21 to 33, in this order (error messages print them).
%type vui {F2::ui::details::ParserToken*}
%type attributes_list {F2::ui::details::ParserToken*}
%type root_elements_list {F2::ui::details::ParserToken*}
%type templates_list {F2::ui::details::ParserToken*}
%type attribute {F2::ui::details::ParserToken*}
%type attribute_value {F2::ui::details::ParserToken*}
%type attribute_binding {F2::ui::details::ParserToken*}
%type ui_element {F2::ui::details::ParserToken*}
%type ui_element_name {F2::ui::details::ParserToken*}
%type ui_element_list {F2::ui::details::ParserToken*}
%type template_instance {F2::ui::details::ParserToken*}
%type ui_template_attrs_list {F2::ui::details::ParserToken*}
%type template {F2::ui::details::ParserToken*}

%start_symbol vui

// After "|" a text is the next argument, not the start of another one.
%nonassoc VERTICAL_LINE.
%nonassoc TEXT.

%include {
#include <cstdio>
#include <cstring>
#include <string>

#include "f2/core/ui/details/Lexer.h"
#include "f2/core/ui/details/Parser.h"
#include "f2/parsing/Allocator.h"

// Keeps the generated types apart from those of other generated parsers in the program.
#define yyParser zrVuiYyParser
#define yyStackEntry zrVuiYyStackEntry
// The parser object is placed in the parse's arena by ParseAlloc below.
#define zrVuiParse_ENGINEALWAYSONSTACK 1

using namespace F2::ui::details;

namespace {

// Symbol names as error messages list them. Lemon keeps its own table only in debug builds.
const char* const kSymbolNames[] = {
    "$",
    "PARAMS", "SEMICOLON", "IDENTIFIER", "EQUALS", "TEXT", "TEMPLATE_PLACEHOLDER", "BINDING_START",
    "BINDING_END", "LBRACKET", "COL_INDEX", "RBRACKET", "COL_NAME", "LPAREN", "RPAREN", "LBRACE", "RBRACE",
    "CONTENT", "INSTANTIATION_IDENTIFIER", "VERTICAL_LINE", "TEMPLATE",
    "vui", "attributes_list", "root_elements_list", "templates_list", "attribute", "attribute_value",
    "attribute_binding", "ui_element", "ui_element_name", "ui_element_list", "template_instance",
    "ui_template_attrs_list", "template",
};

const char* symbolName(int code)
{
    constexpr int count = static_cast<int>(sizeof(kSymbolNames) / sizeof(kSymbolNames[0]));
    return code >= 0 && code < count ? kSymbolNames[code] : "?";
}

ParserToken* as(ParserToken* token, VUICommandType kind, VUICommandType endKind = INVALID)
{
    token->kind = kind;
    token->endKind = endKind;
    return token;
}

ParserToken* chain(ParserToken* first, ParserToken* second)
{
    if (!first)
        return second;
    first->appendNextCommand(second);
    return first;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Unquoted text at the ends of a value loses its blanks; a last piece made only of blanks
// stays, unless it is the first piece too.
void trimValue(ParserToken* value)
{
    if (!value)
        return;
    if (value->kind == ADD_ATTRIBUTE_TEXT_VALUE && !value->quoted && value->text) {
        char* text = value->text;
        std::size_t skip = 0;
        while (isBlank(text[skip]))
            ++skip;
        if (skip)
            std::memmove(text, text + skip, std::strlen(text + skip) + 1);
    }
    ParserToken* last = value->last ? value->last : value;
    if (last->kind == ADD_ATTRIBUTE_TEXT_VALUE && !last->quoted && last->text) {
        char* text = last->text;
        std::size_t length = std::strlen(text);
        while (length > 0 && isBlank(text[length - 1]))
            --length;
        if (length > 0)
            text[length] = '\0';
    }
}

// A binding node: the column (if any) followed by the role (if any).
ParserToken* binding(ParserState* state, ParserToken* column, ParserToken* role)
{
    ParserToken* node = as(state->newNode(), START_BINDING, END_BINDING);
    node->child = chain(column, role);
    return node;
}

// One more argument of a template instance; an empty list gets its first (empty) argument first.
ParserToken* addArgument(ParserState* state, ParserToken* list, ParserToken* argument)
{
    if (!list)
        list = as(state->newNode(), ADD_TEMPLATE_PLACEHOLDER);
    if (!argument)
        argument = state->newNode();
    return chain(list, as(argument, ADD_TEMPLATE_PLACEHOLDER));
}

} // namespace
}

%token_destructor { freeParserToken(state, $$); }
%default_destructor { freeParserToken(state, $$); }

%syntax_error {
    (void)yymajor;
    (void)TOKEN;
    // The listing goes into 512 bytes, each write bounded by the room left.
    char listing[512];
    std::size_t used = 0;
    for (const yyStackEntry* entry = &yypParser->yystack[1]; entry <= yypParser->yytos; ++entry) {
        if (used >= sizeof(listing) - 1)
            break;
        const int written = std::snprintf(listing + used, sizeof(listing) - used, "%s; ", symbolName(entry->major));
        if (written < 0)
            break;
        used += static_cast<std::size_t>(written);
        if (used > sizeof(listing) - 1)
            used = sizeof(listing) - 1;
    }
    listing[used] = '\0';
    while (yypParser->yytos > yypParser->yystack)
        yy_pop_parser_stack(yypParser);
    state->parsingFailed(std::string(listing, used));
}

%stack_overflow {
    state->stackOverflow();
}

vui ::= attributes_list(A). { state->consumeTree(PARSING_RESULT_ATTRIBUTES, A); }
vui ::= root_elements_list(A). { state->consumeTree(PARSING_RESULT_ELEMENTS, A); }
vui ::= templates_list(A). { state->consumeTree(PARSING_RESULT_TEMPLATES, A); }

attributes_list(A) ::= attribute(B). { A = B; }
attributes_list(A) ::= PARAMS(P). { A = as(P, ADD_PARAMS_PLACEHOLDER); }
attributes_list(A) ::= attributes_list(B) SEMICOLON attribute(C). { A = chain(B, C); }
attributes_list(A) ::= attributes_list(B) SEMICOLON PARAMS(P). { A = chain(B, as(P, ADD_PARAMS_PLACEHOLDER)); }

attribute(A) ::= IDENTIFIER(I) EQUALS attribute_value(V). {
    A = as(I, START_ATTRIBUTE, END_ATTRIBUTE);
    trimValue(V);
    A->child = V;
}
attribute(A) ::= . { A = nullptr; }

attribute_value(A) ::= attribute_value(B) TEXT(T). { A = chain(B, as(T, ADD_ATTRIBUTE_TEXT_VALUE)); }
attribute_value(A) ::= attribute_value(B) attribute_binding(C). { A = chain(B, C); }
attribute_value(A) ::= attribute_value(B) TEMPLATE_PLACEHOLDER(T). { A = chain(B, as(T, ADD_ATTRIBUTE_PLACEHOLDER_VALUE)); }
attribute_value(A) ::= . { A = nullptr; }

attribute_binding(A) ::= BINDING_START IDENTIFIER(R) BINDING_END. {
    A = binding(state, nullptr, as(R, SET_BINDING_ROLE));
}
attribute_binding(A) ::= BINDING_START TEMPLATE_PLACEHOLDER(R) BINDING_END. {
    A = binding(state, nullptr, as(R, SET_BINDING_ROLE_PLACEHOLDER));
}
attribute_binding(A) ::= BINDING_START LBRACKET COL_INDEX(C) RBRACKET BINDING_END. {
    A = binding(state, as(C, SET_BINDING_COL_INDEX), nullptr);
}
attribute_binding(A) ::= BINDING_START LBRACKET COL_NAME(C) RBRACKET BINDING_END. {
    A = binding(state, as(C, SET_BINDING_COL_NAME), nullptr);
}
attribute_binding(A) ::= BINDING_START LBRACKET TEMPLATE_PLACEHOLDER(C) RBRACKET BINDING_END. {
    A = binding(state, as(C, SET_BINDING_COL_INDEX_PLACEHOLDER), nullptr);
}
attribute_binding(A) ::= BINDING_START LBRACKET COL_INDEX(C) RBRACKET IDENTIFIER(R) BINDING_END. {
    A = binding(state, as(C, SET_BINDING_COL_INDEX), as(R, SET_BINDING_ROLE));
}
attribute_binding(A) ::= BINDING_START LBRACKET COL_NAME(C) RBRACKET IDENTIFIER(R) BINDING_END. {
    A = binding(state, as(C, SET_BINDING_COL_NAME), as(R, SET_BINDING_ROLE));
}
attribute_binding(A) ::= BINDING_START LBRACKET TEMPLATE_PLACEHOLDER(C) RBRACKET IDENTIFIER(R) BINDING_END. {
    A = binding(state, as(C, SET_BINDING_COL_INDEX_PLACEHOLDER), as(R, SET_BINDING_ROLE));
}
attribute_binding(A) ::= BINDING_START LBRACKET COL_INDEX(C) RBRACKET TEMPLATE_PLACEHOLDER(R) BINDING_END. {
    A = binding(state, as(C, SET_BINDING_COL_INDEX), as(R, SET_BINDING_ROLE_PLACEHOLDER));
}
attribute_binding(A) ::= BINDING_START LBRACKET COL_NAME(C) RBRACKET TEMPLATE_PLACEHOLDER(R) BINDING_END. {
    A = binding(state, as(C, SET_BINDING_COL_NAME), as(R, SET_BINDING_ROLE_PLACEHOLDER));
}
attribute_binding(A) ::= BINDING_START LBRACKET TEMPLATE_PLACEHOLDER(C) RBRACKET TEMPLATE_PLACEHOLDER(R) BINDING_END. {
    A = binding(state, as(C, SET_BINDING_COL_INDEX_PLACEHOLDER), as(R, SET_BINDING_ROLE_PLACEHOLDER));
}

ui_element(A) ::= IDENTIFIER(T) LPAREN ui_element_name(N) RPAREN attributes_list(L) LBRACE ui_element_list(C) RBRACE. {
    A = as(T, START_ELEMENT, END_ELEMENT);
    A->child = chain(chain(N, L), C);
}

ui_element_name(A) ::= IDENTIFIER(T). { A = as(T, SET_ELEMENT_NAME); }
ui_element_name(A) ::= TEMPLATE_PLACEHOLDER(T). { A = as(T, SET_ELEMENT_NAME_PLACEHOLDER); }
ui_element_name(A) ::= . { A = nullptr; }

ui_element_list(A) ::= ui_element_list(B) ui_element(C). { A = chain(B, C); }
ui_element_list(A) ::= ui_element_list(B) template_instance(C). { A = chain(B, C); }
ui_element_list(A) ::= ui_element_list(B) CONTENT(C). { A = chain(B, as(C, ADD_CONTENT_PLACEHOLDER)); }
ui_element_list(A) ::= ui_element_list(B) SEMICOLON. { A = B; }
ui_element_list(A) ::= . { A = nullptr; }

template_instance(A) ::= INSTANTIATION_IDENTIFIER(T) LPAREN ui_template_attrs_list(P) RPAREN attributes_list(L) LBRACE ui_element_list(C) RBRACE. {
    A = as(T, START_TEMPLATE_INSTANTIATION, END_TEMPLATE_INSTANTIATION);
    A->child = chain(chain(P, L), C);
}

ui_template_attrs_list(A) ::= TEXT(T). { A = as(T, ADD_TEMPLATE_PLACEHOLDER); }
ui_template_attrs_list(A) ::= ui_template_attrs_list(B) VERTICAL_LINE TEXT(T). { A = addArgument(state, B, T); }
ui_template_attrs_list(A) ::= ui_template_attrs_list(B) VERTICAL_LINE. { A = addArgument(state, B, nullptr); }
ui_template_attrs_list(A) ::= . { A = nullptr; }

templates_list(A) ::= template(B). { A = B; }
templates_list(A) ::= templates_list(B) template(C). { A = chain(B, C); }

template(A) ::= TEMPLATE IDENTIFIER(T) LPAREN RPAREN attributes_list(L) LBRACE ui_element_list(C) RBRACE. {
    A = as(T, START_TEMPLATE, END_TEMPLATE);
    A->child = chain(L, C);
}

root_elements_list(A) ::= ui_element(B). { A = B; }
root_elements_list(A) ::= template_instance(B). { A = B; }
root_elements_list(A) ::= root_elements_list(B) ui_element(C). { A = chain(B, C); }
root_elements_list(A) ::= root_elements_list(B) template_instance(C). { A = chain(B, C); }
root_elements_list(A) ::= root_elements_list(B) SEMICOLON. { A = B; }

%code {
static_assert(VUI_TOKEN_PARAMS == TOKEN_PARAMS && VUI_TOKEN_SEMICOLON == TOKEN_SEMICOLON
              && VUI_TOKEN_IDENTIFIER == TOKEN_IDENTIFIER && VUI_TOKEN_EQUALS == TOKEN_EQUALS
              && VUI_TOKEN_TEXT == TOKEN_TEXT && VUI_TOKEN_TEMPLATE_PLACEHOLDER == TOKEN_TEMPLATE_PLACEHOLDER
              && VUI_TOKEN_BINDING_START == TOKEN_BINDING_START && VUI_TOKEN_BINDING_END == TOKEN_BINDING_END
              && VUI_TOKEN_LBRACKET == TOKEN_LBRACKET && VUI_TOKEN_COL_INDEX == TOKEN_COL_INDEX
              && VUI_TOKEN_RBRACKET == TOKEN_RBRACKET && VUI_TOKEN_COL_NAME == TOKEN_COL_NAME
              && VUI_TOKEN_LPAREN == TOKEN_LPAREN && VUI_TOKEN_RPAREN == TOKEN_RPAREN
              && VUI_TOKEN_LBRACE == TOKEN_LBRACE && VUI_TOKEN_RBRACE == TOKEN_RBRACE
              && VUI_TOKEN_CONTENT == TOKEN_CONTENT
              && VUI_TOKEN_INSTANTIATION_IDENTIFIER == TOKEN_INSTANTIATION_IDENTIFIER
              && VUI_TOKEN_VERTICAL_LINE == TOKEN_VERTICAL_LINE && VUI_TOKEN_TEMPLATE == TOKEN_TEMPLATE,
              "the lexer's token codes are the grammar's terminal codes");
static_assert(YYNOCODE == 34, "34 grammar symbols, as the name table lists them");
static_assert(YYSTACKDEPTH == F2::ui::details::Parser::kStackSize, "the stack the driver expects");

namespace F2::ui::details {

void* ParseAlloc(F2::parsing::Allocator* allocator, ParserState* state)
{
    void* parser = allocator->allocateParserObject(sizeof(yyParser));
    zrVuiParseInit(parser, state);
    return parser;
}

void Parse(void* parser, int code, ParserToken* token)
{
    zrVuiParse(parser, code, token);
}

void ParseFinalize(void* parser)
{
    zrVuiParseFinalize(parser);
}

void ParseFree(void* parser, F2::parsing::Allocator* allocator)
{
    if (!parser)
        return;
    zrVuiParseFinalize(parser);
    allocator->freeParserObject(parser);
}

int ParseFallback(int code)
{
    return zrVuiParseFallback(code);
}

} // namespace F2::ui::details
}
