#include "mv/utils/MVStringUtils.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "mv/arch/Regex.h"

namespace F2 {

std::map<std::string, std::string> MVStringUtils::htmlSpecialChars;

namespace {

void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

struct NamedReference {
    const char* name;
    uint32_t codePoint;
};

// The character each name stands for.
constexpr NamedReference kCharacters[] = {
    {"dagger", 0x2020}, {"Dagger", 0x2021}, {"permil", 0x2030}, {"spades", 0x2660}, {"clubs", 0x2663},
    {"hearts", 0x2665}, {"diams", 0x2666},  {"trade", 0x2122},  {"quot", 0x22},     {"amp", 0x26},
    {"lt", 0x3C},       {"gt", 0x3E},       {"hellip", 0x2026}, {"iexcl", 0xA1},    {"cent", 0xA2},
    {"pound", 0xA3},    {"yen", 0xA5},      {"sect", 0xA7},     {"copy", 0xA9},     {"reg", 0xAE},
    {"plusmn", 0xB1},   {"deg", 0xB0},      {"sup2", 0xB2},     {"sup3", 0xB3},     {"micro", 0xB5},
    {"para", 0xB6},     {"middot", 0xB7},   {"sup1", 0xB9},     {"iquest", 0xBF},   {"alpha", 0x3B1},
    {"beta", 0x3B2},    {"gamma", 0x3B3},   {"sigma", 0x3C3},   {"pi", 0x3C0},      {"mu", 0x3BC},
    {"lambda", 0x3BB},  {"times", 0xD7},    {"divide", 0xF7},
};

// The Latin-1 letters from U+00C0 to U+00FF, in code order; the two gaps are the signs
// times and divide, listed above.
constexpr const char* kLatinLetters[] = {
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",
    "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   nullptr,  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave",
    "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",
    "igrave", "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",
    nullptr,  "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

// Typographic characters the rich-text engine shows as plain ASCII.
constexpr std::pair<const char*, const char*> kFolded[] = {
    {"lsquo", "'"},  {"rsquo", "'"},  {"acute", "'"},  {"sbquo", ","},  {"ldquo", "\""}, {"rdquo", "\""},
    {"bdquo", "\""}, {"lsaquo", "\""}, {"rsaquo", "\""}, {"laquo", "\""}, {"raquo", "\""}, {"oline", "-"},
    {"ndash", "-"},  {"mdash", "-"},  {"larr", "<"},   {"uarr", "^"},   {"rarr", ">"},   {"darr", " "},
    {"nbsp", " "},   {"shy", " "},    {"frasl", "/"},  {"brvbar", "|"}, {"brkbar", "|"},
};

std::string reference(const char* name)
{
    return std::string("&") + name + ";";
}

// The replacement of a numeric reference "&#N;", or nothing to leave it in the text.
bool numericReplacement(const std::string& ref, std::string& replacement)
{
    long long value = MVStringUtils::toLongLong(std::string_view(ref).substr(2, ref.size() - 3));
    // Values without a character (negative, surrogate halves, beyond U+10FFFF) stay as written.
    if (value < 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    replacement.clear();
    if (value != 0)
        appendUtf8(replacement, static_cast<uint32_t>(value));
    return true;
}

} // namespace

void MVStringUtils::initHtmlSpecialChars()
{
    for (const auto& entry : kCharacters) {
        std::string text;
        appendUtf8(text, entry.codePoint);
        htmlSpecialChars[reference(entry.name)] = text;
    }
    uint32_t cp = 0xC0;
    for (const char* name : kLatinLetters) {
        if (name) {
            std::string text;
            appendUtf8(text, cp);
            htmlSpecialChars[reference(name)] = text;
        }
        ++cp;
    }
    for (const auto& [name, text] : kFolded)
        htmlSpecialChars[reference(name)] = text;
}

void MVStringUtils::decodeHtmlSpecialChars(std::string& text)
{
    if (text.empty())
        return;
    // The first fill is guarded, so a decode on a second thread waits for it instead of
    // reading a half-built map.
    static std::once_flag firstFill;
    std::call_once(firstFill, [] {
        if (htmlSpecialChars.empty())
            initHtmlSpecialChars();
    });
    if (htmlSpecialChars.empty())
        initHtmlSpecialChars();

    size_t position = 0;
    for (;;) {
        size_t amp = text.find('&', position);
        if (amp == std::string::npos || amp + 2 >= text.size())
            break;
        size_t last = std::min(amp + 10, text.size() - 1);
        size_t end = std::string::npos;
        for (size_t i = amp + 1; i <= last; ++i) {
            if (text[i] == ';' || text[i] == ' ') {
                end = i;
                break;
            }
        }
        if (end != std::string::npos && text[end] == ';') {
            std::string ref = text.substr(amp, end - amp + 1);
            std::string replacement;
            bool found = false;
            if (ref[1] == '#' && ref.size() >= 5) {
                found = numericReplacement(ref, replacement);
            } else if (auto it = htmlSpecialChars.find(ref); it != htmlSpecialChars.end()) {
                replacement = it->second;
                found = true;
            }
            if (found)
                replace(text, ref, replacement);
        }
        position = amp + 1;
        if (position > text.size())
            break;
    }
}

void MVStringUtils::encodeHtmlSpecialChars(std::string& text)
{
    static const std::pair<std::string, std::string> encodeMap[] = {
        {"&", "&amp;"}, {"\"", "&quot;"}, {"'", "&#39;"}, {"<", "&lt;"}, {">", "&gt;"},
    };
    for (const auto& [from, to] : encodeMap)
        replace(text, from, to);
}

void MVStringUtils::insertUrlHtmlLinks(std::string& text, const std::string& scheme)
{
    // Searched with PCRE2 over bytes, with its match limits: a recursive matcher overflows
    // the stack on a long address, and chat text comes from other users. The grammar used
    // here means the same in ECMAScript and PCRE2.
    static const std::string brandRegex = scheme.empty() ? std::string() : scheme + ":\\/\\/)";
    static const std::string hostRegex =
        "(https?:\\/\\/(www\\.)?[-a-zA-Z0-9@:%._\\+~#=]{2,256}\\.[a-z]{2,6}|deeplink:\\/\\/|" + brandRegex;
    static const std::string pageRegex = "\\b([-a-zA-Z0-9@:%_\\+.~#?&//=]*)";
    static const regex urlRegex(hostRegex + pageRegex, regex::Encoding::Bytes);

    std::string rest = std::move(text);
    text.clear();
    std::string_view remaining = rest;
    regex::match_result match;
    while (urlRegex.search(remaining, match)) {
        std::string before(match.prefix().str());
        encodeHtmlSpecialChars(before);
        std::string_view address = match.str(0);
        text += before;
        text += "<a href=\"";
        text += address;
        text += "\" target=\"_blank\">";
        text += address;
        text += "</a>";
        const char* after = match.suffix().first;
        remaining = std::string_view(after, static_cast<size_t>(remaining.data() + remaining.size() - after));
        // The pattern cannot match empty, but never loop on a match that consumed nothing.
        if (address.empty()) {
            if (remaining.empty())
                break;
            std::string one(1, remaining.front());
            encodeHtmlSpecialChars(one);
            text += one;
            remaining.remove_prefix(1);
        }
    }
    std::string tail(remaining);
    encodeHtmlSpecialChars(tail);
    text += tail;
}

void MVStringUtils::cleanTags(std::string& text)
{
    for (size_t open = text.find('<'); open != std::string::npos; open = text.find('<', open)) {
        size_t close = text.find('>', open);
        text.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
    }
}

void MVStringUtils::stripQuotes(std::string& text)
{
    if (text.size() < 2)
        return;
    if (text.front() == '"' || text.front() == '\'')
        text.erase(0, 1);
    if (!text.empty() && (text.back() == '"' || text.back() == '\''))
        text.pop_back();
}

std::string MVStringUtils::getAttributeValue(const std::string& text, const std::string& name)
{
    size_t at = text.find(name + "=");
    if (at == std::string::npos)
        return {};
    size_t valueStart = at + name.size() + 1;
    if (valueStart + 1 >= text.size())
        return {};
    if (text[valueStart] == '"') {
        size_t close = text.find('"', valueStart + 1);
        if (close == std::string::npos)
            return {};
        return text.substr(valueStart + 1, close - valueStart - 1);
    }
    // Without quotes the value runs to the next space or the end of the text.
    size_t space = text.find(' ', valueStart);
    return text.substr(valueStart, space == std::string::npos ? std::string::npos : space - valueStart);
}

void MVStringUtils::parseAttributes(const std::string& text, std::map<std::string, std::string>& attributes)
{
    for (const std::string& piece : split(text, ' ')) {
        size_t eq = piece.find('=');
        if (piece.empty() || eq == std::string::npos)
            continue;
        std::string value = piece.substr(eq + 1);
        stripQuotes(value);
        attributes.emplace(piece.substr(0, eq), std::move(value));
    }
}

} // namespace F2
