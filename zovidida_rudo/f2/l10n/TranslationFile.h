#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace F2::l10n {

// Translation documents: one language's table from translation key to message, with a
// version, as the built-in files, the server's answer and its cached copy carry it:
//   {"isSuccessful": true, "message": [], "result": {"version": "...", "expired": false,
//    "en": {"desktop.settings.account": "Account", ...}}}
// The translation store (MVLocalization) reads every document through these helpers and
// keeps its cache files with them.

// What one accepted document holds, messages in document order.
struct TranslationDocument {
    std::string language;
    std::string version;
    std::vector<std::pair<std::string, std::string>> messages;
};

// Reads a document; false when it is refused (empty, not JSON, no success flag, no
// "result" object, no language table), logging why except for an empty text. A message
// that is a number or boolean becomes its text, any other non-string an empty message.
bool ReadTranslationDocument(std::string_view text, TranslationDocument& document);

// The keys and messages to store for a document: keys of an additional group ("billing."
// with the group "billing") are stored as "desktop." keys and override those, and the
// empty key with an empty message comes last, so a loaded table is never empty.
std::vector<std::pair<std::string, std::string>> StoredMessages(const TranslationDocument& document,
                                                                const std::set<std::string>& additionalGroups);

// Language codes come from the server and end up in file names: two or three lower-case
// ASCII letters only.
bool IsValidLanguageCode(std::string_view code) noexcept;

// "strings_" + code + "_" + a 64-bit hash of the group query + ".txt"; empty for a code
// that is not valid. The hash is the same in every build, so an update of the client keeps
// its caches while a change of groups starts new ones.
std::string GetTranslationCacheFileName(const std::string& language, std::string_view groupQuery);

// The per-user cache folder ($XDG_CACHE_HOME/Kestrel, else ~/.cache/Kestrel); empty when
// neither is known.
std::string GetUserCacheFolder();

// The cache file of a language in the per-user cache folder; empty when the code is not
// valid or there is no such folder.
std::string GetTranslationCachePath(const std::string& language, std::string_view groupQuery);

// Cached documents larger than this are neither written nor read; far above any real one
// (the largest built-in document is a few megabytes).
inline constexpr std::size_t kMaxTranslationCacheSize = 64 * 1024 * 1024;

// Writes the text as the file at path, readable by the user only (0600), creating its folder
// (0700) when missing and refusing a folder that others may write to; the old file is
// replaced whole or not at all. Failures are logged.
bool SaveTranslationCache(const std::string& path, std::string_view text);
// Reads a regular file (not a symbolic link) of at most kMaxTranslationCacheSize bytes;
// false when there is none.
bool ReadTranslationCache(const std::string& path, std::string& text);

} // namespace F2::l10n
