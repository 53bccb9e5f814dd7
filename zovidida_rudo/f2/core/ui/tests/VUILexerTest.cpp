#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "f2/core/ui/details/Lexer.h"
#include "f2/parsing/Allocator.h"

namespace F2::ui::details {
namespace {

struct Lexed {
    int code;
    std::string text;
    bool quoted = false;
    bool operator==(const Lexed& other) const
    {
        return code == other.code && text == other.text && quoted == other.quoted;
    }
};

std::ostream& operator<<(std::ostream& out, const Lexed& token)
{
    return out << getTokenText(token.code) << "(" << token.code << ") '" << token.text << "'"
               << (token.quoted ? " quoted" : "");
}

struct LexResult {
    std::vector<Lexed> tokens;
    int line = 0;
    int column = 0;
};

// Every token up to the end or the first error, with the position after the last one.
LexResult lexAll(const std::string& text)
{
    parsing::Allocator allocator;
    LexResult result;
    {
        Lexer lexer(&allocator, text.data(), text.size());
        for (;;) {
            const int code = lexer.runStep();
            if (code == TOKEN_SKIP)
                continue;
            const FlexState& state = lexer.getLexerState();
            result.line = state.line;
            result.column = state.column;
            if (code == TOKEN_EOF)
                break;
            result.tokens.push_back({code, state.text ? state.text : "", state.topState() == FlexState::Quoted});
            if (code == TOKEN_ERROR)
                break;
        }
        EXPECT_TRUE(lexer.isFinished());
    }
    allocator.parsingFinished();
    return result;
}

constexpr int ID = TOKEN_IDENTIFIER;
constexpr int EQ = TOKEN_EQUALS;
constexpr int TX = TOKEN_TEXT;
constexpr int SC = TOKEN_SEMICOLON;
constexpr int ERR = TOKEN_ERROR;

TEST(VUILexerTest, TokenTable)
{
    const struct {
        const char* name;
        std::string text;
        std::vector<Lexed> tokens;
    } cases[] = {
        {"empty", "", {}},
        {"value ended by a brace keeps its blank", "a=b {", {{ID, "a"}, {EQ, ""}, {TX, "b "}, {TOKEN_LBRACE, ""}}},
        {"blank before the parenthesis of an instance is text",
         "~t (x)",
         {{TOKEN_INSTANTIATION_IDENTIFIER, "t"}, {TX, " "}, {TOKEN_LPAREN, ""}, {TX, "x"}, {TOKEN_RPAREN, ""}}},
        {"no blank: arguments",
         "~onlytextbutton(||true)",
         {{TOKEN_INSTANTIATION_IDENTIFIER, "onlytextbutton"},
          {TOKEN_LPAREN, ""},
          {TOKEN_VERTICAL_LINE, ""},
          {TOKEN_VERTICAL_LINE, ""},
          {TX, "true"},
          {TOKEN_RPAREN, ""}}},
        {"quote right after the equals sign opens a string", "text=\"-\";", {{ID, "text"}, {EQ, ""}, {TX, "-", true}, {SC, ""}}},
        {"quoted strings keep semicolons, braces and blanks",
         "a=\" x; {y} \";",
         {{ID, "a"}, {EQ, ""}, {TX, " x; {y} ", true}, {SC, ""}}},
        {"blank before the quote makes the quotes text",
         "a= \"x\";",
         {{ID, "a"}, {EQ, ""}, {TX, " "}, {TX, "\""}, {TX, "x"}, {TX, "\""}, {SC, ""}}},
        {"unterminated quote is one quoted text, no error", "a=\"abc; d", {{ID, "a"}, {EQ, ""}, {TX, "abc; d", true}}},
        {"quoted argument keeps its blanks",
         "~t(\" a b \")",
         {{TOKEN_INSTANTIATION_IDENTIFIER, "t"}, {TOKEN_LPAREN, ""}, {TX, " a b ", true}, {TOKEN_RPAREN, ""}}},
        {"backslash before a semicolon", "a=x\\;y;", {{ID, "a"}, {EQ, ""}, {TX, "x"}, {TX, ";"}, {TX, "y"}, {SC, ""}}},
        {"tab and line feed escapes", "a=\\t\\n;", {{ID, "a"}, {EQ, ""}, {TX, "\t"}, {TX, "\n"}, {SC, ""}}},
        {"backslash at the end is an error", "a=x\\", {{ID, "a"}, {EQ, ""}, {TX, "x"}, {ERR, "\\"}}},
        {"binding with a placeholder column",
         "isVisible=${[%0]visible};",
         {{ID, "isVisible"},
          {EQ, ""},
          {TOKEN_BINDING_START, ""},
          {TOKEN_LBRACKET, ""},
          {TOKEN_TEMPLATE_PLACEHOLDER, "%0"},
          {TOKEN_RBRACKET, ""},
          {ID, "visible"},
          {TOKEN_BINDING_END, ""},
          {SC, ""}}},
        {"column name keeps its quotes",
         "a=${['price']};",
         {{ID, "a"},
          {EQ, ""},
          {TOKEN_BINDING_START, ""},
          {TOKEN_LBRACKET, ""},
          {TOKEN_COL_NAME, "'price'"},
          {TOKEN_RBRACKET, ""},
          {TOKEN_BINDING_END, ""},
          {SC, ""}}},
        {"empty column name fails on the first quote",
         "a=${['']}",
         {{ID, "a"}, {EQ, ""}, {TOKEN_BINDING_START, ""}, {TOKEN_LBRACKET, ""}, {ERR, "'"}}},
        {"01 is two column indexes",
         "a=${[01]}",
         {{ID, "a"}, {EQ, ""}, {TOKEN_BINDING_START, ""}, {TOKEN_LBRACKET, ""}, {TOKEN_COL_INDEX, "0"}, {TOKEN_COL_INDEX, "1"},
          {TOKEN_RBRACKET, ""}, {TOKEN_BINDING_END, ""}}},
        {"a quote after a binding is text",
         "a=${x}\"q\";",
         {{ID, "a"}, {EQ, ""}, {TOKEN_BINDING_START, ""}, {ID, "x"}, {TOKEN_BINDING_END, ""}, {TX, "\""}, {TX, "q"}, {TX, "\""}, {SC, ""}}},
        {"web address: slashes are text",
         "src=http://x/y;",
         {{ID, "src"}, {EQ, ""}, {TX, "http:"}, {TX, "/"}, {TX, "/"}, {TX, "x"}, {TX, "/"}, {TX, "y"}, {SC, ""}}},
        {"percent sign in markup is an error", "%x", {{ERR, "%"}}},
        {"percent sign in a value is text", "a=5%;", {{ID, "a"}, {EQ, ""}, {TX, "5"}, {TX, "%"}, {SC, ""}}},
        {"placeholders, params and content",
         "%params %content %12 %0",
         {{TOKEN_PARAMS, ""}, {TOKEN_CONTENT, ""}, {TOKEN_TEMPLATE_PLACEHOLDER, "%12"}, {TOKEN_TEMPLATE_PLACEHOLDER, "%0"}}},
        {"line comment ends before its line feed", "// a = b\nc", {{ID, "c"}}},
        {"a comment opener in mid-line does not nest: the second closer is markup",
         "/* a /* b */ c */",
         {{ID, "c"}, {ERR, "*"}}},
        {"an opener at the start of a line nests", "/*\n/* x */\n*/ d", {{ID, "d"}}},
        {"comment inside a value", "a=x/* y */z;", {{ID, "a"}, {EQ, ""}, {TX, "x"}, {TX, "z"}, {SC, ""}}},
        {"bytes 128-255 are text in a value",
         "t=\xC3\xA9\xFF;",
         {{ID, "t"}, {EQ, ""}, {TX, "\xC3\xA9\xFF"}, {SC, ""}}},
        {"a byte above 127 in markup is an error", "a\xC3", {{ID, "a"}, {ERR, "\xC3"}}},
        {"template definition",
         "#template x() {}",
         {{TOKEN_TEMPLATE, ""}, {ID, "x"}, {TOKEN_LPAREN, ""}, {TOKEN_RPAREN, ""}, {TOKEN_LBRACE, ""}, {TOKEN_RBRACE, ""}}},
        {"semicolon in arguments is an error", "~t(a;", {{TOKEN_INSTANTIATION_IDENTIFIER, "t"}, {TOKEN_LPAREN, ""}, {TX, "a"}, {ERR, ";"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lexAll(c.text).tokens, c.tokens) << c.name;
}

TEST(VUILexerTest, PositionsCountBytesAndCarriageReturnsDoNotMove)
{
    const struct {
        std::string text;
        int line;
        int column;
    } cases[] = {
        {"t=\xC3\xA9\xFF;@", 1, 8},  // two bytes, three bytes of text: counted in bytes
        {"ab\r\r@", 1, 4},           // carriage returns take no column
        {"a=b;\r\n  @", 2, 4},       // a line feed starts column 1 of the next line
        {"\t@", 1, 3},               // a tab is one column
        {"a=x\ny\n;\n@", 4, 2},      // a value goes on across lines
    };
    for (const auto& c : cases) {
        const LexResult result = lexAll(c.text);
        ASSERT_FALSE(result.tokens.empty()) << c.text;
        EXPECT_EQ(result.tokens.back().code, ERR) << c.text;
        EXPECT_EQ(result.line, c.line) << c.text;
        EXPECT_EQ(result.column, c.column) << c.text;
    }
}

TEST(VUILexerTest, ContextStackBoundsAndCounts)
{
    parsing::Allocator allocator;
    FlexState state(&allocator);
    EXPECT_FALSE(state.popState());
    for (int i = 0; i < FlexState::kStackSize - 1; ++i)
        ASSERT_TRUE(state.pushState(FlexState::Value)) << i;
    EXPECT_FALSE(state.pushState(FlexState::Value));
    state.consumeToken(TOKEN_TEXT, "x");
    state.consumeToken(TOKEN_SKIP, nullptr);
    state.consumeToken(TOKEN_ERROR, "y");
    EXPECT_EQ(state.top->count, 1);
    while (state.popState()) {
    }
    EXPECT_EQ(state.topState(), FlexState::Base);
}

TEST(VUILexerTest, NullOrEmptyTextIsFinishedAtOnce)
{
    parsing::Allocator allocator;
    Lexer none(&allocator, nullptr, 5);
    EXPECT_TRUE(none.isFinished());
    EXPECT_EQ(none.runStep(), TOKEN_EOF);
    Lexer empty(&allocator, "abc", 0);
    EXPECT_TRUE(empty.isFinished());
}

} // namespace
} // namespace F2::ui::details
