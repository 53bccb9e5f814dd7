#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "f2/l10n/FormatString.h"
#include "mv/utils/MVChangeSignal.h"

namespace F2 {

class IThaiWordCutter;

// The translation groups requested from the server.
inline const std::string MAIN_LANG_GROUPS = "groups[]=desktop&groups[]=billing";
// Further groups of this build, each introduced by "&groups[]="; none here.
inline const std::string ADDITIONAL_LANG_GROUPS;

// The client's user-visible texts for one language at a time: a table from translation key
// to parsed message, loaded from translation data in JSON (a downloaded copy cached on
// disk, else the built-in file of the resource archive, else the built-in English file).
// Documents are read, and cache files named, written and read, by f2/l10n/TranslationFile.
//
// One process-wide instance, VSingletonHolder<MVLocalization>, created on first use.
// Loads build a complete new table and swap it in under the lock, so lookups on the frame
// thread see either the old table or the new one, never a half-filled one. Loads are
// serialised among themselves.
class MVLocalization {
public:
    MVLocalization();
    virtual ~MVLocalization();

    // Fired by the translations service once new texts are in place.
    MVChangeSignal changed;

    bool loadStringsFromData(const std::string& text, bool save);
    bool loadStringsFromFile(const std::string& language);
    // The cache file name of a language, kept in the per-user cache folder; empty when the
    // code is not two or three lower-case letters.
    static std::string getLocalizationStoreFileName(const std::string& language);

    // A copy of the stored message (copies share the parsed tree), or an empty message when
    // the key is absent. By value: a reference could outlive the table it points into.
    l10n::FormatString getLocalizedString(std::string_view key) const;
    bool hasLocalizedString(std::string_view key) const;
    bool isLocalizationLoaded() const;
    void setLocalizedString(const std::string& key, const std::string& text);
    void setLocalizedString(const std::string& key, const l10n::FormatString& formatString);
    void setLocalizedString(const std::string& key, const char* text) { setLocalizedString(key, std::string(text)); }
    // Changes whenever the texts do; readers keep the value they saw and compare.
    std::uint64_t getRevision() const { return m_revision.load(std::memory_order_acquire); }

    std::string getLocalizationVersion(const std::string& language) const;
    void addAdditionalGroup(const std::string& group);
    std::set<std::string> getAdditionalGroupList() const;

    static std::string getCountryCode(const std::string& localeText);
    std::string getLocaleExtended(const std::string& code) const;
    std::string getLocale(const std::string& localeText) const;
    std::string getLocaleName(const std::string& localeText) const;
    static std::string getPostfixForNum(int n);

    std::u32string getThaiWordsBreak(const std::u32string& text);
    std::string getThaiWordsBreakUtf8(const std::string& text);

    // The language of the texts ("ru") and its locale code ("ru_RU"). The code is the one the
    // message-format language reads for plurals and new contexts: one value, kept there under
    // its lock, written at start-up and by the translations service.
    static std::string currentLanguage();
    static std::string currentLocaleCode();
    // An empty code means the language's usual one: "de" gives "de_DE", "en" gives "en_US".
    static void setCurrentLanguage(const std::string& language, const std::string& localeCode = {});

    // Process-wide language settings, written at start-up and by the translations service.
    static std::string localeName;
    static std::string flag;

private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Strings = std::unordered_map<std::string, l10n::FormatString, StringHash, std::equal_to<>>;

    struct Table {
        Strings strings;
        std::string locale;
        std::string version;
    };

    IThaiWordCutter* thaiCutter();

    mutable std::mutex m_mutex; // guards m_table, m_additionalGroups
    std::shared_ptr<Table> m_table;
    std::set<std::string> m_additionalGroups;
    std::atomic<std::uint64_t> m_revision{0};

    std::mutex m_loadMutex;

    std::mutex m_thaiMutex;
    std::unique_ptr<IThaiWordCutter> m_thaiCutter;
};

// The translation of key + the plural postfix for n, with the arguments applied in order.
template <typename... Args>
std::string LOC_FOR_NUM(std::string_view key, int n, Args&&... args)
{
    std::string fullKey(key);
    fullKey += MVLocalization::getPostfixForNum(n);
    return LOC(fullKey, std::forward<Args>(args)...);
}

} // namespace F2
