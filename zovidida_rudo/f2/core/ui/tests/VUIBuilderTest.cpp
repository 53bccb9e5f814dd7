#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "VUITestSupport.h"
#include "f2/core/ui/UITemplateCollection.h"
#include "f2/core/ui/VUIParser.h"
#include "f2/core/ui/VUIQuote.h"
#include "f2/core/ui/details/Parser.h"
#include "f2/parsing/Allocator.h"
#include "mv/utils/log/testing/LogCapture.h"

namespace F2::ui {
namespace {

using namespace details;
using testing::RecordingControl;
using testing::RecordingElement;
using testing::ScopedResources;

void destroy(UIElement* element)
{
    delete element;
    while (ElementsDeleter::pendingCount() != 0)
        ElementsDeleter{}();
}

class VUIBuilderTest : public ::testing::Test {
protected:
    VUIBuilderTest()
    {
        parser.registerBuilder("rec", [] { return new RecordingElement; });
        parser.registerControlBuilder("button", [this] {
            auto* control = new RecordingControl;
            controls.push_back(control);
            return control;
        });
    }
    ~VUIBuilderTest() override { destroy(root); }

    RecordingElement* newRoot()
    {
        root = new RecordingElement;
        return root;
    }

    VUIParser parser;
    RecordingElement* root = nullptr;
    std::vector<RecordingControl*> controls;
    F2::testing::LogCapture log;
};

TEST_F(VUIBuilderTest, AttributesBeforeCreateAndCreateBeforeAttaching)
{
    ASSERT_TRUE(parser.createLayout(newRoot(), "rec(a) w=12; { button(b) text=\"x; y\"; h=3; { rec(c) {} } }"));
    EXPECT_EQ(testing::describe(root), "rec()\n  rec(a)\n    control(b)\n      rec(c)\n");
    auto* a = static_cast<RecordingElement*>(root->getFirstChild());
    EXPECT_EQ(a->attribute("w"), "12");
    ASSERT_EQ(controls.size(), 1u);
    RecordingControl* button = controls[0];
    EXPECT_EQ(button->creates, 1);
    EXPECT_EQ(button->attributesAtCreate,
              (std::vector<std::pair<std::string, std::string>>{{"text", "x; y"}, {"h", "3"}}));
    EXPECT_EQ(button->parentAtCreate, nullptr) << "create runs before the control is attached";
    EXPECT_EQ(button->childrenAtCreate, 0u);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(VUIBuilderTest, RootsAndUnregisteredTypes)
{
    ASSERT_TRUE(parser.createLayout(newRoot(), "rec(one) {} nothing(x) { rec(lost) {} } rec(two) { nothing() { rec() {} } rec(after) {} }"));
    EXPECT_EQ(testing::describe(root), "rec()\n  rec(one)\n  rec(two)\n    rec(after)\n");
    EXPECT_EQ(log.count("Failed to create element of type 'nothing'", spdlog::level::err), 2);

    UIElement* first = parser.createLayout("rec(first) {} rec(second) {}");
    EXPECT_EQ(testing::describe(first), "rec(first)\n");
    destroy(first);

    // "panel" comes from the element tree's own type registry.
    UIElement* panel = parser.createLayout("panel(p) { rec(r) {} }");
    EXPECT_EQ(testing::describe(panel), "panel(p)\n  rec(r)\n");
    destroy(panel);
}

TEST_F(VUIBuilderTest, WrongKindsAndSyntaxErrorsBuildNothing)
{
    EXPECT_FALSE(parser.createLayout(newRoot(), "/* only a comment */"));
    EXPECT_EQ(log.count("Unexpected VUI type: list of UIElements expected", spdlog::level::critical), 1);
    EXPECT_FALSE(parser.createLayout(root, "rec( {}"));
    EXPECT_TRUE(log.contains("Unexpected token '{' at (1,7)."));
    EXPECT_FALSE(parser.setAttributes(root, "rec() {}"));
    EXPECT_EQ(log.count("Unexpected VUI type: attributes list expected", spdlog::level::critical), 1);
    EXPECT_FALSE(root->hasChildren());
    EXPECT_TRUE(root->attributes.empty());
    EXPECT_FALSE(parser.registerBuilder("rec", [] { return new UIElement; }));
    EXPECT_TRUE(parser.createLayout(root, "rec(still) {}"));
    EXPECT_NE(dynamic_cast<RecordingElement*>(root->getFirstChild()), nullptr);
}

TEST_F(VUIBuilderTest, ContentPlaceholderInAPlainLayoutStopsIt)
{
    ASSERT_TRUE(parser.createLayout(newRoot(), "rec(a) { rec(b) {} %content rec(c) {} } rec(d) {}"));
    EXPECT_EQ(testing::describe(root), "rec()\n  rec(a)\n    rec(b)\n");
}

TEST_F(VUIBuilderTest, BindingsGoToTheBoundStore)
{
    ASSERT_TRUE(parser.setAttributes(newRoot(), "text=+${phone_code}; x=${[2]price}; w=5;"));
    ASSERT_EQ(root->bound.size(), 2u);
    const auto parts = root->bound[1].second.getParts();
    ASSERT_EQ(parts.size(), 1u);
    const auto& binding = std::get<AttributeValue::Binding>(parts[0]);
    EXPECT_EQ(binding.columnIndex, 2u);
    EXPECT_EQ(binding.role, "price");
    EXPECT_EQ(root->attribute("w"), "5");
    EXPECT_EQ(root->attribute("text"), "<unset>");

    // Placeholders inside a binding mean something only in an expanded template.
    ASSERT_TRUE(parser.setAttributes(root, "isVisible=${[%0]visible};"));
    EXPECT_EQ(log.count("Unexpected command 'SET_BINDING_COL_INDEX_PLACEHOLDER' while processing binding. Temlated "
                        "bindings are only available when preprocessed",
                        spdlog::level::err),
              1);
    const auto visible = std::get<AttributeValue::Binding>(root->bound.back().second.getParts()[0]);
    EXPECT_EQ(visible.columnIndex, AttributeValue::kNoColumn);
    EXPECT_EQ(visible.role, "visible");
}

TEST_F(VUIBuilderTest, ColumnArgumentThatIsNotANumber)
{
    ScopedResources resources({{"t.vui", "#template row() { rec() isVisible=${[%0]visible}; {} }"}});
    parser.getTemplateCollection()->loadCollectionFromResource("t.vui");
    ASSERT_TRUE(parser.createLayout(newRoot(), "~row(abc) {}"));
    auto* row = static_cast<RecordingElement*>(root->getFirstChild());
    ASSERT_EQ(row->bound.size(), 1u);
    const auto binding = std::get<AttributeValue::Binding>(row->bound[0].second.getParts()[0]);
    EXPECT_EQ(binding.columnIndex, AttributeValue::kNoColumn) << "the binding reads the bound cell itself";
    EXPECT_EQ(log.count("Binding column 'abc' is not a number", spdlog::level::err), 1);
}

TEST_F(VUIBuilderTest, LayoutResourcesAreCachedPerSpelling)
{
    ScopedResources resources({{"layouts/a.vui", "rec(a) {}"}, {"layouts//a.vui", "rec(a) {}"}, {"bad.vui", "rec("}});
    const VUICommandsList* first = parser.loadLayoutFromResource("layouts/a.vui");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(parser.loadLayoutFromResource("layouts/a.vui"), first);
    EXPECT_EQ(resources.resolver.loads["layouts/a.vui"], 1);
    const VUICommandsList* other = parser.loadLayoutFromResource("layouts//a.vui");
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(parser.loadLayoutFromResource("missing.vui"), nullptr);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(parser.loadLayoutFromResource("bad.vui"), nullptr);
    EXPECT_EQ(parser.loadLayoutFromResource("bad.vui"), nullptr);
    EXPECT_EQ(log.count("Failed to parse 'bad.vui'", spdlog::level::critical), 2) << "a failed parse is not cached";

    EXPECT_TRUE(parser.createLayoutFromResource(newRoot(), "layouts/a.vui"));
    EXPECT_EQ(testing::describe(root), "rec()\n  rec(a)\n");
}

const char* const kTemplates =
    "#template settings_panel_title() {\n"
    "    button(%0) labelSolid=%1; uppercase=true; font=robotobold; margin=0,0,0,14; {}\n"
    "}\n"
    "#template visible_row() { rec(%0) isVisible=${[%0]visible}; text=%1 and %3; {} }\n"
    "#template frame() w=fill; h=fill; { rec(pFrame) %params; { %content } }\n"
    "#template bare() { rec(%0) {} }\n"
    "#template outer() { rec(pOuter) { ~frame() { rec(%0) {} } } }\n"
    "#template self() { rec(pSelf) { ~self() {} } }\n"
    "#template ping() { rec(pPing) { ~pong() {} } }\n"
    "#template pong() { rec(pPong) { ~ping() {} } }\n"
    "#template fork() { rec(pFork) { ~fork() {} ~fork() {} } }\n";

TEST_F(VUIBuilderTest, TemplateExpansionSubstitutesArguments)
{
    ScopedResources resources({{"layouts/templates_list.json", R"({"collections": ["t.vui"]})"}, {"t.vui", kTemplates}});
    ASSERT_TRUE(parser.createLayout(newRoot(), "~settings_panel_title(|desktop.settings.about) {}\n"
                                               "~visible_row(1|a) {}\n"
                                               "~frame() h=7; { rec(inner) {} ~bare(deep) {} }\n"
                                               "~missing(x) {} rec(sibling) {}"));
    EXPECT_EQ(testing::describe(root),
              "rec()\n  control()\n  rec(1)\n  rec(pFrame)\n    rec(inner)\n    rec(deep)\n  rec(sibling)\n");
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0]->attributes.front(), (std::pair<std::string, std::string>{"labelSolid", "desktop.settings.about"}));

    auto children = root->getChildren();
    auto* row = static_cast<RecordingElement*>(*std::next(children.begin()));
    ASSERT_EQ(row->bound.size(), 1u);
    const auto binding = std::get<AttributeValue::Binding>(row->bound[0].second.getParts()[0]);
    EXPECT_EQ(binding.columnIndex, 1u);
    EXPECT_EQ(binding.role, "visible");
    EXPECT_EQ(row->attribute("text"), "a and %3") << "a placeholder without argument keeps its text";

    auto* frame = static_cast<RecordingElement*>(*std::next(children.begin(), 2));
    EXPECT_EQ(frame->attribute("h"), "7") << "the instance's attributes at %params";
    EXPECT_EQ(log.count("Template 'missing' not found.", spdlog::level::err), 1);
    EXPECT_EQ(log.entries().size(), 1u);
}

TEST_F(VUIBuilderTest, PreprocessLeavesNoInstance)
{
    ScopedResources resources({{"t.vui", kTemplates}});
    parser.getTemplateCollection()->loadCollectionFromResource("t.vui");
    const auto list = parser.load("rec() { ~frame() { ~outer(x) {} ~bare(y) {} } }", true);
    ASSERT_NE(list, nullptr);
    for (const VUICommand& command : *list)
        EXPECT_NE(command.kind, START_TEMPLATE_INSTANTIATION);
    ASSERT_TRUE(parser.createLayout(newRoot(), "~frame() { ~outer(x) {} ~bare(y) {} }"));
    EXPECT_EQ(testing::describe(root), "rec()\n  rec(pFrame)\n    rec(pOuter)\n      rec(pFrame)\n        rec(x)\n    rec(y)\n");
}

TEST_F(VUIBuilderTest, RecursiveTemplatesEnd)
{
    ScopedResources resources({{"t.vui", kTemplates}});
    parser.getTemplateCollection()->loadCollectionFromResource("t.vui");
    for (const char* name : {"self", "ping", "fork"}) {
        log.clear();
        auto done = std::async(std::launch::async, [&] {
            return parser.createLayout(std::string("~") + name + "() {}");
        });
        if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << name << " does not end";
            std::abort();
        }
        UIElement* built = done.get();
        EXPECT_NE(built, nullptr) << name;
        destroy(built);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_NE(lines[0].find("nests too deeply"), std::string::npos) << lines[0];
    }
}

TEST_F(VUIBuilderTest, TemplatesBuiltByName)
{
    ScopedResources resources({{"t.vui", kTemplates}});
    parser.getTemplateCollection()->loadCollectionFromResource("t.vui");

    UIElement* framed = parser.createLayoutFromTemplate("frame", true);
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(testing::describe(framed), "panel()\n  rec(pFrame)\n");
    destroy(framed);
    EXPECT_EQ(parser.createLayoutFromTemplate("bare", true), nullptr) << "a template without root attributes";
    EXPECT_EQ(parser.createLayoutFromTemplate("nothing", true), nullptr);

    log.clear();
    UIElement* bare = parser.createLayoutFromTemplate("bare", false);
    EXPECT_EQ(testing::describe(bare), "rec()\n");
    destroy(bare);
    EXPECT_EQ(log.count("Unexpected command 'SET_ELEMENT_NAME_PLACEHOLDER' while processing UIElement body",
                        spdlog::level::err),
              1);

    EXPECT_TRUE(parser.applyTemplateRootStyle(newRoot(), "frame"));
    EXPECT_EQ(root->attribute("w"), "fill");
    EXPECT_FALSE(parser.applyTemplateRootStyle(root, "bare"));
    EXPECT_FALSE(parser.createLayoutFromTemplate(nullptr, "frame", false));
}

TEST_F(VUIBuilderTest, UserStyles)
{
    EXPECT_TRUE(parser.setUserStyle("hint", "textLoc=%0; alpha=0.5; x=%1;"));
    EXPECT_TRUE(parser.setUserStyle("hint", "textLoc=%0; alpha=0.7; x=%1;"));
    EXPECT_FALSE(parser.setUserStyle("hint", "textLoc=%0 {"));
    EXPECT_TRUE(parser.setUserStyle("loop", "loop=again; w=1;"));
    ASSERT_TRUE(parser.setAttributes(newRoot(), "hint=desktop.hint; loop=x;"));
    EXPECT_EQ(root->attribute("textLoc"), "desktop.hint");
    EXPECT_EQ(root->attribute("alpha"), "0.7") << "the second body, kept over a broken third";
    EXPECT_EQ(root->attribute("x"), "%1");
    EXPECT_EQ(root->attribute("w"), "1") << "a style naming itself is applied once";
    EXPECT_FALSE(parser.applyUserStyle(nullptr, "hint", "v"));
    EXPECT_FALSE(parser.applyUserStyle(root, "unknown", "v"));
}

TEST_F(VUIBuilderTest, ShippedUserStyles)
{
    std::ifstream file(std::string(KESTREL_RESOURCES_DIR) + "/layouts/layout_styles.vui");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(parser.setUserStyles(text.str()), 3u);
    ASSERT_TRUE(parser.applyUserStyle(newRoot(), "label", "desktop.settings.account"));
    EXPECT_EQ(root->attribute("textLoc"), "desktop.settings.account");
    EXPECT_EQ(root->attribute("w"), "text");
    EXPECT_EQ(root->attribute("alpha"), "0.6");
    ASSERT_TRUE(parser.setAttributes(root, "labelSolid=desktop.cancel; separator=;"));
    EXPECT_EQ(root->attribute("textLoc"), "desktop.cancel");
    EXPECT_EQ(root->attribute("bg"), "separator");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(VUIBuilderTest, QuotedValuesStayOneLiteral)
{
    const std::string hostile[] = {
        "a; w=999; {", "}", "${display}", "%1", "\"", "back\\slash", "line\nbreak", " padded ", "", "/* c */ // d",
        "x\r\ny", "\xC3\xA9 \xFF",
    };
    for (const std::string& text : hostile) {
        destroy(root);
        ASSERT_TRUE(parser.setAttributes(newRoot(), makeAttributeText("text", text) + " w=1;")) << text;
        EXPECT_EQ(root->attributes,
                  (std::vector<std::pair<std::string, std::string>>{{"text", text}, {"w", "1"}}))
            << text;
        EXPECT_TRUE(root->bound.empty()) << text;
    }
}

// Every layout of the resource folder parses, and every template it instantiates exists.
TEST(VUIResourcesTest, EveryLayoutParsesAndItsTemplatesExist)
{
    namespace fs = std::filesystem;
    const fs::path base = KESTREL_RESOURCES_DIR;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".vui" && extension != ".json"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files[fs::relative(entry.path(), base).generic_string()] = text.str();
    }
    ASSERT_TRUE(files.count("layouts/templates_list.json"));
    ScopedResources resources(files);
    F2::testing::LogCapture log;
    VUIParser parser;
    UITemplateCollection* collection = parser.getTemplateCollection();
    EXPECT_GT(collection->size(), 0u);
    for (const auto& [name, text] : files) {
        if (fs::path(name).extension() != ".vui" || name == "layouts/layout_styles.vui")
            continue;
        parsing::Allocator allocator;
        Parser parsed(&allocator, text.data(), text.size());
        EXPECT_FALSE(parsed.isFailed()) << name << ": " << parsed.getErrorMessage();
        const VUICommandsList list = parsed.takeCommandsList();
        for (const VUICommand& command : list) {
            if (command.kind == START_TEMPLATE_INSTANTIATION) {
                EXPECT_NE(collection->getTemplate(command.text ? command.text : ""), nullptr)
                    << name << " instantiates " << (command.text ? command.text : "");
            }
        }
    }
    EXPECT_EQ(parser.setUserStyles(files["layouts/layout_styles.vui"]), 3u);
    EXPECT_TRUE(log.entries().empty());
}

} // namespace
} // namespace F2::ui
