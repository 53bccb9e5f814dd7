#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include <fmt/format.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "mv/utils/MVJSON.h"
#include "mv/utils/MVJSONUtils.h"

namespace JSON {

namespace {

// Number texts are read the same way whatever locale the application switched to.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

double readDouble(const std::string& text)
{
    return strtod_l(text.c_str(), nullptr, cLocale());
}

// Builds the tree from the reader's events.
class MVJSONHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, MVJSONHandler> {
public:
    bool Null() { return attach(std::make_unique<MVJSONValue>(std::string(), MVJSON_NULL)); }
    bool Bool(bool value) { return attach(std::make_unique<MVJSONValue>(std::string(), value)); }

    bool RawNumber(const char* data, rapidjson::SizeType length, bool)
    {
        std::string source(data, length);
        const char* first = source.data();
        const char* last = first + source.size();
        if (source.find_first_of(".eE") == std::string::npos) {
            int64_t signedValue = 0;
            auto [end, error] = std::from_chars(first, last, signedValue);
            if (error == std::errc() && end == last) {
                // Digits of an integer are already in their shortest form, except "-0".
                if (signedValue == 0 && source.size() > 1)
                    return attachNumber(std::make_unique<MVJSONValue>(std::string(), std::string("0"), signedValue), std::move(source));
                return attach(std::make_unique<MVJSONValue>(std::string(), source, signedValue));
            }
            uint64_t unsignedValue = 0;
            auto [uend, uerror] = std::from_chars(first, last, unsignedValue);
            if (uerror == std::errc() && uend == last) {
                // Above the signed range: the digits stay exact, intValue keeps the bits.
                auto value = std::make_unique<MVJSONValue>(std::string(), source, static_cast<int64_t>(unsignedValue));
                value->doubleValue = static_cast<double>(unsignedValue);
                return attach(std::move(value));
            }
        }
        double value = 0.0;
        auto [dend, derror] = std::from_chars(first, last, value);
        if (derror != std::errc() || dend != last)
            value = readDouble(source); // out of range: overflow becomes infinite, underflow 0

        if (!std::isfinite(value))
            return false; // too big for a double: not strict JSON
        return attachNumber(std::make_unique<MVJSONValue>(std::string(), fmt::format("{}", value), value), std::move(source));
    }

    bool String(const char* data, rapidjson::SizeType length, bool)
    {
        return attach(std::make_unique<MVJSONValue>(std::string(), std::string(data, length)));
    }

    bool Key(const char* data, rapidjson::SizeType length, bool)
    {
        m_lastKey.assign(data, length);
        return true;
    }

    bool StartObject()
    {
        if (m_stack.size() >= static_cast<size_t>(MVJSONReader::kMaxDepth))
            return refuseDepth();
        auto value = std::make_unique<MVJSONValue>(std::string(), std::make_unique<MVJSONNode>());
        MVJSONValue* raw = value.get();
        if (m_stack.empty()) {
            if (m_top || m_root)
                return false;
            m_top = std::move(value);
        } else if (!attach(std::move(value))) {
            return false;
        }
        m_stack.push_back(raw);
        return true;
    }

    bool EndObject(rapidjson::SizeType)
    {
        if (m_stack.empty() || m_stack.back()->type != MVJSON_OBJECT)
            return false;
        m_stack.pop_back();
        if (m_stack.empty()) {
            m_root = std::move(m_top->node);
            m_top.reset();
        }
        return true;
    }

    bool StartArray()
    {
        if (m_stack.empty())
            return false;
        if (m_stack.size() >= static_cast<size_t>(MVJSONReader::kMaxDepth))
            return refuseDepth();
        auto value = std::make_unique<MVJSONValue>(std::string(), MVJSON_ARRAY);
        MVJSONValue* raw = value.get();
        if (!attach(std::move(value)))
            return false;
        m_stack.push_back(raw);
        return true;
    }

    bool EndArray(rapidjson::SizeType)
    {
        if (m_stack.empty() || m_stack.back()->type != MVJSON_ARRAY)
            return false;
        m_stack.pop_back();
        return true;
    }

    std::unique_ptr<MVJSONNode> takeRoot() { return std::move(m_root); }
    bool tooDeep() const { return m_tooDeep; }

private:
    bool refuseDepth()
    {
        m_tooDeep = true;
        return false;
    }

    bool attachNumber(std::unique_ptr<MVJSONValue> value, std::string source)
    {
        value->numberSource = std::move(source);
        return attach(std::move(value));
    }

    bool attach(std::unique_ptr<MVJSONValue> value)
    {
        if (m_stack.empty())
            return false;
        MVJSONValue* top = m_stack.back();
        if (top->type == MVJSON_ARRAY) {
            top->elements.push_back(std::move(value));
        } else {
            value->name = m_lastKey;
            top->node->values.push_back(std::move(value));
        }
        return true;
    }

    std::vector<MVJSONValue*> m_stack;
    std::string m_lastKey;
    std::unique_ptr<MVJSONValue> m_top;
    std::unique_ptr<MVJSONNode> m_root;
    bool m_tooDeep = false;
};

std::unique_ptr<MVJSONNode> readStrict(const std::string& text, bool& tooDeep)
{
    // Iterative parsing keeps deep nesting off the call stack; the handler caps the depth.
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::MemoryStream stream(text.data(), text.size());
    rapidjson::Reader reader;
    MVJSONHandler handler;
    if (reader.Parse<flags>(stream, handler).IsError()) {
        tooDeep = handler.tooDeep();
        return nullptr;
    }
    // The stream reads an embedded NUL as its end; whatever follows it is still trailing text.
    if (stream.Tell() != text.size())
        return nullptr;
    return handler.takeRoot();
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isJsonSpace(text[begin]))
        ++begin;
    while (end > begin && isJsonSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string decodeEscapes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char decoded = 0;
        switch (text[i + 1]) {
        case '"': decoded = '"'; break;
        case '\\': decoded = '\\'; break;
        case '/': decoded = '/'; break;
        case 'b': decoded = '\b'; break;
        case 'f': decoded = '\f'; break;
        case 'n': decoded = '\n'; break;
        case 'r': decoded = '\r'; break;
        case 't': decoded = '\t'; break;
        default: break;
        }
        if (decoded) {
            out += decoded;
            ++i;
        } else {
            out += '\\';
        }
    }
    return out;
}

// The splitting reader for texts that are nearly JSON. Any container beyond the depth cap
// sets `tooDeep`, which refuses the whole text.
class LenientReader {
public:
    std::unique_ptr<MVJSONNode> readObject(const std::string& text, int depth)
    {
        if (depth > MVJSONReader::kMaxDepth) {
            m_tooDeep = true;
            return nullptr;
        }
        const std::string body = trimmed(text);
        if (body.size() < 2 || body.front() != '{' || body.back() != '}')
            return nullptr;
        std::vector<std::string> pieces;
        MVJSONUtils::splitList(body.substr(1, body.size() - 2), pieces);
        auto node = std::make_unique<MVJSONNode>();
        for (const std::string& piece : pieces) {
            node->values.push_back(readPiece(piece, false, depth));
            if (m_tooDeep)
                return nullptr;
        }
        return node;
    }

    bool tooDeep() const { return m_tooDeep; }

private:
    std::unique_ptr<MVJSONValue> readPiece(const std::string& piece, bool arrayElement, int depth)
    {
        std::string name;
        std::string valueText;
        if (arrayElement) {
            valueText = trimmed(piece);
        } else {
            MVJSONUtils::splitInHalf(piece, ":", name, valueText);
            name = trimmed(name);
            valueText = trimmed(valueText);
            if (name.size() > 2)
                name = name.substr(1, name.size() - 2);
        }

        if (valueText == "false" || valueText == "true")
            return std::make_unique<MVJSONValue>(name, valueText == "true");
        if (valueText == "null")
            return std::make_unique<MVJSONValue>(name, MVJSON_NULL);
        if (!valueText.empty() && valueText.front() == '{')
            return std::make_unique<MVJSONValue>(name, readObject(valueText, depth + 1));
        if (!valueText.empty() && valueText.front() == '[') {
            auto array = std::make_unique<MVJSONValue>(name, MVJSON_ARRAY);
            if (depth + 1 > MVJSONReader::kMaxDepth) {
                m_tooDeep = true;
                return array;
            }
            const std::string inner = valueText.size() >= 2 ? valueText.substr(1, valueText.size() - 2) : std::string();
            if (!inner.empty()) {
                std::vector<std::string> pieces;
                MVJSONUtils::splitList(inner, pieces);
                for (const std::string& element : pieces) {
                    array->elements.push_back(readPiece(element, true, depth + 1));
                    if (m_tooDeep)
                        break;
                }
            }
            return array;
        }
        if (!valueText.empty() && valueText.front() == '"') {
            const std::string inner = valueText.size() >= 2 ? valueText.substr(1, valueText.size() - 2) : std::string();
            return std::make_unique<MVJSONValue>(name, decodeEscapes(inner));
        }
        if (valueText.find('.') != std::string::npos)
            return std::make_unique<MVJSONValue>(name, valueText, readDouble(valueText));
        const int64_t number = valueText.empty() ? 0 : static_cast<int64_t>(strtoll(valueText.c_str(), nullptr, 10));
        return std::make_unique<MVJSONValue>(name, valueText, number);
    }

    bool m_tooDeep = false;
};

} // namespace

MVJSONReader::MVJSONReader(const std::string& text)
{
    if (text.empty())
        return;
    std::string wrapped;
    const std::string* source = &text;
    if (text.front() == '[') {
        wrapped.reserve(text.size() + 9);
        wrapped.append("{\"root\":").append(text).append("}");
        source = &wrapped;
    } else if (text.front() != '{') {
        return;
    }

    bool tooDeep = false;
    root = readStrict(*source, tooDeep);
    // Nesting past the cap in well-formed text refuses the whole text, without the lenient
    // reading's quadratic walk.
    if (root || tooDeep)
        return;
    LenientReader lenient;
    root = lenient.readObject(*source, 1);
    if (lenient.tooDeep())
        root.reset();
}

MVJSONReader::~MVJSONReader() = default;

} // namespace JSON
