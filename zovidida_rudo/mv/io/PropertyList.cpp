#include "mv/io/PropertyList.h"

#include <cstdint>
#include <vector>

namespace F2::io {

namespace {

void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool decodeReference(std::string_view entity, std::string& out)
{
    if (entity == "amp") out += '&';
    else if (entity == "lt") out += '<';
    else if (entity == "gt") out += '>';
    else if (entity == "quot") out += '"';
    else if (entity == "apos") out += '\'';
    else if (entity.size() > 1 && entity[0] == '#') {
        const bool hex = entity[1] == 'x' || entity[1] == 'X';
        const auto digits = entity.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8)
            return false;
        std::uint32_t value = 0;
        for (char d : digits) {
            std::uint32_t digit;
            if (d >= '0' && d <= '9') digit = static_cast<std::uint32_t>(d - '0');
            else if (hex && d >= 'a' && d <= 'f') digit = static_cast<std::uint32_t>(d - 'a' + 10);
            else if (hex && d >= 'A' && d <= 'F') digit = static_cast<std::uint32_t>(d - 'A' + 10);
            else return false;
            value = value * (hex ? 16 : 10) + digit;
        }
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        appendUtf8(out, value);
    } else {
        return false;
    }
    return true;
}

// Character data between tags, with entity references decoded (unknown ones kept as text).
void appendText(std::string_view text, std::string& out)
{
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '&') {
            const auto end = text.find(';', i);
            if (end != std::string_view::npos && decodeReference(text.substr(i + 1, end - i - 1), out)) {
                i = end + 1;
                continue;
            }
        }
        out += text[i++];
    }
}

std::string_view tagName(std::string_view tag)
{
    size_t end = 0;
    while (end < tag.size() && tag[end] != ' ' && tag[end] != '\t' && tag[end] != '\n' && tag[end] != '\r' &&
           tag[end] != '/')
        ++end;
    return tag.substr(0, end);
}

} // namespace

std::map<std::string, std::string> readPropertyListStrings(std::string_view xml)
{
    std::map<std::string, std::string> result;
    std::vector<std::string_view> open;
    size_t dictDepth = 0; // stack depth of the top dictionary's children, 0 until it opens
    std::string key;
    bool haveKey = false;
    std::string text;
    bool collecting = false;

    size_t at = 0;
    while (at < xml.size()) {
        const auto lt = xml.find('<', at);
        if (lt == std::string_view::npos)
            break;
        if (collecting)
            appendText(xml.substr(at, lt - at), text);
        const auto rest = xml.substr(lt);
        if (rest.substr(0, 4) == "<!--") {
            const auto end = xml.find("-->", lt + 4);
            if (end == std::string_view::npos)
                break;
            at = end + 3;
            continue;
        }
        if (rest.substr(0, 9) == "<![CDATA[") {
            const auto end = xml.find("]]>", lt + 9);
            if (end == std::string_view::npos)
                break;
            if (collecting)
                text.append(xml.substr(lt + 9, end - lt - 9));
            at = end + 3;
            continue;
        }
        const auto gt = xml.find('>', lt + 1);
        if (gt == std::string_view::npos)
            break;
        auto tag = xml.substr(lt + 1, gt - lt - 1);
        at = gt + 1;
        if (tag.empty() || tag[0] == '?' || tag[0] == '!')
            continue;

        if (tag[0] == '/') {
            const auto name = tagName(tag.substr(1));
            if (open.empty() || open.back() != name)
                break; // mismatched nesting: stop with what has been read
            open.pop_back();
            if (dictDepth != 0 && open.size() + 2 == dictDepth)
                break; // the top dictionary ended
            if (dictDepth != 0 && open.size() + 1 == dictDepth) {
                if (name == "key") {
                    key = text;
                    haveKey = true;
                } else if (name == "string" && haveKey) {
                    result[key] = text;
                    haveKey = false;
                } else {
                    haveKey = false;
                }
                collecting = false;
                text.clear();
            }
            continue;
        }

        const bool selfClosing = tag.back() == '/';
        const auto name = tagName(tag);
        if (dictDepth == 0) {
            if (name == "dict" && (open.empty() || (open.size() == 1 && open.front() == "plist"))) {
                if (selfClosing)
                    break;
                open.push_back(name);
                dictDepth = open.size() + 1;
                continue;
            }
            if (!selfClosing)
                open.push_back(name);
            continue;
        }
        if (open.size() + 1 == dictDepth) {
            // A child of the top dictionary.
            if (selfClosing) {
                if (name == "key") {
                    key.clear();
                    haveKey = true;
                } else {
                    if (name == "string" && haveKey)
                        result[key] = std::string();
                    haveKey = false;
                }
                continue;
            }
            collecting = name == "key" || name == "string";
            text.clear();
        }
        if (!selfClosing)
            open.push_back(name);
    }
    return result;
}

} // namespace F2::io
