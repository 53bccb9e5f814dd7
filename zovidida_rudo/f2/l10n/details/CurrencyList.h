#pragma once

#include <cstdint>
#include <string>

namespace F2::l10n::details {

// One currency of the built-in table. A symbol that stands apart from the number carries
// the separating space itself (" AED" after the amount, "Af " before it).
struct CurrencyInfo {
    std::string symbol;
    // ISO 4217 numeric code of a national currency; 0 for cryptocurrencies and the practice
    // currency; -1 only for the record of an unknown code.
    std::int32_t numericCode = -1;
    std::int32_t minorUnits = 2;
    bool symbolFirst = true;
};

// The client's fixed table of currencies, keyed by alphabetic code. Built before first use
// and never changed, so any thread may read it; returned references stay valid until exit.
class CurrencyList {
public:
    // Exact, case-sensitive lookup; an unknown code gives the record with an empty symbol,
    // numeric code -1 and 2 decimal places.
    static const CurrencyInfo& getCurrencyInfo(const std::string& code);
    // The code of the currency whose symbol is the text, with or without its separating
    // space; "" when none matches. Where several currencies share a symbol, one fixed
    // currency answers ("$" is USD, "₮" the cryptocurrency UST).
    static const std::string& getCurrencyAlphabeticCode(const std::string& symbol);
    static const CurrencyInfo& getCurrencyInfoBySymbol(const std::string& symbol);
    // "◎", the symbol and code of the practice currency.
    static std::string getExchangePracticeCurrencyChar();
};

} // namespace F2::l10n::details
