#include "f2/l10n/LocalizationSeam.h"

#include <atomic>
#include <mutex>

#include "f2/l10n/FormatString.h"

namespace F2::l10n {

namespace {

std::mutex& localeMutex()
{
    static std::mutex mutex;
    return mutex;
}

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

std::string GetProcessLocaleCode()
{
    std::lock_guard<std::mutex> lock(localeMutex());
    return processLocaleCode();
}

void SetProcessLocaleCode(std::string code)
{
    std::lock_guard<std::mutex> lock(localeMutex());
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
