#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "f2/core/ui/details/Parser.h"
#include "f2/parsing/Allocator.h"

namespace F2::ui::details {
namespace {

std::vector<std::string> dump(const VUICommandsList& list)
{
    std::vector<std::string> out;
    for (const VUICommand& command : list)
        out.push_back(command.text ? std::string(getCommandName(command.kind)) + " " + command.text
                                   : std::string(getCommandName(command.kind)));
    return out;
}

struct Parsed {
    bool failed;
    std::string error;
    ParsingResultType type;
    std::vector<std::string> commands;
};

Parsed parse(const std::string& text)
{
    parsing::Allocator allocator;
    Parser parser(&allocator, text.data(), text.size());
    // Every parser object goes back with the parse.
    EXPECT_EQ(allocator.parserPool(), nullptr);
    return {parser.isFailed(), parser.getErrorMessage(), parser.getParsingResultType(), dump(parser.getCommandsList())};
}

TEST(VUIParserTest, CommandDumps)
{
    const struct {
        const char* text;
        ParsingResultType type;
        std::vector<std::string> commands;
    } cases[] = {
        {" /* c */ ; // x\n ;;", PARSING_RESULT_NONE, {}},
        {"w=fill; h=auto;",
         PARSING_RESULT_ATTRIBUTES,
         {"START_ATTRIBUTE w", "ADD_ATTRIBUTE_TEXT_VALUE fill", "END_ATTRIBUTE", "START_ATTRIBUTE h",
          "ADD_ATTRIBUTE_TEXT_VALUE auto", "END_ATTRIBUTE"}},
        {"btn_solid=;", PARSING_RESULT_ATTRIBUTES, {"START_ATTRIBUTE btn_solid", "END_ATTRIBUTE"}},
        {"isVisible=${[%0]visible};",
         PARSING_RESULT_ATTRIBUTES,
         {"START_ATTRIBUTE isVisible", "START_BINDING", "SET_BINDING_COL_INDEX_PLACEHOLDER %0", "SET_BINDING_ROLE visible",
          "END_BINDING", "END_ATTRIBUTE"}},
        {"a=${['price']}; b=${[2]x}; c=${display}; d=${[%1]%2};",
         PARSING_RESULT_ATTRIBUTES,
         {"START_ATTRIBUTE a", "START_BINDING", "SET_BINDING_COL_NAME price", "END_BINDING", "END_ATTRIBUTE",
          "START_ATTRIBUTE b", "START_BINDING", "SET_BINDING_COL_INDEX 2", "SET_BINDING_ROLE x", "END_BINDING",
          "END_ATTRIBUTE", "START_ATTRIBUTE c", "START_BINDING", "SET_BINDING_ROLE display", "END_BINDING",
          "END_ATTRIBUTE", "START_ATTRIBUTE d", "START_BINDING", "SET_BINDING_COL_INDEX_PLACEHOLDER %1",
          "SET_BINDING_ROLE_PLACEHOLDER %2", "END_BINDING", "END_ATTRIBUTE"}},
        // Unquoted ends are trimmed, quoted ones kept; a trailing blank-only piece stays unless it is the only one.
        {"a=  x y  ; b=\" q \"; c=${r}  ; d=   ; e=bg_%1 ;",
         PARSING_RESULT_ATTRIBUTES,
         {"START_ATTRIBUTE a", "ADD_ATTRIBUTE_TEXT_VALUE x y", "END_ATTRIBUTE", "START_ATTRIBUTE b",
          "ADD_ATTRIBUTE_TEXT_VALUE  q ", "END_ATTRIBUTE", "START_ATTRIBUTE c", "START_BINDING", "SET_BINDING_ROLE r",
          "END_BINDING", "ADD_ATTRIBUTE_TEXT_VALUE   ", "END_ATTRIBUTE", "START_ATTRIBUTE d", "ADD_ATTRIBUTE_TEXT_VALUE",
          "END_ATTRIBUTE", "START_ATTRIBUTE e", "ADD_ATTRIBUTE_TEXT_VALUE bg_", "ADD_ATTRIBUTE_PLACEHOLDER_VALUE %1",
          "ADD_ATTRIBUTE_TEXT_VALUE  ", "END_ATTRIBUTE"}},
        {"panel() w=12; {}",
         PARSING_RESULT_ELEMENTS,
         {"START_ELEMENT panel", "START_ATTRIBUTE w", "ADD_ATTRIBUTE_TEXT_VALUE 12", "END_ATTRIBUTE", "END_ELEMENT"}},
        {"~onlytextbutton(||true) {}",
         PARSING_RESULT_ELEMENTS,
         {"START_TEMPLATE_INSTANTIATION onlytextbutton", "ADD_TEMPLATE_PLACEHOLDER", "ADD_TEMPLATE_PLACEHOLDER",
          "ADD_TEMPLATE_PLACEHOLDER true", "END_TEMPLATE_INSTANTIATION"}},
        {"~t(\" a \"|) {} ; ~u() {}",
         PARSING_RESULT_ELEMENTS,
         {"START_TEMPLATE_INSTANTIATION t", "ADD_TEMPLATE_PLACEHOLDER  a ", "ADD_TEMPLATE_PLACEHOLDER",
          "END_TEMPLATE_INSTANTIATION", "START_TEMPLATE_INSTANTIATION u", "END_TEMPLATE_INSTANTIATION"}},
        {"#template settings_panel_separator() {\n    panel(%0) separator=; w=fill; margin=0,29,0,30; {}\n}",
         PARSING_RESULT_TEMPLATES,
         {"START_TEMPLATE settings_panel_separator", "START_ELEMENT panel", "SET_ELEMENT_NAME_PLACEHOLDER %0",
          "START_ATTRIBUTE separator", "END_ATTRIBUTE", "START_ATTRIBUTE w", "ADD_ATTRIBUTE_TEXT_VALUE fill",
          "END_ATTRIBUTE", "START_ATTRIBUTE margin", "ADD_ATTRIBUTE_TEXT_VALUE 0,29,0,30", "END_ATTRIBUTE",
          "END_ELEMENT", "END_TEMPLATE"}},
        {"~main_menu_item(pMenuDeposit|menu:deposit|desktop.refresh counting|btn_icon) classes=mainMenuItem; w=fill; "
         "h=auto; {}",
         PARSING_RESULT_ELEMENTS,
         {"START_TEMPLATE_INSTANTIATION main_menu_item", "ADD_TEMPLATE_PLACEHOLDER pMenuDeposit",
          "ADD_TEMPLATE_PLACEHOLDER menu:deposit", "ADD_TEMPLATE_PLACEHOLDER desktop.refresh counting",
          "ADD_TEMPLATE_PLACEHOLDER btn_icon", "START_ATTRIBUTE classes", "ADD_ATTRIBUTE_TEXT_VALUE mainMenuItem",
          "END_ATTRIBUTE", "START_ATTRIBUTE w", "ADD_ATTRIBUTE_TEXT_VALUE fill", "END_ATTRIBUTE", "START_ATTRIBUTE h",
          "ADD_ATTRIBUTE_TEXT_VALUE auto", "END_ATTRIBUTE", "END_TEMPLATE_INSTANTIATION"}},
        {"#template a() x=1; { panel(p) %params; { %content } } #template b() {}",
         PARSING_RESULT_TEMPLATES,
         {"START_TEMPLATE a", "START_ATTRIBUTE x", "ADD_ATTRIBUTE_TEXT_VALUE 1", "END_ATTRIBUTE", "START_ELEMENT panel",
          "SET_ELEMENT_NAME p", "ADD_PARAMS_PLACEHOLDER", "ADD_CONTENT_PLACEHOLDER", "END_ELEMENT", "END_TEMPLATE",
          "START_TEMPLATE b", "END_TEMPLATE"}},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.text);
        EXPECT_FALSE(parsed.failed) << c.text << ": " << parsed.error;
        EXPECT_EQ(parsed.type, c.type) << c.text;
        EXPECT_EQ(parsed.commands, c.commands) << c.text;
    }
}

TEST(VUIParserTest, ErrorMessages)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"panel() @", "Unexpected symbol '@' at (1,10)."},
        {"panel(a b) {}", "Unexpected token 'b' at (1,10). Stack: IDENTIFIER; LPAREN; ui_element_name; "},
        {"panel() a=${x", "Unexpected token 'EOF' at (1,14). Stack: IDENTIFIER; LPAREN; ui_element_name; RPAREN; "
                          "IDENTIFIER; EQUALS; attribute_value; BINDING_START; IDENTIFIER; "},
        {"panel() { a=1; }", "Unexpected token '=' at (1,13). Stack: IDENTIFIER; LPAREN; ui_element_name; RPAREN; "
                             "attributes_list; LBRACE; ui_element_list; IDENTIFIER; "},
        {"; panel() {}", "Unexpected token '(' at (1,9). Stack: attributes_list; SEMICOLON; IDENTIFIER; "},
        {"~t(\"a\" b) {}", "Unexpected token ' b' at (1,9). Stack: INSTANTIATION_IDENTIFIER; LPAREN; ui_template_attrs_list; "},
        {"~t(a) x=1;", "Unexpected token 'EOF' at (1,11). Stack: INSTANTIATION_IDENTIFIER; LPAREN; "
                       "ui_template_attrs_list; RPAREN; attributes_list; "},
        {"#template a() {} panel() {}", "Unexpected token 'panel' at (1,23). Stack: templates_list; "},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.text);
        EXPECT_TRUE(parsed.failed) << c.text;
        EXPECT_EQ(parsed.error, c.message) << c.text;
        EXPECT_TRUE(parsed.commands.empty()) << c.text;
        EXPECT_EQ(parsed.type, PARSING_RESULT_NONE) << c.text;
    }
}

std::string nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "panel(){";
    for (int i = 0; i < levels; ++i)
        text += "}";
    return text;
}

TEST(VUIParserTest, ThirtySixLevelsFitThirtySevenOverflow)
{
    const Parsed fits = parse(nested(36));
    EXPECT_FALSE(fits.failed) << fits.error;
    EXPECT_EQ(fits.commands.size(), 72u);

    const Parsed overflows = parse(nested(37));
    EXPECT_TRUE(overflows.failed);
    EXPECT_EQ(overflows.error.rfind("Parser stack overflow at (1,", 0), 0u) << overflows.error;
    EXPECT_TRUE(overflows.commands.empty());

    // Far deeper input fails the same way, without touching the process stack.
    const Parsed deep = parse(nested(5000));
    EXPECT_TRUE(deep.failed);
}

TEST(VUIParserTest, NullOrEmptyTextParsesNothing)
{
    parsing::Allocator allocator;
    Parser none(&allocator, nullptr, 3);
    EXPECT_FALSE(none.isFailed());
    EXPECT_EQ(none.getParsingResultType(), PARSING_RESULT_NONE);
    Parser empty(&allocator, "", 0);
    EXPECT_FALSE(empty.isFailed());
    EXPECT_TRUE(empty.getCommandsList().empty());
}

TEST(VUIParserTest, CommandsListKeepsAddressesAndDropsEmptyTexts)
{
    VUICommandsList list;
    list.appendCommand(START_ELEMENT, "panel");
    const VUICommand* first = &list[0];
    for (int i = 0; i < 1000; ++i)
        list.appendCommand(SET_ELEMENT_NAME, "n");
    EXPECT_EQ(first, &list[0]);
    list.appendCommand(END_ELEMENT, "ignored");
    list.appendCommand(ADD_ATTRIBUTE_TEXT_VALUE, "");
    list.appendCommand(SET_BINDING_COL_NAME, "''");
    list.appendCommand(SET_BINDING_COL_NAME, "'ab'");
    EXPECT_EQ(list[1001].text, nullptr);
    EXPECT_EQ(list[1002].text, nullptr);
    EXPECT_EQ(list[1003].text, nullptr);
    EXPECT_STREQ(list[1004].text, "ab");
    EXPECT_FALSE(list.hasTemplateInstantiations());
    list.appendCommand(START_TEMPLATE_INSTANTIATION, "t");
    EXPECT_TRUE(list.hasTemplateInstantiations());

    VUICommandsList moved(std::move(list));
    EXPECT_EQ(moved.size(), 1006u);
    EXPECT_EQ(list.size(), 0u);
}

} // namespace
} // namespace F2::ui::details
