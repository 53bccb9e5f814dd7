#include "f2/l10n/FormatStringContext.h"

#include <string>

#include <gtest/gtest.h>

#include "f2/core/model/ModelFixedShape.h"
#include "f2/l10n/FormatString.h"

namespace F2::l10n {
namespace {

// Cells read "role@row,column"; columns are named c0, c1, ...
class Table : public ModelTable {
public:
    std::int32_t getRowCount(const ModelIndex& parent) const override { return parent.isValid() ? 0 : 4; }
    std::int32_t getColumnCount(const ModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }
    ModelValue getData(const ModelIndex& index, std::string_view role) const override
    {
        return std::string(role) + "@" + std::to_string(index.getRow()) + "," + std::to_string(index.getColumn());
    }
    int getColumnIndexByName(const std::string& name) const override
    {
        return name.size() == 2 && name[0] == 'c' ? name[1] - '0' : -1;
    }
};

TEST(FormatStringContextTest, ValuesByPositionAndName)
{
    FormatStringContext context;
    context.addValue(1);
    context.addValue(2);
    EXPECT_EQ(context.getValue(1UL).getInt32(0), 2);
    EXPECT_TRUE(context.getValue(2UL).isEmpty());

    FormatStringContext padded;
    padded.addValue(5, ModelValue(9));
    for (unsigned long i = 0; i < 5; ++i)
        EXPECT_TRUE(padded.getValue(i).isEmpty());
    EXPECT_EQ(padded.getValue(5UL).getInt32(0), 9);
    for (int i = 0; i < 12; ++i)
        padded.addValue(i);
    EXPECT_EQ(padded.getValue(17UL).getInt32(0), 11) << "values beyond the inline ones";

    context.addValue("a", 1);
    context.addValue("a", 2);
    EXPECT_EQ(context.getValue("a").getInt32(0), 2);
    EXPECT_TRUE(context.getValue("A").isEmpty());

    FormatStringContext copy = context;
    context.reset();
    EXPECT_TRUE(context.getValue("a").isEmpty());
    EXPECT_EQ(copy.getValue(std::string("a")).getInt32(0), 2);
}

TEST(FormatStringContextTest, BoundItemReadsItsRow)
{
    Table table;
    FormatStringContext context;
    context.addValue(1);
    context.addValue("x", 1);
    context.setModelIndex(table.getIndex(2, 1, ModelIndex()));
    EXPECT_EQ(context.getValue("x").getAsString(""), "x@2,1") << "earlier values are gone";

    struct Case {
        const char* name;
        const char* value; // null: empty; "<index>": a value holding an invalid index
    };
    const Case cases[] = {
        {"[3]", "display@2,3"},
        {"[3]sort", "sort@2,3"},
        {"['c4']", "display@2,4"},
        {"['c4']edit", "edit@2,4"},
        {"['']", nullptr},
        {"[']", nullptr},
        {"['zz']", nullptr},
        {"[-1]", nullptr},
        {"[9]", nullptr},
        {"[", "<index>"},
        {"[]", "<index>"},
        {"edit", "edit@2,1"},
    };
    for (const Case& c : cases) {
        const ModelValue value = context.getValue(c.name);
        if (!c.value)
            EXPECT_TRUE(value.isEmpty()) << c.name;
        else if (std::string(c.value) == "<index>")
            EXPECT_TRUE(value.is<ModelIndex>() && !value.get<ModelIndex>(ModelIndex(0, 0, 0, &table)).isValid()) << c.name;
        else
            EXPECT_EQ(value.getAsString("?"), c.value) << c.name;
    }
    EXPECT_EQ(context.getValue(2UL).getAsString(""), "display@2,2");
    EXPECT_TRUE(context.getValue(7UL).isEmpty());
    EXPECT_EQ(FormatString("{0} {4} {edit}|").format(context), "display@2,0 display@2,4 edit@2,1|");

    context.addValue(5);
    EXPECT_EQ(context.getValue(0UL).getInt32(0), 5) << "adding a value unbinds the item";
    EXPECT_TRUE(context.getValue(1UL).isEmpty());
}

// Binding an item drops the earlier values for good, and any later addValue drops the binding:
// neither the old named value nor the item's roles come back, whichever form added the value.
TEST(FormatStringContextTest, AddingAValueAfterABindingLeavesOnlyTheNewValue)
{
    Table table;
    const struct {
        const char* form;
        void (*add)(FormatStringContext&);
        long long position; // where the new value lands; -1: under the name "n"
    } cases[] = {
        {"positional", [](FormatStringContext& c) { c.addValue(ModelValue(5)); }, 0},
        {"named", [](FormatStringContext& c) { c.addValue(std::string("n"), ModelValue(5)); }, -1},
        {"at an index", [](FormatStringContext& c) { c.addValue(2, ModelValue(5)); }, 2},
    };
    for (const auto& c : cases) {
        FormatStringContext context;
        context.addValue(std::string("x"), ModelValue(1));
        context.addValue(ModelValue(1));
        context.setModelIndex(table.getIndex(2, 1, ModelIndex()));
        ASSERT_EQ(context.getValue("edit").getAsString(""), "edit@2,1") << c.form;
        c.add(context);
        EXPECT_TRUE(context.getValue("x").isEmpty()) << c.form;
        EXPECT_TRUE(context.getValue("edit").isEmpty()) << c.form;
        EXPECT_TRUE(context.getValue("[3]").isEmpty()) << c.form;
        if (c.position < 0) {
            EXPECT_EQ(context.getValue("n").getInt32(0), 5) << c.form;
            EXPECT_TRUE(context.getValue(0UL).isEmpty()) << c.form;
        } else {
            EXPECT_EQ(context.getValue(static_cast<unsigned long>(c.position)).getInt32(0), 5) << c.form;
            for (unsigned long i = 0; i < static_cast<unsigned long>(c.position); ++i)
                EXPECT_TRUE(context.getValue(i).isEmpty()) << c.form << " " << i;
        }
        // Another value later still does not bring the item back.
        context.addValue(ModelValue(7));
        EXPECT_TRUE(context.getValue("edit").isEmpty()) << c.form;
        EXPECT_TRUE(context.getValue("x").isEmpty()) << c.form;
    }
}

TEST(FormatStringContextTest, LocaleCurrencyAndOffsetDefaults)
{
    const std::string saved = GetProcessLocaleCode();
    SetProcessLocaleCode("ru_RU");
    FormatStringContext before;
    FormatStringContext::SetDefaultTZOffset(std::chrono::seconds(7200));
    FormatStringContext after;
    EXPECT_EQ(before.getLocaleCode(), "ru_RU");
    EXPECT_EQ(before.getCurrency(), "");
    EXPECT_EQ(before.getTZOffset().count(), 0);
    EXPECT_EQ(after.getTZOffset().count(), 7200);
    after.setLocaleCode("en_US");
    after.setCurrency("USD");
    after.reset();
    EXPECT_EQ(after.getLocaleCode(), "en_US");
    EXPECT_EQ(after.getCurrency(), "USD");
    FormatStringContext::SetDefaultTZOffset(std::chrono::seconds(0));
    SetProcessLocaleCode(saved);
}

} // namespace
} // namespace F2::l10n
