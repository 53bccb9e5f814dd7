// Grammar of the message-format language. Generated into the build tree by lemon.

%name zrFormatParse
%token_prefix FS_TOKEN_
%token_type {F2::l10n::details::ParserToken*}
%extra_context {F2::l10n::details::ParserState* state}
%start_symbol format_string
%stack_size 100

%include {
#include <cstring>
#include <string>
#include <utility>

#include "f2/l10n/details/Arguments.h"
#include "f2/l10n/details/Lexer.h"
#include "f2/l10n/details/MessagePart.h"
#include "f2/l10n/details/Parser.h"
#include "f2/parsing/Allocator.h"

// Keeps the generated types apart from those of other generated parsers in the program.
#define yyParser zrFormatYyParser
#define yyStackEntry zrFormatYyStackEntry
// The parser object is placed in the parser-object pool by ParseAlloc below.
#define zrFormatParse_ENGINEALWAYSONSTACK 1

using namespace F2::l10n::details;

namespace {

// Symbol names as error messages list them; codes as the declarations below fix them.
const char* const kSymbolNames[] = {
    "$", "TEXT", "LBRACE", "RBRACE", "COMMA", "ARG_TYPE", "PLURAL", "SELECT", "OFFSET", "NUMBER",
    "KEYWORD", "OTHER", "EQUALS", "ARG_NAME", "ARG_STYLE", "EXPLICIT_ARG_STYLE", "PERCENT_ARG_NUMBERED",
    "PERCENT_ARG_NAMED", "arg_name_or_number", "arg_style", "none_arg", "simple_arg", "select_arg",
    "sselector", "select_style", "explicit_value", "offset_value", "pselector", "plural_style",
    "plural_arg", "argument", "message", "format_string",
};

const char* symbolName(int code)
{
    constexpr int count = static_cast<int>(sizeof(kSymbolNames) / sizeof(kSymbolNames[0]));
    return code >= 0 && code < count ? kSymbolNames[code] : "?";
}

MessagePart* appendPart(MessagePart* message, MessagePart* part)
{
    if (!message)
        return part;
    message->appendMessagePart(part);
    return message;
}

} // namespace
}

%token TEXT LBRACE RBRACE COMMA ARG_TYPE PLURAL SELECT OFFSET NUMBER KEYWORD OTHER EQUALS ARG_NAME
       ARG_STYLE EXPLICIT_ARG_STYLE PERCENT_ARG_NUMBERED PERCENT_ARG_NAMED.

%token_destructor { freeParserToken(state, $$); }

%type arg_name_or_number {ArgName*}
%type arg_style {ArgStyle*}
%type none_arg {MessagePart*}
%type simple_arg {MessagePart*}
%type select_arg {MessagePart*}
%type sselector {Selector*}
%type select_style {CompoundList*}
%type explicit_value {int}
%type offset_value {int}
%type pselector {Selector*}
%type plural_style {PluralStyle*}
%type plural_arg {MessagePart*}
%type argument {MessagePart*}
%type message {MessagePart*}
%type format_string {MessagePart*}

%destructor arg_name_or_number { state->getAllocator()->freeParserObject($$); }
%destructor arg_style { state->getAllocator()->freeParserObject($$); }
%destructor sselector { state->getAllocator()->freeParserObject($$); }
%destructor select_style { state->getAllocator()->freeParserObject($$); }
%destructor pselector { state->getAllocator()->freeParserObject($$); }
%destructor plural_style { state->getAllocator()->freeParserObject($$); }

%syntax_error {
    (void)yymajor;
    (void)TOKEN;
    std::string stack;
    for (const yyStackEntry* entry = &yypParser->yystack[1]; entry <= yypParser->yytos; ++entry) {
        stack += symbolName(entry->major);
        stack += "; ";
    }
    if (stack.size() > 511)
        stack.resize(511);
    state->parsingFailed(std::move(stack));
}

%stack_overflow {
    state->stackOverflowed();
}

format_string ::= message(M). { state->setResult(M); }

message(A) ::= message(B) TEXT(T). {
    F2::parsing::Allocator* pool = state->getAllocator();
    MessagePart* part = pool->createMessageObject<TextMessagePart>(pool, T->text, T->text ? std::strlen(T->text) : 0);
    A = appendPart(B, part);
    freeParserToken(state, T);
}
message(A) ::= message(B) argument(C). { A = appendPart(B, C); }
message(A) ::= . { A = nullptr; }

argument(A) ::= none_arg(B). { A = B; }
argument(A) ::= simple_arg(B). { A = B; }
argument(A) ::= plural_arg(B). { A = B; }
argument(A) ::= select_arg(B). { A = B; }

none_arg(A) ::= LBRACE RBRACE. {
    A = state->getAllocator()->createMessageObject<NoneArg>(ArgName(state->getNextArgNum()));
}
none_arg(A) ::= LBRACE arg_name_or_number(N) RBRACE. {
    A = state->getAllocator()->createMessageObject<NoneArg>(*N);
    state->getAllocator()->freeParserObject(N);
}
none_arg(A) ::= PERCENT_ARG_NUMBERED(T). {
    const int position = T->value;
    A = state->getAllocator()->createMessageObject<NoneArg>(state->getAllocator(), position);
    freeParserToken(state, T);
}
none_arg(A) ::= PERCENT_ARG_NAMED(T). {
    const char* name = T->text;
    A = state->getAllocator()->createMessageObject<NoneArg>(state->getAllocator(), name);
    freeParserToken(state, T);
}

simple_arg(A) ::= LBRACE arg_name_or_number(N) COMMA ARG_TYPE(T) RBRACE. {
    A = state->getAllocator()->createMessageObject<SimpleArg>(*N, T->text);
    state->getAllocator()->freeParserObject(N);
    freeParserToken(state, T);
}
simple_arg(A) ::= LBRACE arg_name_or_number(N) COMMA ARG_TYPE(T) COMMA arg_style(S) RBRACE. {
    A = state->getAllocator()->createMessageObject<SimpleArg>(*N, T->text, *S);
    state->getAllocator()->freeParserObject(N);
    state->getAllocator()->freeParserObject(S);
    freeParserToken(state, T);
}

plural_arg(A) ::= LBRACE arg_name_or_number(N) COMMA PLURAL COMMA plural_style(S) RBRACE. {
    A = state->getAllocator()->createMessageObject<PluralArg>(std::move(*N), std::move(*S));
    state->getAllocator()->freeParserObject(N);
    state->getAllocator()->freeParserObject(S);
}

select_arg(A) ::= LBRACE arg_name_or_number(N) COMMA SELECT COMMA select_style(S) RBRACE. {
    A = state->getAllocator()->createMessageObject<SelectArg>(std::move(*N), std::move(*S));
    state->getAllocator()->freeParserObject(N);
    state->getAllocator()->freeParserObject(S);
}

plural_style(A) ::= offset_value(O) pselector(S) LBRACE message(M) RBRACE. {
    A = state->getAllocator()->createParserObject<PluralStyle>(state->getAllocator());
    A->offset = O;
    A->list.addValue(std::move(*S), M);
    state->getAllocator()->freeParserObject(S);
}
plural_style(A) ::= pselector(S) LBRACE message(M) RBRACE. {
    A = state->getAllocator()->createParserObject<PluralStyle>(state->getAllocator());
    A->list.addValue(std::move(*S), M);
    state->getAllocator()->freeParserObject(S);
}
plural_style(A) ::= plural_style(B) pselector(S) LBRACE message(M) RBRACE. {
    A = B;
    A->list.addValue(std::move(*S), M);
    state->getAllocator()->freeParserObject(S);
}

offset_value(A) ::= OFFSET NUMBER(N). {
    A = N->value;
    freeParserToken(state, N);
}

pselector(A) ::= explicit_value(V). {
    A = state->getAllocator()->createParserObject<Selector>(ArgName(V));
}
pselector(A) ::= KEYWORD(K). {
    A = state->getAllocator()->createParserObject<Selector>(ArgName(state->getAllocator(), K->text));
    freeParserToken(state, K);
}
pselector(A) ::= OTHER. {
    A = state->getAllocator()->createParserObject<Selector>(true);
}

explicit_value(A) ::= EQUALS NUMBER(N). {
    A = N->value;
    freeParserToken(state, N);
}

select_style(A) ::= sselector(S) LBRACE message(M) RBRACE. {
    A = state->getAllocator()->createParserObject<CompoundList>(state->getAllocator());
    A->addValue(std::move(*S), M);
    state->getAllocator()->freeParserObject(S);
}
select_style(A) ::= select_style(B) sselector(S) LBRACE message(M) RBRACE. {
    A = B;
    A->addValue(std::move(*S), M);
    state->getAllocator()->freeParserObject(S);
}

sselector(A) ::= arg_name_or_number(N). {
    A = state->getAllocator()->createParserObject<Selector>(*N);
    state->getAllocator()->freeParserObject(N);
}
sselector(A) ::= OTHER. {
    A = state->getAllocator()->createParserObject<Selector>(true);
}

arg_name_or_number(A) ::= ARG_NAME(T). {
    A = state->getAllocator()->createParserObject<ArgName>(state->getAllocator(), T->text);
    freeParserToken(state, T);
}
arg_name_or_number(A) ::= NUMBER(T). {
    const int number = T->value;
    A = state->getAllocator()->createParserObject<ArgName>(number);
    state->updateMaxArgNum(number);
    freeParserToken(state, T);
}

arg_style(A) ::= ARG_STYLE(T). {
    A = state->getAllocator()->createParserObject<ArgStyle>(T->text);
    freeParserToken(state, T);
}
arg_style(A) ::= EXPLICIT_ARG_STYLE(T). {
    A = state->getAllocator()->createParserObject<ArgStyle>(state->getAllocator(), T->text);
    freeParserToken(state, T);
}

%code {
static_assert(FS_TOKEN_TEXT == TOKEN_TEXT && FS_TOKEN_LBRACE == TOKEN_LBRACE && FS_TOKEN_RBRACE == TOKEN_RBRACE
              && FS_TOKEN_COMMA == TOKEN_COMMA && FS_TOKEN_ARG_TYPE == TOKEN_ARG_TYPE
              && FS_TOKEN_PLURAL == TOKEN_PLURAL && FS_TOKEN_SELECT == TOKEN_SELECT
              && FS_TOKEN_OFFSET == TOKEN_OFFSET && FS_TOKEN_NUMBER == TOKEN_NUMBER
              && FS_TOKEN_KEYWORD == TOKEN_KEYWORD && FS_TOKEN_OTHER == TOKEN_OTHER
              && FS_TOKEN_EQUALS == TOKEN_EQUALS && FS_TOKEN_ARG_NAME == TOKEN_ARG_NAME
              && FS_TOKEN_ARG_STYLE == TOKEN_ARG_STYLE && FS_TOKEN_EXPLICIT_ARG_STYLE == TOKEN_EXPLICIT_ARG_STYLE
              && FS_TOKEN_PERCENT_ARG_NUMBERED == TOKEN_PERCENT_ARG_NUMBERED
              && FS_TOKEN_PERCENT_ARG_NAMED == TOKEN_PERCENT_ARG_NAMED,
              "the lexer's token kinds are the grammar's terminal codes");
static_assert(YYNOCODE == 33, "33 grammar symbols, as the name table lists them");

namespace F2::l10n::details {

void* ParseAlloc(F2::parsing::Allocator* allocator, ParserState* state)
{
    void* parser = allocator->allocateParserObject(sizeof(yyParser));
    zrFormatParseInit(parser, state);
    return parser;
}

void Parse(void* parser, int kind, ParserToken* token)
{
    zrFormatParse(parser, kind, token);
}

void ParseFree(void* parser, F2::parsing::Allocator* allocator)
{
    if (!parser)
        return;
    zrFormatParseFinalize(parser);
    allocator->freeParserObject(parser);
}

} // namespace F2::l10n::details
}
