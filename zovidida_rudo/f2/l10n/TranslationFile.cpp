#include "f2/l10n/TranslationFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "f2/json/JsonSerialization.h"
#include "f2/json/JsonValue.h"
#include "mv/utils/log/Logger.h"

namespace F2::l10n {

namespace {

// Far above any real translation document (the largest built-in one is a few megabytes).
constexpr off_t kMaxCachedDocument = 64 * 1024 * 1024;

std::uint64_t stableHash(std::string_view text) noexcept
{
    // FNV-1a: the same in every build, so caches survive an update of the client.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool makeFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const std::size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolder(folder.substr(0, slash)))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int fd, std::string_view text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool ReadTranslationDocument(std::string_view text, TranslationDocument& document)
{
    if (text.empty())
        return false;

    // The error text keeps the JSON reader from logging a second line of its own.
    std::string parseError;
    const json::JsonValue root = json::deserializeJSON(text, nullptr, &parseError);
    const json::JsonValue& result = root["result"];
    if (!root.isObject() || !result.isObject() || !root["isSuccessful"].getBoolean(false)) {
        F2::GetLogger()->error("Failed to parse localization data");
        return false;
    }

    const json::JsonValue* table = nullptr;
    std::string language;
    for (const auto& [name, value] : result.getObject()) {
        if (name == "version" || name == "expired")
            continue;
        if (value.isObject()) {
            table = &value;
            language = name;
            break;
        }
        F2::GetLogger()->error("Failed to get localization string for '{}'", name);
    }
    if (!table)
        return false;

    document.language = std::move(language);
    document.version = result["version"].getString(std::string());
    document.messages.clear();
    document.messages.reserve(table->getObject().size());
    for (const auto& [key, value] : table->getObject())
        document.messages.emplace_back(key, value.getString(std::string()));
    return true;
}

std::vector<std::pair<std::string, std::string>> StoredMessages(const TranslationDocument& document,
                                                                const std::set<std::string>& additionalGroups)
{
    std::vector<std::pair<std::string, std::string>> stored;
    stored.reserve(document.messages.size() + 1);
    std::vector<std::string> prefixes;
    for (const std::string& group : additionalGroups)
        prefixes.push_back(group + ".");
    auto inGroup = [](const std::string& key, const std::string& prefix) { return key.starts_with(prefix); };

    for (const auto& message : document.messages) {
        bool grouped = false;
        for (const std::string& prefix : prefixes)
            grouped = grouped || inGroup(message.first, prefix);
        if (!grouped)
            stored.push_back(message);
    }
    // After the plain keys, so a group's text replaces the desktop text of the same name.
    static const std::string desktop = "desktop.";
    for (const std::string& prefix : prefixes)
        for (const auto& [key, text] : document.messages)
            if (inGroup(key, prefix))
                stored.emplace_back(replacedAll(key, prefix, desktop), text);

    stored.emplace_back(std::string(), std::string());
    return stored;
}

bool IsValidLanguageCode(std::string_view code) noexcept
{
    if (code.size() < 2 || code.size() > 3)
        return false;
    for (const char c : code)
        if (c < 'a' || c > 'z')
            return false;
    return true;
}

std::string GetTranslationCacheFileName(const std::string& language, std::string_view groupQuery)
{
    if (!IsValidLanguageCode(language))
        return {};
    return "strings_" + language + "_" + std::to_string(stableHash(groupQuery)) + ".txt";
}

std::string GetUserCacheFolder()
{
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome && cacheHome[0] == '/')
        return std::string(cacheHome) + "/Kestrel";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/Kestrel";
    return {};
}

bool SaveTranslationCache(const std::string& path, std::string_view text)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || !makeFolder(path.substr(0, slash))) {
        F2::GetLogger()->error("Can't create the folder of '{}': {}", path, std::strerror(errno));
        return false;
    }
    // mkstemp creates the file with mode 0600; rename then replaces the old copy, never
    // following a link planted at the final name.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        F2::GetLogger()->error("Can't open file '{}': {}", temporary, std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        F2::GetLogger()->error("Can't write file '{}': {}", path, std::strerror(written ? errno : savedErrno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool ReadTranslationCache(const std::string& path, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxCachedDocument) {
        ::close(fd);
        return false;
    }
    std::string content(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    content.resize(got);
    text = std::move(content);
    return true;
}

TranslationTable::TranslationTable(Sources sources) : m_sources(std::move(sources)) {}

std::string TranslationTable::getLocalizationStoreFileName(const std::string& language) const
{
    return GetTranslationCacheFileName(language, m_sources.groupQuery);
}

std::string TranslationTable::cachePath(const std::string& language) const
{
    const std::string name = getLocalizationStoreFileName(language);
    if (name.empty() || m_sources.cacheFolder.empty())
        return {};
    return m_sources.cacheFolder + "/" + name;
}

bool TranslationTable::loadStringsFromData(const std::string& text, bool save)
{
    TranslationDocument document;
    if (!ReadTranslationDocument(text, document))
        return false;
    // An empty version never matches: such documents always load.
    if (!document.version.empty() && document.language == m_language && document.version == m_version)
        return true;

    if (save) {
        const std::string path = cachePath(document.language);
        if (path.empty())
            F2::GetLogger()->error("Translation data of '{}' not cached: not a language code", document.language);
        else
            SaveTranslationCache(path, text);
    }

    m_strings.clear();
    m_language = document.language;
    m_version = document.version;
    for (auto& [key, message] : StoredMessages(document, m_additionalGroups))
        m_strings.insert_or_assign(std::move(key), FormatString(message));
    return true;
}

bool TranslationTable::loadStringsFromFile(const std::string& language)
{
    const std::string path = cachePath(language);
    std::string cached;
    if (!path.empty() && ReadTranslationCache(path, cached) && loadStringsFromData(cached, false))
        return true;

    auto tryBuiltIn = [this](const std::string& name) {
        const std::string builtIn = m_sources.readResource ? m_sources.readResource(name) : std::string();
        if (builtIn.empty()) {
            F2::GetLogger()->error("Localization data is missing: {}", name);
            return false;
        }
        return loadStringsFromData(builtIn, false);
    };
    // A code that is not a language names no built-in file either.
    if (IsValidLanguageCode(language) && tryBuiltIn("strings_" + language + ".txt"))
        return true;
    return tryBuiltIn("strings_en.txt");
}

const FormatString& TranslationTable::getLocalizedString(std::string_view key) const
{
    static const FormatString empty;
    const auto it = m_strings.find(key);
    return it != m_strings.end() ? it->second : empty;
}

bool TranslationTable::hasLocalizedString(std::string_view key) const
{
    return m_strings.find(key) != m_strings.end();
}

std::string TranslationTable::getLocalizationVersion(const std::string& language) const
{
    return language == m_language ? m_version : std::string();
}

void TranslationTable::addAdditionalGroup(const std::string& group)
{
    m_version.clear();
    if (group.empty())
        m_additionalGroups.clear();
    else
        m_additionalGroups.insert(group);
}

} // namespace F2::l10n
