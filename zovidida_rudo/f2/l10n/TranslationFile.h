#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "f2/l10n/FormatString.h"

namespace F2::l10n {

// Translation documents: one language's table from translation key to message, with a
// version, as the built-in files, the server's answer and its cached copy carry it:
//   {"isSuccessful": true, "message": [], "result": {"version": "...", "expired": false,
//    "en": {"desktop.settings.account": "Account", ...}}}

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

// "strings_" + code + "_" + a stable 64-bit hash of the group query + ".txt"; empty for a
// code that is not valid.
std::string GetTranslationCacheFileName(const std::string& language, std::string_view groupQuery);

// The per-user cache folder ($XDG_CACHE_HOME/Kestrel, else ~/.cache/Kestrel); empty when
// neither is known.
std::string GetUserCacheFolder();

// Writes the text as the file at path, readable by the user only (0600), creating its folder
// (0700) when missing; the old file is replaced whole or not at all.
bool SaveTranslationCache(const std::string& path, std::string_view text);
// Reads a regular file (not a symbolic link) of reasonable size; false when there is none.
bool ReadTranslationCache(const std::string& path, std::string& text);

// One language's loaded translations with its code and version, filled from documents.
// Not synchronised: the owner serialises loads and lookups.
class TranslationTable {
public:
    struct Sources {
        // Where cached documents live; empty: nothing is cached or read from a cache.
        std::string cacheFolder;
        // The groups asked of the server; a change of groups starts new cache files.
        std::string groupQuery = "groups[]=desktop&groups[]=billing";
        // Built-in documents by file name ("strings_en.txt"); "" when there is none.
        std::function<std::string(const std::string& name)> readResource;
    };

    explicit TranslationTable(Sources sources);

    // Accepts or refuses one document. A document of the loaded language and version is
    // accepted without any change or save; otherwise, when `save` is set, the text is
    // cached, and the table is replaced by the document's messages.
    bool loadStringsFromData(const std::string& text, bool save);
    // The cached document of the language, else its built-in one, else the built-in English
    // one; true when one of them is accepted.
    bool loadStringsFromFile(const std::string& language);

    // The message under the key, or an empty one.
    const FormatString& getLocalizedString(std::string_view key) const;
    bool hasLocalizedString(std::string_view key) const;
    std::size_t size() const noexcept { return m_strings.size(); }
    // The loaded version when the language is the loaded one, else "".
    std::string getLocalizationVersion(const std::string& language) const;
    std::string getLocalizationStoreFileName(const std::string& language) const;
    // Adds a group (an empty name clears them) and forgets the version, so the next document
    // loads again with the groups applied.
    void addAdditionalGroup(const std::string& group);
    const std::string& getLanguage() const noexcept { return m_language; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

    std::string cachePath(const std::string& language) const;

    Sources m_sources;
    std::unordered_map<std::string, FormatString, Hash, std::equal_to<>> m_strings;
    std::set<std::string> m_additionalGroups;
    std::string m_language;
    std::string m_version;
};

} // namespace F2::l10n
