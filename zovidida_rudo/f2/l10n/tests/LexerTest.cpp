#include "f2/l10n/details/Lexer.h"

#include <string>

#include <gtest/gtest.h>

#include "f2/parsing/Allocator.h"

namespace F2::l10n::details {
namespace {

const char* kindName(int kind)
{
    static const char* const names[] = {"END", "TEXT", "LBRACE", "RBRACE", "COMMA", "ARG_TYPE", "PLURAL",
                                        "SELECT", "OFFSET", "NUMBER", "KEYWORD", "OTHER", "EQUALS", "ARG_NAME",
                                        "ARG_STYLE", "EXPLICIT", "PNUM", "PNAME"};
    return kind >= 0 && kind <= 17 ? names[kind] : "?";
}

bool carriesText(int kind)
{
    return kind == TOKEN_TEXT || kind == TOKEN_ARG_TYPE || kind == TOKEN_KEYWORD || kind == TOKEN_OTHER
        || kind == TOKEN_ARG_NAME || kind == TOKEN_ARG_STYLE || kind == TOKEN_EXPLICIT_ARG_STYLE
        || kind == TOKEN_PERCENT_ARG_NAMED;
}

// Tokens as "KIND", "KIND:text" or "KIND=value", separated by spaces; a lexing error ends
// the list with "ERROR:message".
std::string lex(const std::string& input)
{
    parsing::Allocator allocator;
    std::string out;
    {
        Lexer lexer(&allocator, input.data(), input.size());
        for (;;) {
            const int kind = lexer.runStep();
            if (kind == TOKEN_END)
                break;
            if (kind == TOKEN_NONE)
                continue;
            if (!out.empty())
                out += ' ';
            const LexerState& state = lexer.getLexerState();
            if (kind == TOKEN_LEXING_ERROR) {
                out += "ERROR:" + state.text();
                lexer.setFinished();
                break;
            }
            out += kindName(kind);
            if (carriesText(kind))
                out += ":" + state.text();
            else if (kind == TOKEN_NUMBER || kind == TOKEN_PERCENT_ARG_NUMBERED)
                out += "=" + std::to_string(state.value);
        }
    }
    allocator.parsingFinished();
    return out;
}

const std::string U = "ERROR:Lexing error: unknown specifier for the second argument";
const std::string O = "ERROR:Lexing error: offset should be passed as a third argument";
const std::string E = "ERROR:Lexing error: explicit value should be passed as a third argument";

TEST(LexerTest, TokenTable)
{
    struct Case {
        std::string input;
        std::string tokens;
    };
    const Case cases[] = {
        {"Hello {0}!", "TEXT:Hello  LBRACE NUMBER=0 RBRACE TEXT:!"},
        {"{x}", "LBRACE RBRACE"},
        {"{ab}", "LBRACE ARG_NAME:ab RBRACE"},
        {"{_ab}", "LBRACE ARG_NAME:ab RBRACE"},
        {"{\xd0\xb8\xd0\xbc\xd1\x8f}", "LBRACE RBRACE"},
        {"100%", "TEXT:100 TEXT:%"},
        {"50%off", "TEXT:50 PNAME:off"},
        {"%first-name", "PNAME:first-name"},
        {"a``b", "TEXT:a`b"},
        {"`{0}`", "TEXT:{0}"},
        {"a`b`c", "TEXT:a TEXT:b TEXT:c"},
        {"{0,number,0.00}", "LBRACE NUMBER=0 COMMA ARG_TYPE:number COMMA EXPLICIT:0.00 RBRACE"},
        {"{0,number,##}", "LBRACE NUMBER=0 COMMA ARG_TYPE:number COMMA EXPLICIT:# EXPLICIT:# RBRACE"},
        {"{2,number,`02`}", "LBRACE NUMBER=2 COMMA ARG_TYPE:number COMMA EXPLICIT:02 RBRACE"},
        {"{2,number,02}", "LBRACE NUMBER=2 COMMA ARG_TYPE:number COMMA NUMBER=0 NUMBER=2 RBRACE"},
        {"%-1", "PNUM=-1"},
        {"%01", "PNUM=0 TEXT:1"},
        {"{-0 +5 007}", "LBRACE NUMBER=0 NUMBER=5 NUMBER=0 NUMBER=0 NUMBER=7 RBRACE"},
        {"{99999999999}", "LBRACE NUMBER=2147483647 RBRACE"},
        {"{0,date,short}", "LBRACE NUMBER=0 COMMA ARG_TYPE:date COMMA ARG_STYLE:short RBRACE"},
        {"{0,Date}", "LBRACE NUMBER=0 COMMA " + U},
        {"{0,numbers}", "LBRACE NUMBER=0 COMMA " + U},
        {"{0, numbr}", "LBRACE NUMBER=0 COMMA " + U},
        {"{0,integer}", "LBRACE NUMBER=0 COMMA " + U},
        {"{0,plural,offset:1 one{#} other{x}}",
         "LBRACE NUMBER=0 COMMA PLURAL COMMA OFFSET NUMBER=1 KEYWORD:one LBRACE TEXT:# RBRACE OTHER:other "
         "LBRACE TEXT:x RBRACE RBRACE"},
        {"{0,plural,=2{{#}}}", "LBRACE NUMBER=0 COMMA PLURAL COMMA EQUALS NUMBER=2 LBRACE LBRACE ARG_NAME:# RBRACE "
                               "RBRACE RBRACE"},
        {"{0,select,one{a} select{b} offset{c}}",
         "LBRACE NUMBER=0 COMMA SELECT COMMA ARG_NAME:one LBRACE TEXT:a RBRACE ARG_NAME:select LBRACE TEXT:b "
         "RBRACE ARG_NAME:offset LBRACE TEXT:c RBRACE RBRACE"},
        {"{0,select,offset:1 other{x}}", "LBRACE NUMBER=0 COMMA SELECT COMMA OFFSET NUMBER=1 OTHER:other LBRACE "
                                         "TEXT:x RBRACE RBRACE"},
        {"{0,number,offset:1}", "LBRACE NUMBER=0 COMMA ARG_TYPE:number COMMA " + O},
        {"{offset:1}", "LBRACE " + O},
        {"{0,number,=1}", "LBRACE NUMBER=0 COMMA ARG_TYPE:number COMMA " + E},
        {"{=1}", "LBRACE " + E},
        {"{0,number,short,long}", "LBRACE NUMBER=0 COMMA ARG_TYPE:number COMMA ARG_STYLE:short COMMA " + U},
        {"}", "ERROR:Lexing error: stack underflow"},
        {"{0", "LBRACE NUMBER=0"},
        {"`{0", "TEXT:{0"},
        {"`", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lex(c.input), c.tokens) << "input: " << c.input;
}

TEST(LexerTest, ThirtyTwoOpenBracesOverflow)
{
    std::string nested;
    for (int i = 0; i < 15; ++i)
        nested += "{0,select,a{";
    nested += "{0";
    EXPECT_EQ(lex(nested).find("ERROR"), std::string::npos) << "31 open braces are fine";
    nested += ",select,a{";
    const std::string tokens = lex(nested);
    EXPECT_EQ(tokens.substr(tokens.size() - 34), "ERROR:Lexing error: stack overflow");
}

TEST(LexerTest, LinesCountOnlyInsideArgumentsAndColumnsCountBytes)
{
    parsing::Allocator allocator;
    const std::string input = "a\nb{0,\n number}";
    Lexer lexer(&allocator, input.data(), input.size());
    EXPECT_EQ(lexer.runStep(), TOKEN_TEXT);
    EXPECT_EQ(lexer.getLexerState().line, 1);
    EXPECT_EQ(lexer.getLexerState().column, 4);
    lexer.runStep(); // {
    lexer.runStep(); // 0
    lexer.runStep(); // ,
    EXPECT_EQ(lexer.runStep(), TOKEN_NONE);
    EXPECT_EQ(lexer.getLexerState().line, 2);
    EXPECT_EQ(lexer.getLexerState().column, 1);
    EXPECT_EQ(lexer.runStep(), TOKEN_NONE); // the blank
    EXPECT_EQ(lexer.runStep(), TOKEN_ARG_TYPE);
    EXPECT_EQ(lexer.getLexerState().column, 8);
    EXPECT_EQ(lexer.runStep(), TOKEN_RBRACE);
    EXPECT_EQ(lexer.runStep(), TOKEN_END);
    EXPECT_TRUE(lexer.isFinished());
    EXPECT_EQ(lexer.getLexerState().tokenKind, TOKEN_END);
    EXPECT_EQ(lexer.getLexerState().text(), "");
    EXPECT_EQ(lexer.runStep(), TOKEN_END);
    allocator.parsingFinished();
}

TEST(LexerTest, EmptyOrNullInputIsFinishedAtOnce)
{
    parsing::Allocator allocator;
    Lexer empty(&allocator, "", 0);
    Lexer null(&allocator, nullptr, 5);
    EXPECT_TRUE(empty.isFinished());
    EXPECT_TRUE(null.isFinished());
    EXPECT_EQ(empty.runStep(), TOKEN_END);
    EXPECT_EQ(allocator.parserPool(), nullptr);
}

TEST(LexerTest, StrayCharactersAreNeverEchoed)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(lex("{a.b:c!d}"), "LBRACE RBRACE");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(LexerTest, ScannerMemoryComesFromTheParserPool)
{
    parsing::Allocator allocator;
    {
        const std::string input = "{0,select,a{b}}";
        Lexer lexer(&allocator, input.data(), input.size());
        ASSERT_NE(allocator.parserPool(), nullptr);
        while (lexer.runStep() != TOKEN_END) {
        }
    }
    allocator.parsingFinished();
    EXPECT_EQ(allocator.parserPool(), nullptr);
}

TEST(LexerStateTest, EscapedTextDropsBackticksAndBraceStackHasThirtyOneEntries)
{
    parsing::Allocator allocator;
    LexerState state(&allocator);
    state.setEscapedText("a``b`", 5);
    EXPECT_EQ(state.text(), "a`b");
    EXPECT_FALSE(state.popState());
    for (int i = 0; i < 31; ++i)
        ASSERT_TRUE(state.pushState(0, true));
    EXPECT_FALSE(state.pushState(0, true));
    EXPECT_EQ(state.openBraces(), 31);
}

} // namespace
} // namespace F2::l10n::details
