#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VUITestSupport.h"
#include "f2/core/ui/UITemplate.h"
#include "f2/core/ui/UITemplateCollection.h"
#include "f2/core/ui/UITemplateInstantiation.h"
#include "f2/core/ui/VUIParser.h"
#include "f2/core/ui/details/Parser.h"
#include "f2/parsing/Allocator.h"
#include "mv/utils/log/testing/LogCapture.h"

namespace F2::ui {
namespace {

using namespace details;
using testing::ScopedResources;

std::vector<std::string> dump(const VUICommandsList& list, std::size_t from = 0)
{
    std::vector<std::string> out;
    for (std::size_t i = from; i < list.size(); ++i) {
        const VUICommand& command = list[i];
        out.push_back(command.text ? std::string(getCommandName(command.kind)) + " " + command.text
                                   : std::string(getCommandName(command.kind)));
    }
    return out;
}

VUICommandsList parse(const std::string& text)
{
    parsing::Allocator allocator;
    Parser parser(&allocator, text.data(), text.size());
    EXPECT_FALSE(parser.isFailed()) << parser.getErrorMessage();
    return parser.takeCommandsList();
}

TEST(UITemplateTest, DeduceTemplateName)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"layouts/templates/main_menu_item.vui", "main_menu_item"},
        {"layout_template_dockpanel_grid.vui", "dockpanel_grid"},
        {"layouts/layout_template_closeall_confirmation_popup.vui", "closeall_confirmation_popup"},
        {"a/b/layout_template_x", "x"},
        {"a/my_layout_template_x.vui", "my_layout_template_x"},
        {"plain", "plain"},
        {".vui", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UITemplateCollection::deduceTemplateName(c.path), c.name) << c.path;
}

TEST(UITemplateTest, TemplatesListLoadsCollectionsThenTemplatesFirstDefinitionWins)
{
    ScopedResources resources({
        {"layouts/templates_list.json",
         R"({"collections": ["first.vui", "second.vui", "first.vui"], "templates": ["layouts/templates/solo.vui"]})"},
        {"first.vui", "#template a() class=btn_solid; w=fill; { panel(one) {} }\n#template b() {}"},
        {"second.vui", "#template a() { panel(two) {} } #template c() { rec() {} %content }"},
        {"layouts/templates/solo.vui", "panel(%0) %params; { %content }"},
    });
    F2::testing::LogCapture log;
    UITemplateCollection collection;
    EXPECT_EQ(collection.size(), 4u);
    EXPECT_EQ(resources.resolver.loads["first.vui"], 1) << "a file listed twice is read once";
    EXPECT_TRUE(log.entries().empty());

    const UITemplate* a = collection.getTemplate("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(dump(*a->commands, a->bodyIndex).front(), "START_ELEMENT panel");
    EXPECT_EQ(std::string((*a->commands)[a->bodyIndex + 1].text), "one") << "the first file's definition wins";
    ASSERT_TRUE(a->hasRootStyle());
    EXPECT_EQ(std::string((*a->commands)[a->rootStyleIndex].text), "class");

    const UITemplate* c = collection.getTemplate("c");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->hasContentPlaceholder());
    EXPECT_FALSE(c->hasParamsPlaceholder());

    const UITemplate* solo = collection.getTemplate("solo");
    ASSERT_NE(solo, nullptr);
    EXPECT_EQ(solo->bodyIndex, 0u);
    EXPECT_TRUE(solo->hasParamsPlaceholder());
    EXPECT_TRUE(solo->hasContentPlaceholder());
    EXPECT_FALSE(solo->hasRootStyle());

    EXPECT_EQ(collection.getTemplate("nothing"), nullptr);
    EXPECT_EQ(collection.size(), 4u);
}

TEST(UITemplateTest, BadTemplatesListLoadsNothing)
{
    const struct {
        const char* name;
        const char* json;
        bool logged;
    } cases[] = {
        {"not JSON", "{\"collections\": [", true},
        {"top level not an object", "[\"first.vui\"]", false},
        {"collections of another type", R"({"collections": "first.vui"})", false},
        {"an entry that is not a string", R"({"collections": ["first.vui", 3]})", false},
        {"templates of another type", R"({"collections": ["first.vui"], "templates": {}})", false},
    };
    for (const auto& c : cases) {
        ScopedResources resources({{"layouts/templates_list.json", c.json}, {"first.vui", "#template a() {}"}});
        F2::testing::LogCapture log;
        UITemplateCollection collection;
        EXPECT_EQ(collection.size(), 0u) << c.name;
        EXPECT_EQ(log.contains("Failed to parse input JSON: "), c.logged) << c.name;
        if (!c.logged) {
            EXPECT_TRUE(log.entries().empty()) << c.name;
        }
    }
}

TEST(UITemplateTest, TemplatesFoundByFileNameAndBrokenFilesLogged)
{
    ScopedResources resources({
        {"layout_template_textbutton.vui", "button() {}"},
        {"layouts/templates/main_menu_item.vui", "panel(%0) {}"},
        {"broken.vui", "panel( {"},
        {"attrs.vui", "w=1;"},
    });
    F2::testing::LogCapture log;
    UITemplateCollection collection;
    EXPECT_NE(collection.getTemplate("textbutton"), nullptr);
    EXPECT_NE(collection.getTemplate("main_menu_item"), nullptr);
    EXPECT_FALSE(collection.loadCollectionFromResource("missing.vui"));
    EXPECT_EQ(log.count("Failed to load 'missing.vui': file not found", spdlog::level::err), 1);
    EXPECT_FALSE(collection.loadCollectionFromResource("broken.vui"));
    EXPECT_TRUE(log.contains("Failed to load 'broken.vui': Unexpected token '{' at (1,9)."));
    EXPECT_FALSE(collection.loadTemplateFromResource("attrs.vui"));
    EXPECT_EQ(log.count("Unexpected VUI type: Templates/Elements list is expected", spdlog::level::critical), 1);
}

// The instantiation of the first instance of `layout` against the template `name` of `templates`.
struct Instantiated {
    std::size_t read;
    std::vector<std::string> arguments;
    std::vector<std::string> commands;
    bool owns;
};

Instantiated instantiate(const std::string& templates, const std::string& name, const std::string& layout)
{
    ScopedResources resources({{"t.vui", templates}});
    UITemplateCollection collection;
    collection.loadCollectionFromResource("t.vui");
    const VUICommandsList instance = parse(layout);
    UITemplateInstantiation instantiation;
    VUIParser parser;
    Instantiated result;
    result.read = instantiation.buildInstantiation(&parser, collection.getTemplate(name), &instance, 1);
    for (const char* argument : instantiation.arguments)
        result.arguments.push_back(argument ? argument : "<null>");
    if (instantiation.commands) {
        std::size_t end = instantiation.startIndex;
        std::vector<std::string> all = dump(*instantiation.commands, instantiation.startIndex);
        for (const std::string& line : all) {
            if (line == "END_TEMPLATE")
                break;
            result.commands.push_back(line);
            ++end;
        }
    }
    result.owns = instantiation.ownsCommands;
    return result;
}

TEST(UITemplateTest, InstantiationSplicesArgumentsParamsAndContent)
{
    const std::string templates =
        "#template onlytextbutton() { button(%0) %params; text=%1; {} }\n"
        "#template box() { panel(%0) w=1; %params; { %content } }\n"
        "#template plain() { panel(p) {} }\n";

    const Instantiated button = instantiate(templates, "onlytextbutton", "~onlytextbutton(||true) {}");
    EXPECT_EQ(button.read, 4u);
    EXPECT_EQ(button.arguments, (std::vector<std::string>{"<null>", "<null>", "true"}));
    EXPECT_EQ(button.commands, (std::vector<std::string>{"START_ELEMENT button", "SET_ELEMENT_NAME_PLACEHOLDER %0",
                                                          "START_ATTRIBUTE text", "ADD_ATTRIBUTE_PLACEHOLDER_VALUE %1",
                                                          "END_ATTRIBUTE", "END_ELEMENT"}));
    EXPECT_TRUE(button.owns);

    const Instantiated content = instantiate(templates, "box", "~box(b) { rec(r1) {} rec(r2) { rec(r3) {} } }");
    EXPECT_EQ(content.commands,
              (std::vector<std::string>{"START_ELEMENT panel", "SET_ELEMENT_NAME_PLACEHOLDER %0", "START_ATTRIBUTE w",
                                        "ADD_ATTRIBUTE_TEXT_VALUE 1", "END_ATTRIBUTE", "START_ELEMENT rec",
                                        "SET_ELEMENT_NAME r1", "END_ELEMENT", "START_ELEMENT rec", "SET_ELEMENT_NAME r2",
                                        "START_ELEMENT rec", "SET_ELEMENT_NAME r3", "END_ELEMENT", "END_ELEMENT",
                                        "END_ELEMENT"}));

    const Instantiated withAttributes = instantiate(templates, "box", "~box(b) h=2; x=${[%1]y}; {}");
    EXPECT_EQ(withAttributes.commands,
              (std::vector<std::string>{"START_ELEMENT panel", "SET_ELEMENT_NAME_PLACEHOLDER %0", "START_ATTRIBUTE w",
                                        "ADD_ATTRIBUTE_TEXT_VALUE 1", "END_ATTRIBUTE", "START_ATTRIBUTE h",
                                        "ADD_ATTRIBUTE_TEXT_VALUE 2", "END_ATTRIBUTE", "START_ATTRIBUTE x",
                                        "START_BINDING", "SET_BINDING_COL_INDEX_PLACEHOLDER %1", "SET_BINDING_ROLE y",
                                        "END_BINDING", "END_ATTRIBUTE", "END_ELEMENT"}));

    // A nested instance in the content comes whole; its arguments are not the outer one's.
    const Instantiated nested = instantiate(templates, "box", "~box(outer) { ~plain(inner|x) {} }");
    EXPECT_EQ(nested.arguments, (std::vector<std::string>{"outer"}));
    EXPECT_EQ(nested.read, 6u);

    const Instantiated missing = instantiate(templates, "nothing", "~nothing(a|b) w=1; { rec() {} }");
    EXPECT_EQ(missing.read, 8u) << "the whole instance is skipped";
    EXPECT_TRUE(missing.commands.empty());

    const Instantiated shared = instantiate(templates, "plain", "~plain() {}");
    EXPECT_FALSE(shared.owns) << "no placeholders and no instances: the template's own list";
    EXPECT_EQ(shared.commands, (std::vector<std::string>{"START_ELEMENT panel", "SET_ELEMENT_NAME p", "END_ELEMENT"}));
}

TEST(UITemplateTest, BorrowedListOutlivesTheInstantiation)
{
    ScopedResources resources({{"t.vui", "#template plain() { panel(p) {} }"}});
    UITemplateCollection collection;
    ASSERT_TRUE(collection.loadCollectionFromResource("t.vui"));
    const UITemplate* plain = collection.getTemplate("plain");
    {
        UITemplateInstantiation instantiation;
        EXPECT_EQ(instantiation.buildInstantiation(nullptr, plain, nullptr, 0), 0u);
        EXPECT_EQ(instantiation.commands, plain->commands);
        EXPECT_EQ(instantiation.startIndex, plain->bodyIndex);
    }
    EXPECT_EQ(dump(*plain->commands, plain->bodyIndex).front(), "START_ELEMENT panel");
}

} // namespace
} // namespace F2::ui
