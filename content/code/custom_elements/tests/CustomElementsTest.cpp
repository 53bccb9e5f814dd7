#include <gtest/gtest.h>

#include "custom_elements/ExchangeOrderbookData.h"
#include "custom_elements/ZrActiveCategory.h"

using namespace F2;

TEST(ExchangeOrderbookDataTest, AskAndBidStrikeValues)
{
    ExchangeOrderbookData book;
    EXPECT_EQ(book.getStrikeValues(10, ExchangeOrderbookData::Side::Ask), nullptr);
    EXPECT_EQ(book.getStrikeValues(10, ExchangeOrderbookData::Side::Bid), nullptr);

    book.bestAsk = ExchangeOrderbookData::BestPrice{0.4, 7};
    book.bestBid = ExchangeOrderbookData::BestPrice{0.75, 3};
    const auto ask = book.getStrikeValues(10, ExchangeOrderbookData::Side::Ask);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->price, 0.4);
    EXPECT_EQ(ask->contracts, 25);
    EXPECT_EQ(ask->offerCount, 7.0);
    EXPECT_DOUBLE_EQ(*ask->profit, 10 / 0.4 - 10);

    const auto bid = book.getStrikeValues(10, ExchangeOrderbookData::Side::Bid);
    ASSERT_NE(bid, nullptr);
    EXPECT_EQ(bid->price, 0.75);
    EXPECT_EQ(bid->contracts, 40);
    EXPECT_DOUBLE_EQ(*bid->cost, 40 * 0.25);
    EXPECT_EQ(bid->offerCount, 3.0);
    EXPECT_DOUBLE_EQ(*bid->profit, *bid->cost / 0.25 - *bid->cost);

    // A best bid of 1 leaves no price to buy at: the record has no cost and no profit.
    book.bestBid = ExchangeOrderbookData::BestPrice{1.0, 3};
    const auto full = book.getStrikeValues(10, ExchangeOrderbookData::Side::Bid);
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(full->cost || full->profit);
    EXPECT_EQ(full->price, 1.0);
}

TEST(ZrActiveCategoryTest, TableLookupWithEmptyDefault)
{
    ZrActiveCategory::clear();
    EXPECT_EQ(ZrActiveCategory::getActiveCategory(5, ZrOptionType::CFD)->getCategory(), "");
    ZrActiveCategory::setActiveCategory(5, ZrOptionType::CFD, "Commodity");
    EXPECT_EQ(ZrActiveCategory::getActiveCategory(5, ZrOptionType::CFD)->getCategory(), "Commodity");
    EXPECT_EQ(ZrActiveCategory::getActiveCategory(5, ZrOptionType::MARGINAL_CFD)->getCategory(), "");
    ZrActiveCategory::clear();
}
