#include "mv/utils/MVLocalization.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "f2/json/JsonSerialization.h"
#include "f2/l10n/LocalizationSeam.h"
#include "mv/arch/VSingletonHolder.h"
#include "mv/io/File.h"
#include "mv/io/Path.h"
#include "mv/utils/MVAppHost.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"
#include "mv/utils/unicode/Unicode.h"

namespace F2 {

std::string MVLocalization::locale;
std::string MVLocalization::localeExtended;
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

// A language code becomes part of a cache file name; it comes from downloaded data, so it
// must not be able to name another folder.
bool isSafeLanguageCode(const std::string& language)
{
    if (language.empty() || language.size() > 32)
        return false;
    return std::all_of(language.begin(), language.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

std::string cachePathFor(const std::string& language)
{
    const std::string folder = GetAppHost()->getAppTempPath();
    if (folder.empty() || !isSafeLanguageCode(language))
        return {};
    return io::Path::makePath(folder, MVLocalization::getLocalizationStoreFileName(language));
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
    // std::hash is stable within one build, which is all a cache name needs.
    const auto groupsHash = std::hash<std::string>{}(MAIN_LANG_GROUPS + ADDITIONAL_LANG_GROUPS);
    return "strings_" + language + "_" + std::to_string(groupsHash) + ".txt";
}

bool MVLocalization::loadStringsFromData(const std::string& text, bool save)
{
    if (text.empty())
        return false;

    std::string parseError;
    const json::JsonValue root = json::deserializeJSON(text, nullptr, &parseError);
    const json::JsonValue& result = root["result"];
    if (!root.isObject() || !result.isObject() || !root["isSuccessful"].getBoolean(false)) {
        F2::GetLogger()->error("Failed to parse localization data");
        return false;
    }

    const json::JsonValue* table = nullptr;
    std::string tableLanguage;
    for (const auto& [name, value] : result.getObject()) {
        if (name == "expired" || name == "version")
            continue;
        if (value.isObject()) {
            table = &value;
            tableLanguage = name;
            break;
        }
        F2::GetLogger()->error("Failed to get localization string for '{}'", name);
    }
    if (!table)
        return false;

    const std::string version = result["version"].getString(std::string());

    std::lock_guard<std::mutex> loadLock(m_loadMutex);
    std::set<std::string> groups;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!version.empty() && tableLanguage == m_table->locale && version == m_table->version)
            return true;
        groups = m_additionalGroups;
    }

    if (save) {
        const std::string path = cachePathFor(tableLanguage);
        if (path.empty())
            F2::GetLogger()->error("Translation data of '{}' not cached: no usable cache file name", tableLanguage);
        else
            io::File::save(path, text.data(), static_cast<std::int64_t>(text.size()));
    }

    auto fresh = std::make_shared<Table>();
    fresh->locale = tableLanguage;
    fresh->version = version;
    const auto& members = table->getObject();
    fresh->strings.reserve(members.size() + 1);
    const auto store = [&fresh](const std::string& key, const json::JsonValue& value) {
        fresh->strings.insert_or_assign(key, l10n::FormatString(value.getString(std::string())));
    };

    if (groups.empty()) {
        for (const auto& [key, value] : members)
            store(key, value);
    } else {
        std::vector<std::string> prefixes;
        for (const auto& group : groups)
            prefixes.push_back(group + ".");
        for (const auto& member : members) {
            const std::string& key = member.first;
            const bool grouped = std::any_of(prefixes.begin(), prefixes.end(),
                                             [&key](const std::string& prefix) { return key.starts_with(prefix); });
            if (!grouped)
                store(key, member.second);
        }
        // A group's texts stand in for the "desktop." texts of the same name.
        for (const auto& prefix : prefixes)
            for (const auto& [key, value] : members)
                if (key.starts_with(prefix))
                    store(MVStringUtils::replaced(key, prefix, "desktop."), value);
    }
    // A successful load never leaves the table empty.
    fresh->strings.insert_or_assign(std::string(), l10n::FormatString());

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
    if (!cachePath.empty() && io::File::isExists(cachePath)) {
        if (loadStringsFromData(io::File::load(cachePath).toStdString(), false))
            return true;
    }

    const auto host = GetAppHost();
    const std::string builtInName = "strings_" + language + ".txt";
    const std::string builtIn = host->loadResourceText(builtInName);
    if (builtIn.empty())
        F2::GetLogger()->error("Localization data is missing: {}", builtInName);
    else if (loadStringsFromData(builtIn, false))
        return true;

    const std::string englishName = "strings_en.txt";
    const std::string english = host->loadResourceText(englishName);
    if (english.empty()) {
        F2::GetLogger()->error("Localization data is missing: {}", englishName);
        return false;
    }
    return loadStringsFromData(english, false);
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
