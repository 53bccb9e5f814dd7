#include <gtest/gtest.h>

#include "model/ZrExpiration.h"

using namespace F2;

TEST(ZrExpirationTest, LengthsAndTypesBothWays)
{
    const std::int64_t lengths[] = {60, 300, 900, 1800, 3600, 10800, 21600, 86400, 604800, 2592000};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(static_cast<int>(getExpirationType(lengths[i])), i + 1) << lengths[i];
        EXPECT_EQ(getExpirationDuration(static_cast<ZrExpTimeType>(i + 1)), lengths[i]);
    }
    for (std::int64_t seconds : {59, 61, 0, -60, 2592001})
        EXPECT_EQ(getExpirationType(seconds), ZrExpTimeType::NONE) << seconds;
    for (int value : {0, 11, -1, 1000})
        EXPECT_EQ(getExpirationDuration(static_cast<ZrExpTimeType>(value)), 0) << value;
}

TEST(ZrExpirationTest, DecimalTexts)
{
    EXPECT_EQ(expirationTypeToString(ZrExpTimeType::T30M), "1800");
    EXPECT_EQ(expirationTypeToString(ZrExpTimeType::NONE), "0");
    EXPECT_EQ(expirationTypeToString(static_cast<ZrExpTimeType>(11)), "0");

    struct Case {
        const char* text;
        int type;
    };
    for (const Case& c : {Case{"60", 1}, Case{" 900", 3}, Case{"60abc", 1}, Case{"2592000", 10}, Case{"", 0},
                          Case{"abc", 0}, Case{"61", 0}, Case{"-60", 0}}) {
        EXPECT_EQ(static_cast<int>(expirationTypeFromString(c.text)), c.type) << '"' << c.text << '"';
    }
    // The thirty-minute type has no table name.
    EXPECT_EQ(enumToString(ZrExpTimeType::T30M), "");
}

TEST(ZrExpirationTest, SizeTableEndsAtOneHour)
{
    struct Case {
        int type;
        int size;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 60}, Case{2, 300}, Case{3, 900}, Case{4, 1800}, Case{5, 3600}, Case{6, -1},
                          Case{10, -1}, Case{-1, -1}, Case{11, -1}}) {
        EXPECT_EQ(expirationTypeToSize(static_cast<ZrExpTimeType>(c.type)), c.size) << c.type;
    }
    EXPECT_EQ(getExpirationDuration(ZrExpTimeType::T3H), 10800);
}
