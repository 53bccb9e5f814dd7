// The legacy JSON reader (strict with a lenient fallback), with a round trip as the
// oracle: a tree that was read is written again and must read back strictly, as valid
// JSON, to the same tree.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <rapidjson/document.h>

#include "mv/utils/MVJSON.h"
#include "mv/utils/MVJSONUtils.h"
#include "mv/utils/MVJSONWriter.h"

namespace {

using namespace JSON;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Whether the writer can express the tree: no unreadable inner objects, finite numbers,
// nesting within the writer's level table. Also checks the reader's depth cap.
bool writable(const MVJSONNode& node, int depth, bool& ok);

bool writableValue(const MVJSONValue& value, int depth, bool& ok)
{
    switch (value.type) {
    case MVJSON_OBJECT:
        if (!value.node)
            return false;
        return writable(*value.node, depth + 1, ok);
    case MVJSON_ARRAY:
        check(depth + 1 <= MVJSONReader::kMaxDepth);
        for (const auto& element : value.elements) {
            check(element->name.empty());
            if (!writableValue(*element, depth + 1, ok))
                return false;
        }
        return depth + 1 < MVJSONWriter::kLevels;
    case MVJSON_DOUBLE:
        return std::isfinite(value.doubleValue);
    default:
        return true;
    }
}

bool writable(const MVJSONNode& node, int depth, bool& ok)
{
    check(depth <= MVJSONReader::kMaxDepth);
    for (const auto& value : node.values) {
        if (!writableValue(*value, depth, ok))
            return false;
    }
    return depth < MVJSONWriter::kLevels;
}

std::string doubleText(double value)
{
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".eE") == std::string::npos)
        text += ".0"; // keep it a floating-point number when read back
    return text;
}

void writeNode(MVJSONWriter& writer, const MVJSONNode& node);

void writeValue(MVJSONWriter& writer, const MVJSONValue& value, bool member)
{
    auto add = [&](const auto& item) {
        if (member)
            writer.add(value.name, item);
        else
            writer.add(item);
    };
    MVJSONParam raw;
    switch (value.type) {
    case MVJSON_NULL:
        raw.value = "null";
        add(raw);
        break;
    case MVJSON_BOOL: add(value.boolValue); break;
    case MVJSON_INT: add(value.intValue); break;
    case MVJSON_DOUBLE:
        raw.value = doubleText(value.doubleValue);
        add(raw);
        break;
    case MVJSON_STRING: add(value.text); break;
    case MVJSON_OBJECT:
        if (member)
            writer.beginObject(value.name);
        else
            writer.beginObject();
        writeNode(writer, *value.node);
        writer.endObject();
        break;
    case MVJSON_ARRAY:
        if (member)
            writer.beginList(value.name);
        else
            writer.beginList();
        for (const auto& element : value.elements)
            writeValue(writer, *element, false);
        writer.endList();
        break;
    }
}

void writeNode(MVJSONWriter& writer, const MVJSONNode& node)
{
    for (const auto& value : node.values)
        writeValue(writer, *value, true);
}

bool sameNode(const MVJSONNode& a, const MVJSONNode& b);

bool sameValue(const MVJSONValue& a, const MVJSONValue& b)
{
    if (a.name != b.name || a.type != b.type)
        return false;
    switch (a.type) {
    case MVJSON_BOOL: return a.boolValue == b.boolValue;
    case MVJSON_INT: return a.intValue == b.intValue;
    case MVJSON_DOUBLE: return a.doubleValue == b.doubleValue;
    case MVJSON_STRING: return a.text == b.text;
    case MVJSON_OBJECT: return a.node && b.node && sameNode(*a.node, *b.node);
    case MVJSON_ARRAY:
        if (a.elements.size() != b.elements.size())
            return false;
        for (size_t i = 0; i < a.elements.size(); ++i) {
            if (!sameValue(*a.elements[i], *b.elements[i]))
                return false;
        }
        return true;
    default: return true;
    }
}

bool sameNode(const MVJSONNode& a, const MVJSONNode& b)
{
    if (a.values.size() != b.values.size())
        return false;
    for (size_t i = 0; i < a.values.size(); ++i) {
        if (!sameValue(*a.values[i], *b.values[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto buffer = std::make_unique<char[]>(size);
    std::memcpy(buffer.get(), data, size);
    const std::string text(buffer.get(), size);

    std::string escaped = MVJSONUtils::escapedString(text);
    for (unsigned char c : escaped)
        check(c >= 0x20);

    const MVJSONReader reader(text);
    if (!reader.root)
        return 0;
    bool ok = true;
    if (!writable(*reader.root, 1, ok))
        return 0;

    MVJSONWriter writer;
    writer.beginObject();
    writeNode(writer, *reader.root);
    writer.endObject();
    check(writer.isValid());
    check(writer.depth == 0);

    rapidjson::Document document;
    document.Parse(writer.text.data(), writer.text.size());
    check(!document.HasParseError());

    const MVJSONReader again(writer.text);
    check(again.root != nullptr);
    check(sameNode(*reader.root, *again.root));
    return 0;
}
