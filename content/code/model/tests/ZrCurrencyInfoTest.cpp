#include <gtest/gtest.h>

#include <cmath>

#include "model/ZrCurrencyInfo.h"

using namespace F2;

TEST(ZrCurrencyInfoTest, DefaultsAreDistinctAndEqual)
{
    const auto a = ZrCurrencyInfoData::createDefault();
    const auto b = ZrCurrencyInfoData::createDefault();
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->name, "USD");
    EXPECT_EQ(a->maxDealAmount, 5000.0);
    EXPECT_EQ(a->minorUnits, 2);
    EXPECT_EQ(a->image, "");
}

TEST(ZrCurrencyInfoTest, EqualityComparesNumbersOnly)
{
    const auto base = ZrCurrencyInfoData::createDefault();
    for (const auto& other : {base->set_name("EUR"), base->set_symbol("€"), base->set_mask("%s €"),
                              base->set_description("Euro"), base->set_image("eur.png")}) {
        EXPECT_TRUE(base->isEqual(*other));
    }
    for (const auto& other : {base->set_id(1), base->set_minorUnits(3), base->set_rateUsd(1.0 + 1e-15),
                              base->set_rate(std::nan("")), base->set_minDealAmount(2), base->set_maxDealAmount(4999)}) {
        EXPECT_FALSE(base->isEqual(*other));
        EXPECT_FALSE(other->isEqual(*base));
    }
    const auto withNaN = base->set_rateUsd(std::nan(""));
    EXPECT_FALSE(withNaN->isEqual(*withNaN));
}

TEST(ZrCurrencyInfoTest, MaskReplacesEveryPlaceholder)
{
    const auto base = ZrCurrencyInfoData::createDefault();
    EXPECT_EQ(base->set_mask("$%s")->valueToCurrencyString(12.5), "$12.5");
    EXPECT_EQ(base->set_mask("%s / %s")->valueToCurrencyString(3.0), "3 / 3");
    EXPECT_EQ(base->set_mask("no amount")->valueToCurrencyString(7.25), "no amount");
    EXPECT_EQ(base->set_mask("%%s%")->valueToCurrencyString(1.5), "%1.5%");
}
