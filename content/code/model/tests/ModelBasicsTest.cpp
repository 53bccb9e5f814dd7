#include <gtest/gtest.h>

#include "model/SyncTime.h"
#include "model/ZrOptionType.h"

using namespace F2;

TEST(ZrOptionTypeTest, WireNamesBothWays)
{
    struct Case {
        int value;
        const char* name;
    };
    for (const Case& c : {Case{1, "binary-option"}, Case{3, "turbo-option"}, Case{7, "digital-option"}, Case{8, "cfd"},
                          Case{9, "forex"}, Case{10, "crypto"}, Case{12, "fx-option"}, Case{15, "marginal-forex"},
                          Case{16, "marginal-cfd"}, Case{17, "marginal-crypto"}, Case{18, "exchange-option"},
                          Case{19, "blitz-option"}, Case{999, "boom-option"}}) {
        EXPECT_EQ(optionTypeToString(static_cast<ZrOptionType>(c.value)), c.name);
        EXPECT_EQ(static_cast<int>(optionTypeFromString(c.name)), c.value);
    }
    EXPECT_EQ(optionTypeToString(ZrOptionType::UNKNOWN), "");
    EXPECT_EQ(optionTypeToString(static_cast<ZrOptionType>(2)), "");
    EXPECT_EQ(optionTypeFromString("Binary"), ZrOptionType::UNKNOWN);
}

TEST(SyncTimeTest, OffsetAppliesAndSynchronisedFlagFollows)
{
    SyncTime::reset();
    EXPECT_FALSE(SyncTime::isTimeSynchronized());
    SyncTime::setServerOffset(std::chrono::hours(1));
    EXPECT_TRUE(SyncTime::isTimeSynchronized());
    const auto difference = SyncTime::getServerTime() - SyncTime::getSystemTime();
    EXPECT_GT(difference, std::chrono::minutes(59));
    EXPECT_LT(difference, std::chrono::minutes(61));
    SyncTime::reset();
    EXPECT_FALSE(SyncTime::isTimeSynchronized());
}
