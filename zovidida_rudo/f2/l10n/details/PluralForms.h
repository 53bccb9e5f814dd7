#pragma once

#include <string>

namespace F2::l10n::details {

// Cardinal plural categories by full locale code ("ru_RU"). The category "other" is an empty
// name, so callers can look the name up among a plural block's keywords and fall back to
// the default branch when it is empty.
class PluralForms {
public:
    // Exact, case-sensitive lookup of the whole code; an unknown code always gives "other".
    static const std::string& GetCardinalForm(const std::string& localeCode, double number);
    // The same with the process locale code.
    static const std::string& GetCardinalForm(double number);
};

} // namespace F2::l10n::details
