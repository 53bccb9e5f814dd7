#include <gtest/gtest.h>

#include "modelservice/Balance.h"

using namespace F2;

TEST(BalanceTest, TournamentByType)
{
    EXPECT_TRUE(Balance(1, ZrBalanceType::TOURNAMENT, 5, "USD").isTournament());
    for (auto type : {ZrBalanceType::REAL, ZrBalanceType::PRACTICE, ZrBalanceType::NONE})
        EXPECT_FALSE(Balance(1, type, 5, "USD").isTournament());
    const Balance balance(2, ZrBalanceType::REAL, 12.5, "EUR");
    EXPECT_EQ(balance.getAmount(), 12.5);
    EXPECT_EQ(balance.getCurrency(), "EUR");
}
