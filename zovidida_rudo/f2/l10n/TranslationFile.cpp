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

// Another user who may write to the folder could swap a cached document under us.
bool isPrivateFolder(const std::string& folder)
{
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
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

std::string GetTranslationCachePath(const std::string& language, std::string_view groupQuery)
{
    const std::string name = GetTranslationCacheFileName(language, groupQuery);
    const std::string folder = GetUserCacheFolder();
    if (name.empty() || folder.empty())
        return {};
    return folder + "/" + name;
}

bool SaveTranslationCache(const std::string& path, std::string_view text)
{
    if (text.size() > kMaxTranslationCacheSize) {
        F2::GetLogger()->error("Can't write file '{}': {} bytes is too large for a cache", path, text.size());
        return false;
    }
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (!makeFolder(folder)) {
        F2::GetLogger()->error("Can't create the folder of '{}': {}", path, std::strerror(errno));
        return false;
    }
    if (!isPrivateFolder(folder)) {
        F2::GetLogger()->error("Can't write file '{}': its folder is not the user's own", path);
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
    // Non-blocking, so that a pipe planted at the name cannot stall the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT)
            F2::GetLogger()->error("Can't open file '{}': {}", path, std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || static_cast<std::uint64_t>(st.st_size) > kMaxTranslationCacheSize) {
        F2::GetLogger()->error("Can't read file '{}': not a cached document", path);
        ::close(fd);
        return false;
    }
    std::string content(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Half a document must not pass for the cache.
            F2::GetLogger()->error("Can't read file '{}': {}", path, std::strerror(errno));
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    content.resize(got);
    text = std::move(content);
    return true;
}

} // namespace F2::l10n
