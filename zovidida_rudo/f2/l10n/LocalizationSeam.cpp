#include "f2/l10n/LocalizationSeam.h"

#include <atomic>

#include "f2/l10n/FormatString.h"

namespace F2::l10n {

namespace {

std::string& processLocaleCode()
{
    static std::string code;
    return code;
}

const FormatString& noTranslation(std::string_view)
{
    static const FormatString empty;
    return empty;
}

std::atomic<TranslationLookup> g_lookup{&noTranslation};

} // namespace

const std::string& GetProcessLocaleCode()
{
    return processLocaleCode();
}

void SetProcessLocaleCode(std::string code)
{
    processLocaleCode() = std::move(code);
}

void SetTranslationLookup(TranslationLookup lookup)
{
    g_lookup.store(lookup ? lookup : &noTranslation, std::memory_order_release);
}

const FormatString& LookupTranslation(std::string_view key)
{
    return g_lookup.load(std::memory_order_acquire)(key);
}

} // namespace F2::l10n
