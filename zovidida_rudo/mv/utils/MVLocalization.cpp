#include "mv/utils/MVLocalization.h"

#include <utility>

#include "f2/l10n/LocalizationSeam.h"
#include "f2/l10n/TranslationFile.h"
#include "mv/arch/VSingletonHolder.h"
#include "mv/utils/MVAppHost.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"
#include "mv/utils/unicode/Unicode.h"

namespace F2 {

std::string MVLocalization::localeName;
std::string MVLocalization::flag;

namespace {

// F2::LOC formats from a reference; each thread gets its own copy so that a table swapped
// out under it cannot leave the reference dangling. LOC copies it at once.
const l10n::FormatString& lookupForFormatting(std::string_view key)
{
    thread_local l10n::FormatString slot;
    slot = VSingletonHolder<MVLocalization>::Instance().getLocalizedString(key);
    return slot;
}

const bool g_lookupInstalled = (l10n::SetTranslationLookup(&lookupForFormatting), true);

// Cache files belong to the group list they were downloaded for.
std::string groupQuery()
{
    return MAIN_LANG_GROUPS + ADDITIONAL_LANG_GROUPS;
}

// The cache file of a language; empty when the language code may not name a file.
std::string cachePathFor(const std::string& language)
{
    return l10n::GetTranslationCachePath(language, groupQuery());
}

std::string lowerCase(std::string text)
{
    MVStringUtils::toLowerCase(text);
    return text;
}

} // namespace

MVLocalization::MVLocalization() : m_table(std::make_shared<Table>())
{
    (void)g_lookupInstalled;
}

MVLocalization::~MVLocalization() = default;

std::string MVLocalization::getLocalizationStoreFileName(const std::string& language)
{
    return l10n::GetTranslationCacheFileName(language, groupQuery());
}

bool MVLocalization::loadStringsFromData(const std::string& text, bool save)
{
    l10n::TranslationDocument document;
    if (!l10n::ReadTranslationDocument(text, document))
        return false;

    std::lock_guard<std::mutex> loadLock(m_loadMutex);
    std::set<std::string> groups;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An empty version never matches: such data always loads.
        if (!document.version.empty() && document.language == m_table->locale && document.version == m_table->version)
            return true;
        groups = m_additionalGroups;
    }

    if (save) {
        const std::string path = cachePathFor(document.language);
        if (path.empty())
            F2::GetLogger()->error("Translation data of '{}' not cached: no usable cache file name", document.language);
        else
            l10n::SaveTranslationCache(path, text);
    }

    auto fresh = std::make_shared<Table>();
    auto stored = l10n::StoredMessages(document, groups);
    fresh->strings.reserve(stored.size());
    for (auto& [key, message] : stored)
        fresh->strings.insert_or_assign(std::move(key), l10n::FormatString(message));
    fresh->locale = std::move(document.language);
    fresh->version = std::move(document.version);

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_table = std::move(fresh);
    }
    m_revision.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

bool MVLocalization::loadStringsFromFile(const std::string& language)
{
    const std::string cachePath = cachePathFor(language);
    std::string cached;
    if (!cachePath.empty() && l10n::ReadTranslationCache(cachePath, cached) && loadStringsFromData(cached, false))
        return true;

    const auto host = GetAppHost();
    const auto loadBuiltIn = [this, &host](const std::string& name) {
        const std::string builtIn = host->loadResourceText(name);
        if (builtIn.empty()) {
            F2::GetLogger()->error("Localization data is missing: {}", name);
            return false;
        }
        return loadStringsFromData(builtIn, false);
    };
    const std::string builtInName = "strings_" + language + ".txt";
    // A code that is not a language names no built-in file either; it is not looked up.
    if (!l10n::IsValidLanguageCode(language))
        F2::GetLogger()->error("Localization data is missing: {}", builtInName);
    else if (loadBuiltIn(builtInName))
        return true;
    return loadBuiltIn("strings_en.txt");
}

l10n::FormatString MVLocalization::getLocalizedString(std::string_view key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_table->strings.find(key);
    return found == m_table->strings.end() ? l10n::FormatString() : found->second;
}

bool MVLocalization::hasLocalizedString(std::string_view key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table->strings.find(key) != m_table->strings.end();
}

bool MVLocalization::isLocalizationLoaded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_table->strings.empty();
}

void MVLocalization::setLocalizedString(const std::string& key, const std::string& text)
{
    setLocalizedString(key, l10n::FormatString(text));
}

void MVLocalization::setLocalizedString(const std::string& key, const l10n::FormatString& formatString)
{
    {
        // Readers copy entries out under this lock, so changing the table in place is safe.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_table->strings.insert_or_assign(key, formatString);
    }
    m_revision.fetch_add(1, std::memory_order_acq_rel);
}

std::string MVLocalization::getLocalizationVersion(const std::string& language) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return language == m_table->locale ? m_table->version : std::string();
}

void MVLocalization::addAdditionalGroup(const std::string& group)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The next data of the same version must load again, now with the groups applied.
    m_table->version.clear();
    if (group.empty())
        m_additionalGroups.clear();
    else
        m_additionalGroups.insert(group);
}

std::set<std::string> MVLocalization::getAdditionalGroupList() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_additionalGroups;
}

namespace {

// The locale the translations use for a language: mostly "xx_XX", with these exceptions.
std::string usualLocaleCode(const std::string& language)
{
    static const std::pair<const char*, const char*> exceptions[] = {
        {"en", "en_US"}, {"zh", "zh_CN"}, {"hi", "hi_IN"}, {"vi", "vi_VN"}, {"sv", "sv_SE"}, {"ja", "ja_JP"},
    };
    for (const auto& [name, code] : exceptions)
        if (language == name)
            return code;
    return language + "_" + MVStringUtils::toUpperCase(language);
}

} // namespace

std::string MVLocalization::currentLocaleCode()
{
    return l10n::GetProcessLocaleCode();
}

std::string MVLocalization::currentLanguage()
{
    const std::string code = l10n::GetProcessLocaleCode();
    return lowerCase(code.substr(0, code.find('_')));
}

void MVLocalization::setCurrentLanguage(const std::string& language, const std::string& localeCode)
{
    if (!localeCode.empty())
        l10n::SetProcessLocaleCode(localeCode);
    else if (language.empty())
        l10n::SetProcessLocaleCode({});
    else
        l10n::SetProcessLocaleCode(usualLocaleCode(lowerCase(language)));
}

std::string MVLocalization::getCountryCode(const std::string& localeText)
{
    if (localeText.size() == 5 && localeText[2] == '_')
        return lowerCase(localeText.substr(3));
    if (localeText.size() < 2)
        return localeText;
    return localeText.substr(0, 2);
}

std::string MVLocalization::getLocaleExtended(const std::string& code) const
{
    for (const auto& language : GetAppHost()->getLangsList())
        if (language.name == code)
            return language.locale_name;
    return code + "_" + MVStringUtils::toUpperCase(code);
}

std::string MVLocalization::getLocale(const std::string& localeText) const
{
    for (const auto& language : GetAppHost()->getLangsList())
        if (language.locale_name == localeText)
            return language.name;
    return lowerCase(localeText.size() < 2 ? localeText : localeText.substr(localeText.size() - 2));
}

std::string MVLocalization::getLocaleName(const std::string& localeText) const
{
    const std::string translated = l10n::format(getLocalizedString("desktop.platform.language." + localeText));
    if (!translated.empty())
        return translated;
    for (const auto& language : GetAppHost()->getLangsList())
        if (language.locale_name == localeText)
            return language.title;
    return localeText;
}

std::string MVLocalization::getPostfixForNum(int n)
{
    const int lastDigit = n % 10;
    const int lastTwo = n % 100;
    if (lastDigit == 1 && lastTwo != 11)
        return "_form1";
    if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 10 || lastTwo > 19))
        return "_form2";
    return "_form3";
}

IThaiWordCutter* MVLocalization::thaiCutter()
{
    // Made on first use rather than at construction: the store may be created before the
    // platform core has installed the host that can read the dictionary.
    if (!m_thaiCutter)
        m_thaiCutter = GetAppHost()->createThaiWordCutter();
    return m_thaiCutter.get();
}

std::u32string MVLocalization::getThaiWordsBreak(const std::u32string& text)
{
    std::lock_guard<std::mutex> lock(m_thaiMutex);
    auto* cutter = thaiCutter();
    return cutter ? cutter->addWordBreaks(text, unicode::get_zerowidth_space()) : text;
}

std::string MVLocalization::getThaiWordsBreakUtf8(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_thaiMutex);
    auto* cutter = thaiCutter();
    return cutter ? cutter->addWordBreaksUtf8(text, unicode::get_zerowidth_space()) : text;
}

} // namespace F2
