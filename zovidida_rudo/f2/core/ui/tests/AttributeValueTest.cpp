#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "f2/core/model/ModelFixedShape.h"
#include "f2/core/model/ModelIndex.h"
#include "f2/core/model/ModelValue.h"
#include "f2/core/ui/AttributeValue.h"

namespace F2::ui {
namespace {

// Two columns ("name", "phone_code"); each cell answers per role, "display" included.
class TableModel : public ModelTable {
public:
    std::vector<std::vector<std::map<std::string, std::string>>> cells = {
        {{{"display", "Alice"}, {"phone_code", "44"}, {"visible", "true"}}, {{"display", "+44"}, {"visible", "false"}}},
    };
    ModelValue getData(const ModelIndex& index, std::string_view role) const override
    {
        const auto& cell = cells.at(static_cast<std::size_t>(index.getRow())).at(static_cast<std::size_t>(index.getColumn()));
        const auto found = cell.find(std::string(role));
        return found == cell.end() ? ModelValue() : ModelValue(found->second);
    }
    std::int32_t getRowCount(const ModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<std::int32_t>(cells.size());
    }
    std::int32_t getColumnCount(const ModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    int getColumnIndexByName(const std::string& name) const override
    {
        return name == "name" ? 0 : name == "phone_code" ? 1 : -1;
    }
};

TEST(AttributeValueTest, DefaultValueIsEmptyAndSimple)
{
    AttributeValue value;
    EXPECT_EQ(value.getValue(), "");
    EXPECT_EQ(value.getValue(ModelIndex()), "");
    EXPECT_FALSE(value.hasBindings());
    EXPECT_FALSE(value.hasTemplatePlaceholders());
    EXPECT_TRUE(value.isSimpleAttribute());
    value.addText("x");
    EXPECT_TRUE(value.isSimpleAttribute()) << "the first part replaces the empty one";
    value.addText("y");
    EXPECT_FALSE(value.isSimpleAttribute());
    EXPECT_EQ(value.getValue(), "xy");
}

TEST(AttributeValueTest, BindingsResolveAtTheBoundRow)
{
    TableModel model;
    const ModelIndex first = model.getIndex(0, 0, ModelIndex());
    ASSERT_TRUE(first.isValid());

    AttributeValue phone;
    phone.addText("+");
    phone.addAttributeBinding("phone_code");
    EXPECT_TRUE(phone.hasBindings());
    EXPECT_EQ(phone.getValue(first), "+44");
    EXPECT_EQ(phone.getValue(), "+");
    EXPECT_EQ(phone.getValue(ModelIndex()), "+") << "a binding at an invalid index gives nothing";

    const struct {
        const char* name;
        AttributeValue::Binding binding;
        const char* expected;
    } cases[] = {
        {"empty role reads the display role", {"", "", AttributeValue::kNoColumn}, "Alice"},
        {"column by number", {"", "", 1}, "+44"},
        {"column by name", {"visible", "phone_code", AttributeValue::kNoColumn}, "false"},
        {"unknown column name reads the bound cell", {"visible", "nope", AttributeValue::kNoColumn}, "true"},
        {"column outside the row", {"", "", 7}, ""},
        {"empty model value", {"missing", "", AttributeValue::kNoColumn}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.binding.resolve(first), c.expected) << c.name;

    AttributeValue single;
    single.addAttributeBinding("display");
    EXPECT_EQ(single.getValue(), "");
    EXPECT_EQ(single.getValue(first), "Alice");
}

TEST(AttributeValueTest, PlaceholdersTakeArgumentsByNumber)
{
    AttributeValue value;
    value.addText("settings:theme_");
    value.addTemplatePlaceholder("%1");
    value.addText("-bg");
    value.addTemplatePlaceholder("%3");
    EXPECT_TRUE(value.hasTemplatePlaceholders());

    value.setTemplatePlaceholders(std::vector<std::string>{"a", "dark"});
    EXPECT_EQ(value.getValue(), "settings:theme_dark-bg%3") << "a placeholder without argument keeps its text";
    value.setTemplatePlaceholders(std::vector<const char*>{"a", "light", "b", nullptr});
    EXPECT_EQ(value.getValue(), "settings:theme_light-bg") << "a null argument is empty";
    value.setTemplatePlaceholder(3, "!");
    EXPECT_EQ(value.getValue(), "settings:theme_light-bg!");

    AttributeValue plain("fill");
    plain.setTemplatePlaceholders(std::vector<std::string>{"x", "y"});
    EXPECT_EQ(plain.getValue(), "fill");

    AttributeValue none;
    none.addTemplatePlaceholder("");
    EXPECT_FALSE(none.hasTemplatePlaceholders());
    AttributeValue huge;
    huge.addTemplatePlaceholder("%99999999999999999999999");
    huge.setTemplatePlaceholders(std::vector<std::string>{"x"});
    EXPECT_EQ(huge.getValue(), "%99999999999999999999999");
}

TEST(AttributeValueTest, LongValuesLeaveTheInlineBuffer)
{
    AttributeValue value;
    const std::string chunk(300, 'a');
    value.addText(chunk);
    value.addTemplatePlaceholder("%0");
    value.addText(chunk);
    value.setTemplatePlaceholders(std::vector<std::string>{"|"});
    EXPECT_EQ(value.getValue(), chunk + "|" + chunk);
}

} // namespace
} // namespace F2::ui
