#pragma once

#include <string>
#include <string_view>

namespace F2::l10n {

class FormatString;

// What message formatting needs of the translation store, which lands with a later change:
// the process locale code and the lookup of a translation key. Until the store installs its
// own lookup, every key reads as the empty format string.

// The process locale code ("ru_RU"): the default locale of every new format context and the
// only input of plural categories. The translation store's locale is this code (it sets and
// reads it here), so there is one source of truth. Any thread may read it while the
// translations service changes it: both take a lock, and readers get a copy.
std::string GetProcessLocaleCode();
void SetProcessLocaleCode(std::string code);

// Returns the format string stored under a key, or an empty one.
using TranslationLookup = const FormatString& (*)(std::string_view key);
// A null lookup restores the default (no translations).
void SetTranslationLookup(TranslationLookup lookup);
const FormatString& LookupTranslation(std::string_view key);

} // namespace F2::l10n
