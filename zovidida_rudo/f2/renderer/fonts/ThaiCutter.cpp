#include "f2/renderer/fonts/ThaiCutter.h"

#include <algorithm>
#include <iterator>

#include <utf8.h>

#include "f2/renderer/fonts/FontPlatform.h"
#include "mv/utils/log/Logger.h"
#include "mv/utils/unicode/Unicode.h"

namespace F2 {

ThaiCutter::ThaiCutter()
{
    dictionary.max_load_factor(1.0f);
}

ThaiCutter::~ThaiCutter() = default;

std::u32string ThaiCutter::toUtf32(const std::string& text)
{
    std::string valid;
    valid.reserve(text.size());
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), '?');
    std::u32string result;
    result.reserve(valid.size());
    utf8::utf8to32(valid.begin(), valid.end(), std::back_inserter(result));
    return result;
}

std::string ThaiCutter::toUtf8(const std::u32string& text)
{
    std::string result;
    result.reserve(text.size() * 3);
    for (const char32_t c : text) {
        // Surrogates and values beyond Unicode cannot be written; they become "?".
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            result.push_back('?');
        else
            utf8::append(static_cast<std::uint32_t>(c), std::back_inserter(result));
    }
    return result;
}

void ThaiCutter::addWord(const std::u32string& word)
{
    if (word.empty())
        return;
    if (!std::all_of(word.begin(), word.end(), isThai)) {
        GetLogger()->error("Ignored bad thai word: \"{}\"", toUtf8(word));
        return;
    }
    const std::size_t n = word.size();
    auto [it, made] = dictionary.try_emplace(static_cast<std::uint32_t>(word.front()));
    WordsGroup& group = it->second;
    if (made) {
        group.maxLength = n;
        group.minLength = n;
    } else {
        group.maxLength = std::max(group.maxLength, n);
        group.minLength = std::min(group.minLength, n);
    }
    group.words.insert(word);
}

void ThaiCutter::addWord(const std::string& word)
{
    addWord(toUtf32(word));
}

void ThaiCutter::addWordsFromText(const std::string& text)
{
    const std::u32string all = toUtf32(text);
    std::u32string word;
    for (const char32_t c : all) {
        if (unicode::is_line_break(static_cast<std::uint32_t>(c))) {
            addWord(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    addWord(word);
}

bool ThaiCutter::addWordsFromFile(const std::string& name)
{
    IFontPlatform* platform = GetFontPlatform();
    if (!platform->checkResource(name)) {
        GetLogger()->error("File not exists: {}", name);
        return false;
    }
    const std::string text = LoadFontResourceText(name);
    if (text.empty()) {
        GetLogger()->error("Thai words list file is empty: {}", name);
        return false;
    }
    addWordsFromText(text);
    return true;
}

std::size_t ThaiCutter::getNextThaiSymbolIndex(const std::u32string& text, std::size_t from) const
{
    if (from > text.size())
        return from;
    for (std::size_t i = from; i < text.size(); ++i)
        if (isThai(text[i]))
            return i;
    return text.size();
}

std::size_t ThaiCutter::getNonThaiSymbolIndex(const std::u32string& text, std::size_t from, std::size_t count) const
{
    if (from >= text.size() || count == 0)
        return from;
    const std::size_t end = from + std::min(count, text.size() - from);
    for (std::size_t i = from; i < end; ++i)
        if (!isThai(text[i]))
            return i;
    return end;
}

std::u32string ThaiCutter::getNextWord(const std::u32string& text, std::size_t p, bool& isWord) const
{
    isWord = false;
    if (p >= text.size())
        return {};
    const std::size_t a = getNextThaiSymbolIndex(text, p);
    if (p < a)
        return text.substr(p, a - p);
    const auto group = dictionary.find(static_cast<std::uint32_t>(text[a]));
    if (group == dictionary.end())
        return text.substr(a, 1);
    const std::size_t run = getNonThaiSymbolIndex(text, a, text.size() - a) - a;
    const std::size_t limit = std::min({run, group->second.maxLength, text.size() - a});
    std::u32string candidate;
    for (std::size_t i = limit; i >= group->second.minLength && i > 0; --i) {
        candidate.assign(text, a, i);
        if (group->second.words.count(candidate) != 0) {
            isWord = true;
            return candidate;
        }
    }
    return text.substr(a, 1);
}

std::vector<std::u32string> ThaiCutter::getParts(const std::u32string& text) const
{
    std::vector<std::u32string> parts;
    std::u32string pending;
    std::size_t position = 0;
    while (position < text.size()) {
        bool isWord = false;
        std::u32string piece = getNextWord(text, position, isWord);
        if (piece.empty())
            break;
        position += piece.size();
        if (isWord) {
            if (!pending.empty())
                parts.push_back(std::move(pending));
            pending.clear();
            parts.push_back(std::move(piece));
        } else {
            pending += piece;
        }
    }
    if (!pending.empty())
        parts.push_back(std::move(pending));
    return parts;
}

std::vector<std::u32string> ThaiCutter::cut(const std::u32string& text) const
{
    return dictionary.empty() ? std::vector<std::u32string>() : getParts(text);
}

std::vector<std::u32string> ThaiCutter::cut(const std::string& text) const
{
    return cut(toUtf32(text));
}

std::vector<std::string> ThaiCutter::convertParts(const std::vector<std::u32string>& parts) const
{
    std::vector<std::string> result;
    result.reserve(parts.size());
    for (const auto& part : parts)
        result.push_back(toUtf8(part));
    return result;
}

std::u32string ThaiCutter::addWordBreaks(const std::u32string& text, unsigned separator) const
{
    // Text without Thai comes back as it was, without cutting anything.
    if (dictionary.empty() || getNextThaiSymbolIndex(text, 0) == text.size())
        return text;
    const auto parts = getParts(text);
    std::u32string result;
    result.reserve(text.size() + parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0)
            result.push_back(static_cast<char32_t>(separator));
        result += parts[i];
    }
    return result;
}

std::u32string ThaiCutter::addWordBreaks(const std::string& text, unsigned separator) const
{
    return addWordBreaks(toUtf32(text), separator);
}

std::string ThaiCutter::addWordBreaksUtf8(const std::string& text, unsigned separator) const
{
    return toUtf8(addWordBreaks(toUtf32(text), separator));
}

} // namespace F2
