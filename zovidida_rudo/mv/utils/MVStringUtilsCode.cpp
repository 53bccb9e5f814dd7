#include "mv/utils/MVStringUtils.h"

#include <algorithm>

namespace F2 {

namespace {

constexpr size_t npos = std::string::npos;

bool opensOrClosesQuote(const std::string& text, size_t i)
{
    return text[i] == '"' && (i == 0 || text[i - 1] != '\\');
}

size_t countInCode(const std::string& text, const std::string& what, size_t before)
{
    size_t count = 0;
    for (size_t at = MVStringUtils::findInCode(text, what, 0); at != npos && at < before;
         at = MVStringUtils::findInCode(text, what, at + 1))
        ++count;
    return count;
}

// The pieces between the occurrences findInCode reports, skipping those splitsAt rejects.
template <typename SplitsAt>
std::vector<std::string> splitOutsideQuotes(const std::string& text, const std::string& delimiter, SplitsAt splitsAt)
{
    if (delimiter.empty())
        return {text};
    std::vector<std::string> pieces;
    size_t start = 0;
    size_t searchFrom = 0;
    for (size_t at = MVStringUtils::findInCode(text, delimiter, searchFrom); at != npos;
         at = MVStringUtils::findInCode(text, delimiter, searchFrom)) {
        searchFrom = at + delimiter.size();
        if (!splitsAt(at))
            continue;
        pieces.push_back(text.substr(start, at - start));
        start = searchFrom;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

bool isWordSeparator(char c)
{
    switch (c) {
    case '\t':
    case '\n':
    case ' ':
    case '(':
    case '/':
    case ';':
    case '<':
    case '>':
    case '[':
    case '{':
        return true;
    default:
        return false;
    }
}

} // namespace

bool MVStringUtils::isInsideQuotes(const std::string& text, size_t position)
{
    if (text.size() < 2 || position == 0 || position >= text.size())
        return false;
    size_t quotes = text[0] == '"' ? 1 : 0;
    for (size_t i = 1; i < position; ++i)
        if (opensOrClosesQuote(text, i))
            ++quotes;
    return quotes % 2 == 1;
}

size_t MVStringUtils::findInCode(const std::string& text, const std::string& what, size_t from)
{
    if (from > text.size())
        return npos;
    for (size_t at = text.find(what, from); at != npos; at = text.find(what, at + 1))
        if (!isInsideQuotes(text, at))
            return at;
    return npos;
}

bool MVStringUtils::isInsideBlock(std::string& text, size_t position, const std::string& open,
                                  const std::string& close)
{
    if (text.size() < 2 || position == 0 || position >= text.size())
        return false;
    return countInCode(text, open, position) > countInCode(text, close, position);
}

std::vector<std::string> MVStringUtils::splitInCodeSlow(std::string& text, std::string delimiter)
{
    return splitOutsideQuotes(text, delimiter, [](size_t) { return true; });
}

std::vector<std::string> MVStringUtils::splitInCode(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    if (delimiter.empty())
        return {text};
    // One pass: the quote count is carried along instead of recounted for each occurrence.
    const size_t size = text.size();
    const char first = delimiter.front();
    size_t quotes = text[0] == '"' ? 1 : 0;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (i >= start && text[i] == first && quotes % 2 == 0 && text.compare(i, delimiter.size(), delimiter) == 0) {
            pieces.push_back(text.substr(start, i - start));
            start = i + delimiter.size();
        }
        // Counted after the test: an occurrence is judged by the quotes before it.
        if (i > 0 && opensOrClosesQuote(text, i))
            ++quotes;
    }
    pieces.push_back(text.substr(std::min(start, size)));
    return pieces;
}

std::vector<std::string> MVStringUtils::splitInCode2(std::string& text, std::string delimiter, const std::string& open,
                                                     const std::string& close)
{
    return splitOutsideQuotes(text, delimiter, [&](size_t at) { return !isInsideBlock(text, at, open, close); });
}

std::vector<std::string> MVStringUtils::splitInCode3Slow(std::string& text, std::string delimiter,
                                                         const std::string& open1, const std::string& close1,
                                                         const std::string& open2, const std::string& close2)
{
    return splitOutsideQuotes(text, delimiter, [&](size_t at) {
        return !isInsideBlock(text, at, open1, close1) && !isInsideBlock(text, at, open2, close2);
    });
}

void MVStringUtils::splitInCode3(const std::string& text, std::vector<std::string>& pieces)
{
    bool outsideQuotes = true;
    int braces = 0;
    int brackets = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        char c = text[i];
        if (!outsideQuotes) {
            if (opensOrClosesQuote(text, i))
                outsideQuotes = true;
            continue;
        }
        switch (c) {
        case ',':
            if (braces == 0 && brackets == 0) {
                pieces.push_back(text.substr(start, i - start));
                start = i + 1;
            }
            break;
        case '{': ++braces; break;
        case '}': --braces; break;
        case '[': ++brackets; break;
        case ']': --brackets; break;
        case '"':
            if (opensOrClosesQuote(text, i))
                outsideQuotes = false;
            break;
        default: break;
        }
    }
    pieces.push_back(text.substr(start));
}

std::string MVStringUtils::getFirstQuotation(std::string text)
{
    size_t open = text.find('"');
    if (open == npos)
        return {};
    for (size_t i = open + 1; i < text.size(); ++i)
        if (text[i] == '"' && text[i - 1] != '\\')
            return text.substr(open + 1, i - open - 1);
    // An unclosed string runs to the end of the text.
    return text.substr(open + 1);
}

size_t MVStringUtils::findClosure(const std::string& text, size_t position, const char& open, const char& close)
{
    size_t depth = 0;
    for (size_t i = position; i < text.size(); ++i) {
        if (text[i] == open) {
            ++depth;
        } else if (text[i] == close) {
            if (depth == 0)
                return i;
            --depth;
        }
    }
    return text.size() - 1;
}

size_t MVStringUtils::endOfWord(const std::string& text, size_t position)
{
    for (size_t i = position; i < text.size(); ++i)
        if (isWordSeparator(text[i]))
            return i - 1;
    return text.size() - 1;
}

size_t MVStringUtils::findNextSymbolPos(const std::string& text, char c, size_t position)
{
    return text.find(c, position);
}

size_t MVStringUtils::findPrevSymbolPos(const std::string& text, char c, size_t position)
{
    // rfind clamps a position past the end to the last character.
    return text.rfind(c, position);
}

void MVStringUtils::cleanComments(std::string& text)
{
    for (size_t at = text.find("//"); at != npos;) {
        bool inAddress = (at >= 5 && text.compare(at - 5, 5, "http:") == 0) ||
                         (at >= 6 && text.compare(at - 6, 6, "https:") == 0);
        if (inAddress) {
            at = text.find("//", at + 1);
            continue;
        }
        size_t lineEnd = text.find('\n', at);
        text.erase(at, lineEnd == npos ? npos : lineEnd - at);
        at = text.find("//", at);
    }
    for (size_t at = text.find("/*"); at != npos; at = text.find("/*", at)) {
        size_t close = text.find("*/", at);
        text.erase(at, close == npos ? npos : close + 2 - at);
        // "/" before the comment and "*" or "/" after it would join into an opener that was never
        // in the text; a blank keeps both neighbours as they were.
        if (at > 0 && at < text.size() && text[at - 1] == '/' && (text[at] == '*' || text[at] == '/'))
            text.insert(at++, 1, ' ');
    }
}

} // namespace F2
