#include "mv/utils/MVJSONUtils.h"

namespace JSON {

namespace {

char shortEscape(unsigned char c)
{
    switch (c) {
    case 0x08: return 'b';
    case 0x09: return 't';
    case 0x0A: return 'n';
    case 0x0C: return 'f';
    case 0x0D: return 'r';
    case '"': return '"';
    case '\\': return '\\';
    default: return 0;
    }
}

} // namespace

std::string MVJSONUtils::escapedString(const std::string& text)
{
    size_t length = 0;
    for (unsigned char c : text) {
        if (shortEscape(c))
            length += 2;
        else if (c < 0x20)
            length += 6;
        else
            length += 1;
    }
    if (length == text.size())
        return text;

    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length);
    for (unsigned char c : text) {
        if (const char escape = shortEscape(c)) {
            out += '\\';
            out += escape;
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void MVJSONUtils::splitList(const std::string& text, std::vector<std::string>& out)
{
    bool inString = false;
    int braces = 0;
    int brackets = 0;
    size_t start = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c == '"') {
            if (i == 0 || text[i - 1] != '\\')
                inString = !inString;
            continue;
        }
        if (inString)
            continue;
        switch (c) {
        case '{': ++braces; break;
        case '}': --braces; break;
        case '[': ++brackets; break;
        case ']': --brackets; break;
        case ',':
            if (braces == 0 && brackets == 0) {
                out.emplace_back(text, start, i - start);
                start = i + 1;
            }
            break;
        default: break;
        }
    }
    if (i > start)
        out.emplace_back(text, start, i - start);
}

void MVJSONUtils::splitInHalf(const std::string& text, std::string_view separator, std::string& first,
                              std::string& second)
{
    if (text.empty())
        return;
    size_t from = 0;
    if (text[0] == '"') {
        for (size_t i = 1; i < text.size(); ++i) {
            if (text[i] == '"' && text[i - 1] != '\\') {
                from = i;
                break;
            }
        }
    }
    const size_t at = text.find(separator, from);
    if (at == std::string::npos) {
        first = text;
        second.clear();
        return;
    }
    // Copy before assigning: the outputs may alias the input.
    std::string before = text.substr(0, at);
    std::string after = text.substr(at + separator.size());
    first = std::move(before);
    second = std::move(after);
}

void MVJSONUtils::replace(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

} // namespace JSON
