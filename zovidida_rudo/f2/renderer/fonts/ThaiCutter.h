#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mv/utils/MVAppHost.h"

namespace F2 {

// Splits Thai text into dictionary words (longest match, no backtracking) so that a line may
// break between them. Words are grouped by their first character, each group knowing its
// shortest and longest word, so a position costs at most (longest − shortest + 1) lookups and
// none for characters that begin no word.
//
// Threads: filled once, then only read.
class ThaiCutter : public IThaiWordCutter {
public:
    struct WordsGroup {
        std::size_t maxLength = 0;
        std::size_t minLength = 0;
        std::unordered_set<std::u32string> words;
    };

    ThaiCutter();
    ~ThaiCutter() override;

    static bool isThai(char32_t c) { return (c & ~char32_t{0x7F}) == 0x0E00; }

    void addWord(const std::u32string& word);
    void addWord(const std::string& word);
    // Words of a resource, one a line; false (and a log line) when it is missing or empty.
    bool addWordsFromFile(const std::string& name);
    // Words of a text, one a line.
    void addWordsFromText(const std::string& text);
    bool isDictionaryEmpty() const { return dictionary.empty(); }

    std::vector<std::u32string> getParts(const std::u32string& text) const;
    std::vector<std::u32string> cut(const std::u32string& text) const;
    std::vector<std::u32string> cut(const std::string& text) const;
    std::vector<std::string> convertParts(const std::vector<std::u32string>& parts) const;

    std::u32string addWordBreaks(const std::u32string& text, unsigned separator) const;
    std::u32string addWordBreaks(const std::string& text, unsigned separator) const;
    std::string addWordBreaksUtf8(const std::string& text, unsigned separator) const;

    std::u32string getNextWord(const std::u32string& text, std::size_t position, bool& isWord) const;
    std::size_t getNextThaiSymbolIndex(const std::u32string& text, std::size_t from) const;
    std::size_t getNonThaiSymbolIndex(const std::u32string& text, std::size_t from, std::size_t count) const;

    // Non-const callers pick these rather than the translation store's forms below.
    std::u32string addWordBreaks(const std::u32string& text, unsigned separator)
    {
        return static_cast<const ThaiCutter&>(*this).addWordBreaks(text, separator);
    }
    std::string addWordBreaksUtf8(const std::string& text, unsigned separator)
    {
        return static_cast<const ThaiCutter&>(*this).addWordBreaksUtf8(text, separator);
    }

    // The translation store's view of the cutter.
    std::u32string addWordBreaks(const std::u32string& text, char32_t separator) override
    {
        return static_cast<const ThaiCutter&>(*this).addWordBreaks(text, static_cast<unsigned>(separator));
    }
    std::string addWordBreaksUtf8(const std::string& text, char32_t separator) override
    {
        return static_cast<const ThaiCutter&>(*this).addWordBreaksUtf8(text, static_cast<unsigned>(separator));
    }

    // UTF-8 to UTF-32 with every invalid sequence read as "?".
    static std::u32string toUtf32(const std::string& text);
    static std::string toUtf8(const std::u32string& text);

private:
    std::unordered_map<std::uint32_t, WordsGroup> dictionary;
};

} // namespace F2
