#include <gtest/gtest.h>

#include <string>

#include "mv/utils/MVTimeUtils.h"

namespace F2 {
namespace {

struct NameCase {
    const char* what;
    UString actual;
    const char* expected;
};

TEST(MVTimeNamesTest, MonthAndWeekDayLookups)
{
    const NameCase cases[] = {
        { "month clamps low", MVTimeUtils::getMonthName(-3, "en"), "January" },
        { "month clamps high", MVTimeUtils::getMonthName(15, "en"), "December" },
        { "weekday clamps high", MVTimeUtils::getWeekDayName(9, "de"), "samstag" },
        { "weekday clamps low", MVTimeUtils::getWeekDayName(-1, "fr"), "dimanche" },
        { "russian month", MVTimeUtils::getMonthName(4, "ru"), "Май" },
        { "swedish is se", MVTimeUtils::getMonthName(4, "se"), "Maj" },
        { "sv is not a code", MVTimeUtils::getMonthName(4, "sv"), "May" },
        { "chinese short is full", MVTimeUtils::getMonthNameShort(4, "cn"), "五月" },
        { "korean short weekday is full", MVTimeUtils::getWeekDayNameShort(1, "kr"), "월요일" },
        { "portuguese weekdays are english", MVTimeUtils::getWeekDayName(2, "pt"), "tuesday" },
        { "norwegian short weekdays are english", MVTimeUtils::getWeekDayNameShort(3, "no"), "WED" },
        { "turkish short month", MVTimeUtils::getMonthNameShort(1, "tr"), "Şub" },
        { "codes are case-sensitive", MVTimeUtils::getMonthName(0, "EN"), "January" },
        { "three letters fall back", MVTimeUtils::getMonthName(0, "eng"), "January" },
        { "empty code falls back", MVTimeUtils::getMonthName(2, ""), "March" },
        { "unknown code falls back", MVTimeUtils::getWeekDayNameShort(0, "xx"), "SUN" },
        { "french short month", MVTimeUtils::getMonthNameShort(7, "fr"), "Aout" },
        { "indonesian short weekday", MVTimeUtils::getWeekDayNameShort(6, "id"), "Sab" },
        { "polish short weekday", MVTimeUtils::getWeekDayNameShort(3, "pl"), "ŚR" },
        { "italian weekday", MVTimeUtils::getWeekDayName(1, "it"), "lunedì" },
        { "dutch short month", MVTimeUtils::getMonthNameShort(2, "nl"), "Mrt" },
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(c.actual.toUtf8(), c.expected) << c.what;
}

TEST(MVTimeNamesTest, DateLibraryMonthsAreOneBased)
{
    EXPECT_EQ(MVTimeUtils::getMonthName(date::month(12), "en"), "December");
    EXPECT_EQ(MVTimeUtils::getMonthName(date::month(1), "de"), "Januar");
    EXPECT_EQ(MVTimeUtils::getMonthNameShort(date::month(3), "de"), "Mär");
    // Outside 1..12 the clamping of the index applies.
    EXPECT_EQ(MVTimeUtils::getMonthName(date::month(0), "en"), "January");
    EXPECT_EQ(MVTimeUtils::getMonthName(date::month(13), "en"), "December");
}

TEST(MVTimeNamesTest, TablesHaveTheirSizesAndNoEmptyEntries)
{
    const UString* months[] = { MVTimeUtils::monthsEN, MVTimeUtils::monthsRU, MVTimeUtils::monthsTR,
        MVTimeUtils::monthsID, MVTimeUtils::monthsENShort, MVTimeUtils::monthsTRShort };
    for (const UString* table : months) {
        for (int i = 0; i < 12; ++i)
            EXPECT_FALSE(table[i].empty());
    }
    EXPECT_EQ(MVTimeUtils::numbersCN[27].toUtf8(), "九十");
    EXPECT_EQ(MVTimeUtils::numbersKR[0].toUtf8(), "공");
    EXPECT_EQ(MVTimeUtils::daysIDShort[6].toUtf8(), "Sab");
}

TEST(MVTimeNamesTest, HourAndMinuteWords)
{
    const NameCase cases[] = {
        { "english hour", MVTimeUtils::getHourName(21, "en"), "twenty-one" },
        { "english round hour", MVTimeUtils::getHourName(20, "en"), "twenty" },
        { "english teen hour", MVTimeUtils::getHourName(13, "en"), "thirteen" },
        { "english minute", MVTimeUtils::getMinuteName(5, "en"), "zero-five" },
        { "english minute 45", MVTimeUtils::getMinuteName(45, "en"), "forty-five" },
        { "dutch uses english", MVTimeUtils::getHourName(7, "nl"), "seven" },
        { "russian minute 0", MVTimeUtils::getMinuteName(0, "ru"), "ноль-ноль" },
        { "russian hour 22", MVTimeUtils::getHourName(22, "ru"), "двадцать-два" },
        { "spanish hour 22", MVTimeUtils::getHourName(22, "es"), "ventidos" },
        { "spanish hour 20", MVTimeUtils::getHourName(20, "es"), "veinte" },
        { "spanish minute 35", MVTimeUtils::getMinuteName(35, "es"), "treinta-y-cinco" },
        { "spanish minute 40", MVTimeUtils::getMinuteName(40, "es"), "cuarenta" },
        { "swedish minute 23", MVTimeUtils::getMinuteName(23, "se"), "tjugotre" },
        { "swedish minute 31", MVTimeUtils::getMinuteName(31, "se"), "trettio-ett" },
        { "polish hour 23", MVTimeUtils::getHourName(23, "pl"), "dwadzieścia trzy" },
        { "polish hour 20", MVTimeUtils::getHourName(20, "pl"), "dwadzieścia" },
        { "polish minute 7", MVTimeUtils::getMinuteName(7, "pl"), "zero-siedem" },
        { "polish minute 23", MVTimeUtils::getMinuteName(23, "pl"), "dwadzieścia trzy" },
        { "indonesian hour 21", MVTimeUtils::getHourName(21, "id"), "duapuluh satu" },
        { "indonesian minute 3", MVTimeUtils::getMinuteName(3, "id"), "nol-tiga" },
        { "indonesian ten", MVTimeUtils::getMinuteName(10, "id"), "puluh" },
        { "german hour 20", MVTimeUtils::getHourName(20, "de"), "Zwanzig" },
        { "german hour 21", MVTimeUtils::getHourName(21, "de"), " EinsundZwanzig" },
        { "german hour 23", MVTimeUtils::getHourName(23, "de"), " DreiundZwanzig" },
        { "german hour 30", MVTimeUtils::getHourName(30, "de"), "undDreizig" },
        { "german minute 21", MVTimeUtils::getMinuteName(21, "de"), "EinsundZwanzig" },
        { "german minute 20", MVTimeUtils::getMinuteName(20, "de"), "Zwanzig" },
        { "german minute 16", MVTimeUtils::getMinuteName(16, "de"), "Sechszehn" },
        { "french minute 30", MVTimeUtils::getMinuteName(30, "fr"), "Trente" },
        { "french minute 41", MVTimeUtils::getMinuteName(41, "fr"), "Quarante et Un" },
        { "french minute 42", MVTimeUtils::getMinuteName(42, "fr"), "Quarante-Deux" },
        { "french minute 20", MVTimeUtils::getMinuteName(20, "fr"), "Vingt" },
        { "french minute 4", MVTimeUtils::getMinuteName(4, "fr"), "zéro-Quatre" },
        { "french hour 21", MVTimeUtils::getHourName(21, "fr"), "Vingt et Un" },
        { "italian uses english", MVTimeUtils::getMinuteName(99, "it"), "ninety-nine" },
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(c.actual.toUtf8(), c.expected) << c.what;
}

TEST(MVTimeNamesTest, NumbersOutsideTheTablesGiveEmptyText)
{
    for (const char* language : { "en", "ru", "es", "se", "pl", "id", "de", "fr" }) {
        EXPECT_TRUE(MVTimeUtils::getHourName(-1, language).empty()) << language;
        EXPECT_TRUE(MVTimeUtils::getMinuteName(100, language).empty()) << language;
        EXPECT_FALSE(MVTimeUtils::getMinuteName(99, language).empty()) << language;
    }
}

} // namespace
} // namespace F2
