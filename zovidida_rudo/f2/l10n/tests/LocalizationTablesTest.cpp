#include "f2/l10n/details/LocalizationTables.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "f2/l10n/FormatStringContext.h"
#include "f2/l10n/LocalizationSeam.h"

namespace F2::l10n::details {
namespace {

std::string write(const MessagePart* message, long long a, long long b, long long c)
{
    FormatStringContext context;
    context.addValue(ModelValue(a));
    context.addValue(ModelValue(b));
    context.addValue(ModelValue(c));
    OutputBuffer buffer;
    if (message)
        message->write(buffer, context);
    return std::string(buffer.data(), buffer.size());
}

class LocalizationTablesTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedLocale = GetProcessLocaleCode();
        SetProcessLocaleCode("en_US");
    }
    void TearDown() override { SetProcessLocaleCode(m_savedLocale); }

    std::string m_savedLocale;
};

TEST_F(LocalizationTablesTest, EveryRecordParsed)
{
    const char* const codes[] = {"en_US", "es_ES", "pt_PT", "id_ID", "de_DE", "ru_RU", "fr_FR", "it_IT", "cn_CN",
                                 "ko_KO", "th_TH", "tr_TR", "sv_SE", "vi_VN", "hi_IN", "hl_IN", "zh_CN"};
    for (const char* code : codes) {
        for (const MessagePart* m : LocalizationTables::GetShortDateLocalizationInfo(code).months)
            EXPECT_NE(m, nullptr) << code;
        for (const MessagePart* m : LocalizationTables::GetLongDateLocalizationInfo(code).months)
            EXPECT_NE(m, nullptr) << code;
        for (const MessagePart* m : LocalizationTables::GetShortDurationLocalizationInfo(code).entries)
            EXPECT_NE(m, nullptr) << code;
        for (const MessagePart* m : LocalizationTables::GetLongDurationLocalizationInfo(code).entries)
            EXPECT_NE(m, nullptr) << code;
    }
}

TEST_F(LocalizationTablesTest, UnknownCodesFallBackToEnglish)
{
    const auto& english = LocalizationTables::GetLongDurationLocalizationInfo("en_US");
    EXPECT_NE(&LocalizationTables::GetLongDurationLocalizationInfo("ru_RU"), &english);
    for (const char* code : {"ru_ru", "ru", "", "th_TH"})
        EXPECT_EQ(&LocalizationTables::GetLongDurationLocalizationInfo(code), &english) << code;
    EXPECT_EQ(&LocalizationTables::GetShortDurationLocalizationInfo("de_DE"),
              &LocalizationTables::GetShortDurationLocalizationInfo("en_US"));

    // Chinese month words are keyed cn_CN, Chinese duration words zh_CN.
    EXPECT_EQ(write(LocalizationTables::GetShortDateLocalizationInfo("zh_CN").months[0], 2024, 1, 5), "05 Jan");
    EXPECT_EQ(write(LocalizationTables::GetShortDateLocalizationInfo("cn_CN").months[0], 2024, 1, 5),
              "05 \xe4\xb8\x80\xe6\x9c\x88");
    EXPECT_EQ(write(LocalizationTables::GetShortDurationLocalizationInfo("zh_CN").entries[0], 3, 0, 0),
              "3 \xe5\xb0\x8f\xe6\x97\xb6");
    EXPECT_EQ(write(LocalizationTables::GetShortDurationLocalizationInfo("cn_CN").entries[0], 3, 0, 0), "3 h");
}

TEST_F(LocalizationTablesTest, EntriesJoinTheUnitTexts)
{
    const auto& longEn = LocalizationTables::GetLongDurationLocalizationInfo("en_US");
    const char* const expected[] = {"2 hours", "1 minute", "3 seconds", "2 hours 1 minute", "1 minute 3 seconds",
                                    "2 hours 1 minute 3 seconds"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(write(longEn.entries[static_cast<std::size_t>(i)], 2, 1, 3), expected[i]) << i;

    // Hinglish inflects the hours only in the full entry.
    const auto& hinglish = LocalizationTables::GetLongDurationLocalizationInfo("hl_IN");
    EXPECT_EQ(write(hinglish.entries[0], 2, 0, 0), "2 ghanta");
    EXPECT_EQ(write(hinglish.entries[3], 2, 1, 0), "2 ghanta 1 minute");
    EXPECT_EQ(write(hinglish.entries[5], 2, 1, 1), "2 ghante 1 minute 1 sekand");

    EXPECT_EQ(write(LocalizationTables::GetLongDateLocalizationInfo("es_ES").months[8], 2024, 9, 7),
              "07 de septiembre 2024");
    EXPECT_EQ(write(LocalizationTables::GetShortDateLocalizationInfo("tr_TR").months[1], 2024, 2, 29),
              "29 \xc5\x9eub");
}

TEST_F(LocalizationTablesTest, FirstLookupsFromManyThreadsSeeOneTable)
{
    std::vector<std::thread> threads;
    std::atomic<const void*> seen[8] = {};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            seen[i] = &LocalizationTables::GetShortDateLocalizationInfo(i % 2 ? "de_DE" : "fr_FR");
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(seen[i].load(), seen[i % 2].load());
}

} // namespace
} // namespace F2::l10n::details
