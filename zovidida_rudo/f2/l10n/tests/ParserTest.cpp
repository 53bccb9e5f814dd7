#include "f2/l10n/details/Parser.h"

#include <string>

#include <gtest/gtest.h>

#include "f2/l10n/details/Arguments.h"
#include "f2/l10n/details/MessagePart.h"
#include "f2/parsing/Allocator.h"

namespace F2::l10n::details {
namespace {

std::string nameOf(const ArgName& name)
{
    return name.name ? std::string(name.name) : std::to_string(name.index);
}

std::string dump(const MessagePart* part);

std::string dumpList(const CompoundList& list)
{
    std::string out;
    for (const CompoundList::Entry* e = list.firstEntry(); e; e = e->next)
        out += (e->key.name ? "" : "=") + nameOf(e->key) + "[" + dump(e->message) + "]";
    if (list.getDefaultValue())
        out += "other[" + dump(list.getDefaultValue()) + "]";
    return out;
}

// A compact picture of a message tree: "text", N(arg), S(arg,type,kind), Sel(...), P(...).
std::string dump(const MessagePart* part)
{
    std::string out;
    for (; part; part = part->getNext()) {
        if (!out.empty())
            out += ' ';
        if (const auto* text = dynamic_cast<const TextMessagePart*>(part)) {
            out += '"' + std::string(text->getText() ? text->getText() : "", text->getLength()) + '"';
        } else if (const auto* none = dynamic_cast<const NoneArg*>(part)) {
            out += "N(" + nameOf(none->getName());
            if (none->getPlaceholder())
                out += std::string("|") + none->getPlaceholder();
            out += ")";
        } else if (const auto* simple = dynamic_cast<const SimpleArg*>(part)) {
            out += "S(" + nameOf(simple->getName()) + "," + std::to_string(simple->getArgType()) + ","
                + std::to_string(simple->getStyle().kind);
            if (simple->getStyle().pattern)
                out += std::string(",") + simple->getStyle().pattern;
            out += ")";
        } else if (const auto* select = dynamic_cast<const SelectArg*>(part)) {
            out += "Sel(" + nameOf(select->getName()) + ";" + dumpList(select->getList()) + ")";
        } else if (const auto* plural = dynamic_cast<const PluralArg*>(part)) {
            out += "P(" + nameOf(plural->getName()) + "," + std::to_string(plural->getOffset()) + ";"
                + dumpList(plural->getList()) + ")";
        }
    }
    return out;
}

struct Parsed {
    bool failed;
    std::string result; // the tree, or the error message
};

Parsed parse(const std::string& input)
{
    static parsing::Allocator allocator; // one allocator serves many parses
    Parser parser(&allocator, input.data(), input.size());
    EXPECT_EQ(allocator.parserPool(), nullptr) << "the parse released its parser objects";
    if (parser.isFailed())
        return {true, parser.getErrorMessage()};
    return {false, dump(parser.getMessage())};
}

TEST(ParserTest, TreeTable)
{
    struct Case {
        std::string input;
        std::string tree;
    };
    const Case cases[] = {
        {"Hello {0}!", "\"Hello \" N(0) \"!\""},
        {"{0} {0,plural,one {hour} other {hours}}", "N(0) \" \" P(0,0;one[\"hour\"]other[\"hours\"])"},
        {"{0,date,short} {0,time,numeric_short}", "S(0,2,2) \" \" S(0,3,4)"},
        {"{2,number,`02`}", "S(2,0,6,02)"},
        {"{0,money}", "S(0,1,0)"},
        {"{amount,duration,long}", "S(amount,4,3)"},
        {"{0,plural,offset:1 =0{none} one{one} other{many}}",
         "P(0,1;=0[\"none\"]one[\"one\"]other[\"many\"])"},
        {"{0,select,1{a} other{b}}", "Sel(0;=1[\"a\"]other[\"b\"])"},
        {"{0,select,one{a} other{b}}", "Sel(0;one[\"a\"]other[\"b\"])"},
        {"{0,select,select{a} other{b}}", "Sel(0;select[\"a\"]other[\"b\"])"},
        {"{0,select,ab{} other{x} other{y}}", "Sel(0;ab[]other[\"y\"])"},
        {"{num,plural,one{{#} item} other{{#} items}}", "P(num,0;one[N(#) \" item\"]other[N(#) \" items\"])"},
        {"%name and %2", "N(name|%name) \" and \" N(2|%2)"},
        {"`", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.input);
        EXPECT_FALSE(parsed.failed) << c.input << ": " << parsed.result;
        EXPECT_EQ(parsed.result, c.tree) << "input: " << c.input;
    }
}

TEST(ParserTest, ErrorTable)
{
    struct Case {
        std::string input;
        std::string error;
    };
    const Case cases[] = {
        {"{0,plural,1{a} other{b}}",
         "Unexpected token '' at (1,12). Stack: message; LBRACE; arg_name_or_number; COMMA; PLURAL; COMMA; "},
        {"{0,select,=1{a} other{b}}",
         "Unexpected token '' at (1,12). Stack: message; LBRACE; arg_name_or_number; COMMA; SELECT; COMMA; "},
        {"}", "Unexpected token 'Lexing error: stack underflow' at (1,2). Stack: Lexing error: stack underflow"},
        {"{0, numbr}", "Unexpected token 'Lexing error: unknown specifier for the second argument' at (1,10). "
                       "Stack: message; LBRACE; arg_name_or_number; COMMA; "},
        {"{0", "Unexpected token '' at (1,3). Stack: message; LBRACE; arg_name_or_number; "},
        {"{0,plural,other{x} offset:1}",
         "Unexpected token 'x' at (1,27). Stack: message; LBRACE; arg_name_or_number; COMMA; PLURAL; COMMA; "
         "plural_style; "},
        {"{0,number,##}",
         "Unexpected token '#' at (1,13). Stack: message; LBRACE; arg_name_or_number; COMMA; ARG_TYPE; COMMA; "
         "arg_style; "},
        {"{0,select,short{a} other{b}}",
         "Unexpected token 'short' at (1,16). Stack: message; LBRACE; arg_name_or_number; COMMA; SELECT; COMMA; "},
        {"{0,select,offset:1 other{x}}",
         "Unexpected token '' at (1,18). Stack: message; LBRACE; arg_name_or_number; COMMA; SELECT; COMMA; "},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.input);
        EXPECT_TRUE(parsed.failed) << c.input;
        EXPECT_EQ(parsed.result, c.error) << "input: " << c.input;
    }
}

TEST(ParserTest, AutomaticNumbering)
{
    struct Case {
        std::string input;
        std::string tree;
    };
    const Case cases[] = {
        {"{} {}", "N(0) \" \" N(1)"},
        {"{3} {}", "N(3) \" \" N(4)"},
        {"{1} {} {0} {}", "N(1) \" \" N(2) \" \" N(0) \" \" N(3)"},
        {"{0,select,5{a} other{b}} {}", "Sel(0;=5[\"a\"]other[\"b\"]) \" \" N(6)"},
        {"%3 {}", "N(3|%3) \" \" N(0)"},
        {"{0,plural,=7{a} other{b}} {}", "P(0,0;=7[\"a\"]other[\"b\"]) \" \" N(1)"},
        {"{x} {x}", "N(0) \" \" N(1)"},
        {"{2147483647} {}", "N(2147483647) \" \" N(2147483647)"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.input);
        EXPECT_FALSE(parsed.failed) << c.input;
        EXPECT_EQ(parsed.result, c.tree) << "input: " << c.input;
    }
}

std::string nestedSelects(int levels)
{
    std::string message;
    for (int i = 0; i < levels; ++i)
        message += "{0,select,ab{";
    message += "x";
    for (int i = 0; i < levels; ++i)
        message += "} other{y}}";
    return message;
}

TEST(ParserTest, TwelveNestedSelectsFitAndThirteenFailCleanly)
{
    const Parsed twelve = parse(nestedSelects(12));
    EXPECT_FALSE(twelve.failed) << twelve.result;

    for (int levels : {13, 14, 15}) {
        const Parsed deeper = parse(nestedSelects(levels));
        EXPECT_TRUE(deeper.failed) << levels;
        EXPECT_NE(deeper.result.find("Stack: Parser stack overflow"), std::string::npos) << deeper.result;
    }
}

TEST(ParserTest, AllocatorServesParsesOneAfterAnother)
{
    parsing::Allocator allocator;
    Parser first(&allocator, "a{0}", 4);
    Parser failed(&allocator, "{0", 2);
    Parser second(&allocator, "b{1}", 4);
    EXPECT_EQ(dump(first.getMessage()), "\"a\" N(0)");
    EXPECT_TRUE(failed.isFailed());
    EXPECT_EQ(failed.getMessage(), nullptr);
    EXPECT_EQ(dump(second.getMessage()), "\"b\" N(1)");
}

TEST(MessagePartTest, ChainsWriteInOrder)
{
    parsing::Allocator allocator;
    auto* ab = allocator.createMessageObject<TextMessagePart>(&allocator, "ab", 2);
    ab->appendMessagePart(allocator.createMessageObject<TextMessagePart>(&allocator, "cd", 2));
    ab->appendMessagePart(allocator.createMessageObject<TextMessagePart>(&allocator, "ef", 2));
    ab->appendMessagePart(allocator.createMessageObject<TextMessagePart>(&allocator, nullptr, 3));
    ab->appendMessagePart(allocator.createMessageObject<TextMessagePart>(&allocator, "gh", 0));
    OutputBuffer buffer;
    ab->write(buffer, FormatStringContext());
    EXPECT_EQ(fmt::to_string(buffer), "abcdef");
    EXPECT_EQ(dump(ab), "\"ab\" \"cd\" \"ef\" \"\" \"\"");
    EXPECT_EQ(ab->getType(), MessagePart::TextPart);
}

} // namespace
} // namespace F2::l10n::details
