#include "f2/l10n/details/CurrencyList.h"

#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

namespace F2::l10n::details {

namespace {

struct CurrencyEntry {
    const char* code;
    CurrencyInfo info;
};

// National and market currencies by code (GBX after GBP), then cryptocurrencies by code.
const CurrencyEntry kCurrencies[] = {
    {"AED", {" AED", 784, 2, false}},
    {"AFN", {"Af ", 971, 2, true}},
    {"ALL", {"L ", 8, 2, true}},
    {"AMD", {"֏", 51, 2, true}},
    {"ANG", {"NAƒ ", 532, 2, true}},
    {"AOA", {"Kz ", 973, 2, true}},
    {"ARS", {" ARS", 32, 2, false}},
    {"AUD", {"A$", 36, 2, true}},
    {"AWG", {"Afl. ", 533, 2, true}},
    {"AZN", {"₼", 944, 2, true}},
    {"BAM", {"KM ", 977, 2, true}},
    {"BBD", {"Bds$", 52, 2, true}},
    {"BDT", {"৳", 50, 2, true}},
    {"BGN", {" лв", 975, 2, false}},
    {"BHD", {"BD ", 48, 3, true}},
    {"BIF", {"FBu ", 108, 0, true}},
    {"BMD", {"BD$", 60, 2, true}},
    {"BND", {"B$", 96, 2, true}},
    {"BOB", {"Bs ", 68, 2, true}},
    {"BRL", {"R$", 986, 2, true}},
    {"BSD", {"B$", 44, 2, true}},
    {"BTN", {"Nu. ", 64, 2, true}},
    {"BWP", {"P ", 72, 2, true}},
    {"BYN", {"р. ", 933, 2, true}},
    {"BZD", {"BZ$", 84, 2, true}},
    {"CAD", {"CA$", 124, 2, true}},
    {"CDF", {"FC ", 976, 2, true}},
    {"CHF", {"CHF ", 756, 2, true}},
    {"CLP", {" CLP", 152, 0, false}},
    {"CNY", {"¥", 156, 2, true}},
    {"COP", {"CO$ ", 170, 2, true}},
    {"CRC", {"₡", 188, 2, true}},
    {"CUC", {"$", 931, 2, true}},
    {"CUP", {"$MN", 192, 2, true}},
    {"CVE", {"Esc ", 132, 2, true}},
    {"CZK", {"Kč", 203, 2, true}},
    {"DJF", {"Fdj ", 262, 0, true}},
    {"DKK", {"kr ", 208, 2, true}},
    {"DOP", {"RD$", 214, 2, true}},
    {"DZD", {"DA ", 12, 2, true}},
    {"EGP", {"E£", 818, 2, true}},
    {"ERN", {"Nkf ", 232, 2, true}},
    {"ETB", {"Br ", 230, 2, true}},
    {"EUR", {"€", 978, 2, true}},
    {"FJD", {"FJ$", 242, 2, true}},
    {"FKP", {"£", 238, 2, true}},
    {"GBP", {"£", 826, 2, true}},
    {"GBX", {"p", 826, 6, true}},
    {"GEL", {"₾", 981, 2, true}},
    {"GHS", {"GH¢ ", 936, 2, true}},
    {"GIP", {"£", 292, 2, true}},
    {"GMD", {"D ", 270, 2, true}},
    {"GNF", {"FG ", 324, 0, true}},
    {"GTQ", {"Q ", 320, 2, true}},
    {"GYD", {"GY$", 328, 2, true}},
    {"HKD", {"HK$", 344, 2, true}},
    {"HNL", {"L ", 340, 2, true}},
    {"HRK", {"kn ", 191, 2, true}},
    {"HTG", {"G ", 332, 2, true}},
    {"HUF", {"Ft ", 348, 2, true}},
    {"IDR", {"Rp ", 360, 2, true}},
    {"ILS", {"₪", 376, 2, true}},
    {"INR", {"₹", 356, 2, true}},
    {"IQD", {" IQD", 368, 3, false}},
    {"IRR", {"﷼", 364, 2, true}},
    {"ISK", {"kr ", 352, 0, true}},
    {"JMD", {"J$", 388, 2, true}},
    {"JOD", {" JOD", 400, 3, false}},
    {"JPY", {"¥", 392, 0, true}},
    {"KES", {"KSh ", 404, 2, true}},
    {"KGS", {" сом", 417, 2, false}},
    {"KHR", {"៛", 116, 2, true}},
    {"KMF", {"CF ", 174, 0, true}},
    {"KPW", {"₩", 408, 2, true}},
    {"KRW", {"₩", 410, 0, true}},
    {"KWD", {"KD ", 414, 3, true}},
    {"KYD", {"CI$", 136, 2, true}},
    {"KZT", {"₸", 398, 2, true}},
    {"LAK", {"₭", 418, 2, true}},
    {"LBP", {"L£ ", 422, 2, true}},
    {"LKR", {"Rs ", 144, 2, true}},
    {"LRD", {"L$", 430, 2, true}},
    {"LSL", {"L ", 426, 2, true}},
    {"LYD", {"LD ", 434, 3, true}},
    {"MAD", {"DH ", 504, 2, true}},
    {"MDL", {"L ", 498, 2, true}},
    {"MGA", {"Ar ", 969, 1, true}},
    {"MKD", {" ден", 807, 2, false}},
    {"MMK", {"K ", 104, 2, true}},
    {"MNT", {"₮", 496, 2, true}},
    {"MOP", {"MOP$ ", 446, 2, true}},
    {"MRU", {"UM ", 929, 1, true}},
    {"MUR", {"Rs ", 480, 2, true}},
    {"MVR", {"Rf ", 462, 2, true}},
    {"MWK", {"K ", 454, 2, true}},
    {"MXN", {"Mex$", 484, 2, true}},
    {"MYR", {"RM ", 458, 2, true}},
    {"MZN", {"MT ", 943, 2, true}},
    {"NAD", {"N$", 516, 2, true}},
    {"NGN", {"₦", 566, 2, true}},
    {"NIO", {"C$", 558, 2, true}},
    {"NOK", {"kr ", 578, 2, true}},
    {"NPR", {"Rs ", 524, 2, true}},
    {"NZD", {"NZ$", 554, 2, true}},
    {"OMR", {"R.O. ", 512, 3, true}},
    {"PAB", {"B/. ", 590, 2, true}},
    {"PEN", {"S/ ", 604, 2, true}},
    {"PGK", {"K ", 598, 2, true}},
    {"PHP", {"₱", 608, 2, false}},
    {"PKR", {"Rs ", 586, 2, true}},
    {"PLN", {"zł ", 985, 2, true}},
    {"PYG", {"₲", 600, 0, true}},
    {"QAR", {"QR ", 634, 2, true}},
    {"RON", {"L ", 946, 2, true}},
    {"RSD", {" дин", 941, 2, false}},
    {"RUB", {" ₽", 643, 2, false}},
    {"RWF", {"FRW ", 646, 0, true}},
    {"SAR", {" SAR", 682, 2, false}},
    {"SBD", {"SI$", 90, 2, true}},
    {"SCR", {"SR ", 690, 2, true}},
    {"SDG", {" SDG", 938, 2, false}},
    {"SEK", {"kr ", 752, 2, true}},
    {"SGD", {"S$", 702, 2, true}},
    {"SHP", {"£", 654, 2, true}},
    {"SLL", {"Le ", 694, 2, true}},
    {"SOS", {"Sh. ", 706, 2, true}},
    {"SRD", {" SRD", 968, 2, false}},
    {"SSP", {"£", 728, 2, true}},
    {"STN", {"Db ", 930, 2, true}},
    {"SVC", {"₡", 222, 2, true}},
    {"SYP", {"£", 760, 2, true}},
    {"SZL", {"L ", 748, 2, true}},
    {"THB", {"฿", 764, 2, true}},
    {"TJS", {"SM ", 972, 2, true}},
    {"TMT", {"T ", 934, 2, true}},
    {"TND", {"DT ", 788, 3, true}},
    {"TOP", {"T$", 776, 2, true}},
    {"TRY", {"₺", 949, 2, true}},
    {"TTD", {"TT$", 780, 2, true}},
    {"TWD", {"NT$ ", 901, 2, true}},
    {"TZS", {"TSh ", 834, 2, true}},
    {"UAH", {"₴", 980, 2, true}},
    {"UGX", {"UGX ", 800, 0, true}},
    {"USD", {"$", 840, 2, true}},
    {"UYU", {"$U", 858, 2, true}},
    {"UZS", {" so’m", 860, 2, false}},
    {"VES", {"Bs. ", 928, 2, true}},
    {"VND", {"₫", 704, 0, true}},
    {"VUV", {"VT ", 548, 0, true}},
    {"WST", {"WS$ ", 882, 0, true}},
    {"XAF", {" FCFA", 950, 0, false}},
    {"XCD", {"EC$", 951, 2, true}},
    {"XOF", {" CFA", 952, 0, false}},
    {"XPF", {"F ", 953, 0, true}},
    {"YER", {" YER", 886, 2, false}},
    {"ZAR", {"R ", 710, 2, true}},
    {"ZMW", {"K ", 967, 2, true}},
    {"ZWL", {" ZWL", 932, 2, false}},
    {"ADA", {" ADA", 0, 6, false}},
    {"AION", {" AION", 0, 6, false}},
    {"ARDR", {" ARDR", 0, 6, false}},
    {"ARK", {" ARK", 0, 6, false}},
    {"BCH", {" BCH", 0, 8, false}},
    {"BCN", {" BCN", 0, 6, false}},
    {"BNT", {" BNT", 0, 6, false}},
    {"BTC", {"₿", 0, 8, true}},
    {"BTM", {" BTM", 0, 6, false}},
    {"BTS", {" BTS", 0, 6, false}},
    {"CNX", {" CNX", 0, 6, false}},
    {"DAI", {" DAI", 0, 6, false}},
    {"DASH", {" DASH", 0, 8, false}},
    {"DCN", {" DCN", 0, 6, false}},
    {"DCR", {" DCR", 0, 6, false}},
    {"DEX", {" DEX", 0, 6, false}},
    {"DGB", {" DGB", 0, 6, false}},
    {"DOGE", {"Ð", 0, 6, true}},
    {"ELA", {" ELA", 0, 6, false}},
    {"EOS", {" EOS", 0, 6, false}},
    {"ETH", {" ETH", 0, 18, false}},
    {"ETN", {" ETN", 0, 6, false}},
    {"ETP", {" ETP", 0, 6, false}},
    {"EURS", {" EURS", 0, 6, false}},
    {"FCT", {" FCT", 0, 6, false}},
    {"GNT", {" GNT", 0, 6, false}},
    {"GXS", {" GXS", 0, 6, false}},
    {"HC", {" HC", 0, 6, false}},
    {"HOT", {" HOT", 0, 6, false}},
    {"ICX", {" ICX", 0, 6, false}},
    {"IOST", {" IOST", 0, 6, false}},
    {"KMD", {" KMD", 0, 6, false}},
    {"LINK", {" LINK", 0, 6, false}},
    {"LKY", {" LKY", 0, 6, false}},
    {"LRC", {" LRC", 0, 6, false}},
    {"LSK", {" LSK", 0, 6, false}},
    {"LTC", {"Ł", 0, 8, true}},
    {"MAID", {" MAID", 0, 6, false}},
    {"MANA", {" MANA", 0, 6, false}},
    {"MGO", {" MGO", 0, 6, false}},
    {"MIOTA", {" MIOTA", 0, 6, false}},
    {"MITH", {" MITH", 0, 6, false}},
    {"MKR", {" MKR", 0, 6, false}},
    {"MOAC", {" MOAC", 0, 6, false}},
    {"MONA", {" MONA", 0, 6, false}},
    {"NANO", {" NANO", 0, 6, false}},
    {"NEO", {" NEO", 0, 6, false}},
    {"NEXO", {" NEXO", 0, 6, false}},
    {"ODE", {" ODE", 0, 6, false}},
    {"OMG", {" OMG", 0, 6, false}},
    {"ONT", {" ONT", 0, 6, false}},
    {"PAY", {" PAY", 0, 6, false}},
    {"POLY", {" POLY", 0, 6, false}},
    {"PPT", {" PPT", 0, 6, false}},
    {"QASH", {" QASH", 0, 6, false}},
    {"QKC", {" QKC", 0, 6, false}},
    {"QTUM", {" QTUM", 0, 6, false}},
    {"RDD", {" RDD", 0, 6, false}},
    {"REP", {" REP", 0, 6, false}},
    {"RVN", {" RVN", 0, 6, false}},
    {"SNT", {" SNT", 0, 6, false}},
    {"STEEM", {" STEEM", 0, 6, false}},
    {"STRAT", {" STRAT", 0, 6, false}},
    {"THETA", {" THETA", 0, 6, false}},
    {"TRX", {" TRX", 0, 6, false}},
    {"TUSD", {" TUSD", 0, 6, false}},
    {"USDT", {" USDT", 0, 6, false}},
    {"UST", {" ₮", 0, 6, false}},
    {"VET", {" VET", 0, 6, false}},
    {"WAN", {" WAN", 0, 6, false}},
    {"WAVES", {" WAVES", 0, 6, false}},
    {"WAX", {" WAX", 0, 6, false}},
    {"WTC", {" WTC", 0, 6, false}},
    {"XEM", {" XEM", 0, 6, false}},
    {"XIN", {" XIN", 0, 6, false}},
    {"XLM", {" XLM", 0, 8, false}},
    {"XMR", {" XMR", 0, 12, false}},
    {"XRP", {" XRP", 0, 8, false}},
    {"XTZ", {" XTZ", 0, 6, false}},
    {"XVG", {" XVG", 0, 6, false}},
    {"ZEC", {" ZEC", 0, 8, false}},
    {"ZIL", {" ZIL", 0, 6, false}},
    {"ZRX", {" ZRX", 0, 6, false}},
};

// Where several currencies share a symbol, the symbol search answers with these; they are
// visited before all others.
const char* const kPreferredForSharedSymbols[] = {"USD", "BND", "MWK", "ALL", "MUR", "ISK",
                                                  "SSP", "JPY", "CRC", "KRW", "UST"};

struct CurrencyTable {
    const CurrencyInfo unknownCurrencyInfo{};
    const std::string unknownAlphabeticCode;
    const std::string exchangePracticeCurrencyChar{"\xe2\x97\x8e"};
    std::unordered_map<std::string, CurrencyInfo> currencyInfoList;
    // Entries in the order the symbol search visits them.
    std::vector<const std::pair<const std::string, CurrencyInfo>*> searchOrder;

    CurrencyTable()
    {
        currencyInfoList.reserve(std::size(kCurrencies) + 1);
        for (const CurrencyEntry& entry : kCurrencies)
            currencyInfoList.emplace(entry.code, entry.info);
        currencyInfoList.emplace(exchangePracticeCurrencyChar,
                                 CurrencyInfo{exchangePracticeCurrencyChar, 0, 2, true});

        searchOrder.reserve(currencyInfoList.size());
        for (const char* code : kPreferredForSharedSymbols)
            searchOrder.push_back(&*currencyInfoList.find(code));
        auto addUnlessPreferred = [this](const std::string& code) {
            for (const char* preferred : kPreferredForSharedSymbols)
                if (code == preferred)
                    return;
            searchOrder.push_back(&*currencyInfoList.find(code));
        };
        for (const CurrencyEntry& entry : kCurrencies)
            addUnlessPreferred(entry.code);
        addUnlessPreferred(exchangePracticeCurrencyChar);
    }

    const std::pair<const std::string, CurrencyInfo>* findBySymbol(const std::string& text) const
    {
        const std::string spaceLed = " " + text;
        const std::string spaceEnded = text + " ";
        for (const auto* entry : searchOrder) {
            const std::string& symbol = entry->second.symbol;
            if (symbol == text || symbol == spaceLed || symbol == spaceEnded)
                return entry;
        }
        return nullptr;
    }
};

const CurrencyTable& table()
{
    static const CurrencyTable instance;
    return instance;
}

} // namespace

const CurrencyInfo& CurrencyList::getCurrencyInfo(const std::string& code)
{
    const CurrencyTable& t = table();
    const auto it = t.currencyInfoList.find(code);
    return it != t.currencyInfoList.end() ? it->second : t.unknownCurrencyInfo;
}

const std::string& CurrencyList::getCurrencyAlphabeticCode(const std::string& symbol)
{
    const CurrencyTable& t = table();
    const auto* entry = t.findBySymbol(symbol);
    return entry ? entry->first : t.unknownAlphabeticCode;
}

const CurrencyInfo& CurrencyList::getCurrencyInfoBySymbol(const std::string& symbol)
{
    const CurrencyTable& t = table();
    const auto* entry = t.findBySymbol(symbol);
    return entry ? entry->second : t.unknownCurrencyInfo;
}

std::string CurrencyList::getExchangePracticeCurrencyChar()
{
    return table().exchangePracticeCurrencyChar;
}

} // namespace F2::l10n::details
