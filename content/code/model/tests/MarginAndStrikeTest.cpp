#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/NumericCast.h"
#include "model/ZrActive.h"
#include "model/ZrBet.h"

using namespace F2;

namespace {
MarginalQtyInfoDataPtr qty(const char* minQty, const char* step, std::string unit = "lots")
{
    return std::make_shared<const MarginalQtyInfoData>(tallyx::BigDecimal(std::string_view(minQty)),
                                                       tallyx::BigDecimal(std::string_view(step)), std::move(unit),
                                                       std::vector<std::string>{}, std::string(),
                                                       IImmutableFinisherField{});
}
} // namespace

TEST(MarginalQtyInfoDataTest, PrecisionMinimumAndUnitKeys)
{
    EXPECT_EQ(qty("0.5", "0.001")->getQuantityPrecision(), 3);
    EXPECT_EQ(qty("0.5", "1")->getQuantityPrecision(), 0);
    EXPECT_EQ(qty("0.5", "0.01")->getQuantityPrecision(), 2);
    EXPECT_EQ(qty("0.5", "1")->getMinQuantity().toString(), "1");
    EXPECT_EQ(qty("2", "1")->getMinQuantity().toString(), "2");

    struct Case {
        const char* unit;
        const char* key;
    };
    for (const Case& c : {Case{"lots", "desktop.lots"}, Case{"Barrels", "desktop.barrels"}, Case{"MMBTU", "desktop.mmbtu"},
                          Case{" oz ", "desktop.oz"}, Case{"\tbushels\r\n", "desktop.bushels"}, Case{"ounces", ""},
                          Case{"", ""}}) {
        EXPECT_EQ(qty("1", "1", c.unit)->getTypeTranslationKey(), c.key) << '"' << c.unit << '"';
    }
}

TEST(BetOEStrikeValuesDataTest, PriceValues)
{
    BetOEStrikeValuesData a;
    a.setPriceValues(0.4, 10);
    EXPECT_EQ(a.price, 0.4);
    EXPECT_EQ(a.contracts, 25);
    EXPECT_EQ(a.cost, 10.0);

    BetOEStrikeValuesData b;
    b.setPriceValues(0.3, 1);
    EXPECT_EQ(b.contracts, 3);
    EXPECT_EQ(b.cost, 3 * 0.3);

    for (double price : {0.0, -1.0, std::nan("")}) {
        BetOEStrikeValuesData none;
        none.setPriceValues(price, 10);
        EXPECT_FALSE(none.price || none.cost || none.offerCount || none.profit) << price;
        EXPECT_EQ(none.contracts, 0);
    }

    // A huge amount over a tiny price saturates the count.
    BetOEStrikeValuesData huge;
    huge.setPriceValues(1e-300, 1e300);
    EXPECT_EQ(huge.contracts, std::numeric_limits<std::int64_t>::max());
}

TEST(SaturatingCastTest, EndsOfTheRangeAndNaN)
{
    EXPECT_EQ(saturatingCast<std::int64_t>(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturatingCast<std::int64_t>(-1e300), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(saturatingCast<std::int64_t>(std::nan("")), 0);
    EXPECT_EQ(saturatingCast<std::int64_t>(9223372036854775807.0), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturatingCast<std::int64_t>(-2.9), -2);
    EXPECT_EQ(saturatingCast<std::uint32_t>(-5.0), 0u);
    EXPECT_EQ(saturatingCast<std::uint32_t>(7.9), 7u);
}
