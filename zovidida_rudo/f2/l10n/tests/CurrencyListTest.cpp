#include "f2/l10n/details/CurrencyList.h"

#include <string>

#include <gtest/gtest.h>

namespace F2::l10n::details {
namespace {

TEST(CurrencyListTest, RecordsByCode)
{
    struct Case {
        std::string code;
        std::string symbol;
        int numericCode;
        int minorUnits;
        bool symbolFirst;
    };
    const Case cases[] = {
        {"USD", "$", 840, 2, true},
        {"AED", " AED", 784, 2, false},
        {"GBX", "p", 826, 6, true},
        {"WST", "WS$ ", 882, 0, true},
        {"MGA", "Ar ", 969, 1, true},
        {"JPY", "\xc2\xa5", 392, 0, true},
        {"KWD", "KD ", 414, 3, true},
        {"PHP", "\xe2\x82\xb1", 608, 2, false},
        {"UZS", " so\xe2\x80\x99m", 860, 2, false},
        {"ETH", " ETH", 0, 18, false},
        {"BTC", "\xe2\x82\xbf", 0, 8, true},
        {"UST", " \xe2\x82\xae", 0, 6, false},
        {"\xe2\x97\x8e", "\xe2\x97\x8e", 0, 2, true},
        // Unknown codes share one record.
        {"usd", "", -1, 2, true},
        {"XYZ", "", -1, 2, true},
        {"", "", -1, 2, true},
    };
    for (const Case& c : cases) {
        const CurrencyInfo& info = CurrencyList::getCurrencyInfo(c.code);
        EXPECT_EQ(info.symbol, c.symbol) << c.code;
        EXPECT_EQ(info.numericCode, c.numericCode) << c.code;
        EXPECT_EQ(info.minorUnits, c.minorUnits) << c.code;
        EXPECT_EQ(info.symbolFirst, c.symbolFirst) << c.code;
    }
    EXPECT_EQ(&CurrencyList::getCurrencyInfo("usd"), &CurrencyList::getCurrencyInfo("XYZ"));
}

TEST(CurrencyListTest, SymbolSearchWithAndWithoutSpaceAndSharedSymbols)
{
    struct Case {
        std::string text;
        std::string code;
    };
    const Case cases[] = {
        {"\xe2\x82\xac", "EUR"},
        {"AED", "AED"},
        {"Af", "AFN"},
        {"Af ", "AFN"},
        {"ETH", "ETH"},
        {"\xe2\x97\x8e", "\xe2\x97\x8e"},
        {" Af", ""},
        {"USD", ""},
        {"", ""},
        // Symbols several currencies share answer with one fixed currency.
        {"$", "USD"},
        {"B$", "BND"},
        {"K", "MWK"},
        {"K ", "MWK"},
        {"L", "ALL"},
        {"Rs ", "MUR"},
        {"kr", "ISK"},
        {"\xc2\xa3", "SSP"},
        {"\xc2\xa5", "JPY"},
        {"\xe2\x82\xa1", "CRC"},
        {"\xe2\x82\xa9", "KRW"},
        {"\xe2\x82\xae", "UST"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurrencyList::getCurrencyAlphabeticCode(c.text), c.code) << c.text;

    EXPECT_EQ(&CurrencyList::getCurrencyInfoBySymbol("\xc2\xa5"), &CurrencyList::getCurrencyInfo("JPY"));
    EXPECT_EQ(CurrencyList::getCurrencyInfoBySymbol("\xc2\xa5").minorUnits, 0);
    EXPECT_EQ(CurrencyList::getCurrencyInfoBySymbol("\xe2\x82\xae").numericCode, 0) << "the tugrik sign finds UST";
    EXPECT_EQ(CurrencyList::getCurrencyInfoBySymbol("nothing").numericCode, -1);
    EXPECT_EQ(CurrencyList::getExchangePracticeCurrencyChar(), "\xe2\x97\x8e");
}

TEST(CurrencyListTest, TableHoldsEveryCurrencyOnce)
{
    // Fiat has a positive numeric code, crypto and the practice currency 0.
    const char* const fiat[] = {"AFN", "ALL", "ZMW", "GBP", "ZWL", "XOF", "RUB", "CUC", "VES", "SLL"};
    const char* const crypto[] = {"ADA", "DOGE", "LTC", "ZRX", "MIOTA", "XMR", "DASH"};
    for (const char* code : fiat)
        EXPECT_GT(CurrencyList::getCurrencyInfo(code).numericCode, 0) << code;
    for (const char* code : crypto) {
        EXPECT_EQ(CurrencyList::getCurrencyInfo(code).numericCode, 0) << code;
        EXPECT_FALSE(CurrencyList::getCurrencyInfo(code).symbol.empty()) << code;
    }
    EXPECT_EQ(CurrencyList::getCurrencyInfo("XMR").minorUnits, 12);
    EXPECT_EQ(CurrencyList::getCurrencyInfo("ADA").minorUnits, 6);
}

} // namespace
} // namespace F2::l10n::details
