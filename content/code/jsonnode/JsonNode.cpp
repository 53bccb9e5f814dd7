#include "jsonnode/JsonNode.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kMaxDepth = 512;

// Per thread, so parses on different threads keep their own failure position.
thread_local const char* ep = nullptr;

const unsigned char firstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

Json* newNode()
{
    return static_cast<Json*>(std::calloc(1, sizeof(Json)));
}

const char* skip(const char* in)
{
    while (in && *in && static_cast<unsigned char>(*in) <= 32)
        ++in;
    return in;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads up to four hexadecimal digits; `digits` tells how many there were.
unsigned parseHex4(const char*& in, int& digits)
{
    unsigned value = 0;
    digits = 0;
    while (digits < 4) {
        const int digit = hexValue(*in);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<unsigned>(digit);
        ++in;
        ++digits;
    }
    return value;
}

const char* parseValue(Json* item, const char* value, int depth);

const char* parseString(Json* item, const char* str)
{
    if (*str != '"') {
        ep = str;
        return nullptr;
    }
    // First pass: an upper bound of the decoded length. The scan stops at the closing quote
    // or at the terminating NUL, also when a backslash is the last byte.
    size_t length = 0;
    const char* ptr = str + 1;
    while (*ptr && *ptr != '"') {
        if (*ptr == '\\') {
            if (!ptr[1])
                break;
            ++ptr;
        }
        ++ptr;
        ++length;
    }
    char* out = static_cast<char*>(std::malloc(length + 1));
    if (!out)
        return nullptr;
    char* o = out;
    ptr = str + 1;
    while (*ptr && *ptr != '"') {
        if (*ptr != '\\') {
            *o++ = *ptr++;
            continue;
        }
        ++ptr;
        if (!*ptr)
            break;
        switch (*ptr) {
        case 'b': *o++ = '\b'; ++ptr; break;
        case 'f': *o++ = '\f'; ++ptr; break;
        case 'n': *o++ = '\n'; ++ptr; break;
        case 'r': *o++ = '\r'; ++ptr; break;
        case 't': *o++ = '\t'; ++ptr; break;
        case 'u': {
            ++ptr;
            int digits = 0;
            unsigned uc = parseHex4(ptr, digits);
            if (digits == 0 || uc == 0 || (uc >= 0xDC00 && uc <= 0xDFFF))
                break; // nothing to write
            if (uc >= 0xD800 && uc <= 0xDBFF) {
                if (ptr[0] != '\\' || ptr[1] != 'u')
                    break; // a lone high surrogate
                ptr += 2;
                const unsigned low = parseHex4(ptr, digits);
                if (low < 0xDC00 || low > 0xDFFF)
                    break;
                uc = 0x10000 + (((uc & 0x3FF) << 10) | (low & 0x3FF));
            }
            int len = 4;
            if (uc < 0x80)
                len = 1;
            else if (uc < 0x800)
                len = 2;
            else if (uc < 0x10000)
                len = 3;
            o += len;
            switch (len) {
            case 4: *--o = static_cast<char>((uc | 0x80) & 0xBF); uc >>= 6; [[fallthrough]];
            case 3: *--o = static_cast<char>((uc | 0x80) & 0xBF); uc >>= 6; [[fallthrough]];
            case 2: *--o = static_cast<char>((uc | 0x80) & 0xBF); uc >>= 6; [[fallthrough]];
            case 1: *--o = static_cast<char>(uc | firstByteMark[len]); break;
            }
            o += len;
            break;
        }
        default: *o++ = *ptr++; break;
        }
    }
    *o = '\0';
    if (*ptr == '"')
        ++ptr;
    item->textValue = out;
    item->kind = Json_String;
    return ptr;
}

const char* parseNumber(Json* item, const char* num)
{
    char* end = nullptr;
    const long double n = std::strtold(num, &end);
    if (end == num) {
        ep = num;
        return nullptr;
    }
    item->realValue = static_cast<double>(n);
    // Outside the 64-bit range the integer saturates; NaN has no integer value.
    if (std::isnan(n))
        item->intValue = 0;
    else if (n >= 9223372036854775807.0L)
        item->intValue = INT64_MAX;
    else if (n <= -9223372036854775808.0L)
        item->intValue = INT64_MIN;
    else
        item->intValue = static_cast<int64_t>(n);
    item->kind = Json_Number;
    return end;
}

const char* parseArray(Json* item, const char* value, int depth)
{
    if (depth >= kMaxDepth) {
        ep = value;
        return nullptr;
    }
    item->kind = Json_Array;
    value = skip(value + 1);
    if (*value == ']')
        return value + 1;
    Json* child = newNode();
    if (!child)
        return nullptr;
    item->firstChild = child;
    ++item->childCount;
    value = skip(parseValue(child, skip(value), depth + 1));
    if (!value)
        return nullptr;
    while (*value == ',') {
        Json* next = newNode();
        if (!next)
            return nullptr;
        child->nextSibling = next;
        child = next;
        ++item->childCount;
        value = skip(parseValue(child, skip(value + 1), depth + 1));
        if (!value)
            return nullptr;
    }
    if (*value == ']')
        return value + 1;
    ep = value;
    return nullptr;
}

const char* parseMember(Json* child, const char* value, int depth)
{
    value = skip(parseString(child, skip(value)));
    if (!value)
        return nullptr;
    child->key = child->textValue;
    child->textValue = nullptr;
    child->kind = 0;
    if (*value != ':') {
        ep = value;
        return nullptr;
    }
    return skip(parseValue(child, skip(value + 1), depth + 1));
}

const char* parseObject(Json* item, const char* value, int depth)
{
    if (depth >= kMaxDepth) {
        ep = value;
        return nullptr;
    }
    item->kind = Json_Object;
    value = skip(value + 1);
    if (*value == '}')
        return value + 1;
    Json* child = newNode();
    if (!child)
        return nullptr;
    item->firstChild = child;
    ++item->childCount;
    value = parseMember(child, value, depth);
    if (!value)
        return nullptr;
    while (*value == ',') {
        Json* next = newNode();
        if (!next)
            return nullptr;
        child->nextSibling = next;
        child = next;
        ++item->childCount;
        value = parseMember(child, value + 1, depth);
        if (!value)
            return nullptr;
    }
    if (*value == '}')
        return value + 1;
    ep = value;
    return nullptr;
}

const char* parseValue(Json* item, const char* value, int depth)
{
    if (!value)
        return nullptr;
    if (!std::strncmp(value, "null", 4)) {
        item->kind = Json_NULL;
        return value + 4;
    }
    if (!std::strncmp(value, "false", 5)) {
        item->kind = Json_False;
        return value + 5;
    }
    if (!std::strncmp(value, "true", 4)) {
        item->kind = Json_True;
        item->intValue = 1;
        return value + 4;
    }
    if (*value == '"')
        return parseString(item, value);
    if (*value == '-' || (*value >= '0' && *value <= '9'))
        return parseNumber(item, value);
    if (*value == '[')
        return parseArray(item, value, depth);
    if (*value == '{')
        return parseObject(item, value, depth);
    ep = value;
    return nullptr;
}

} // namespace

Json* Json_create(const char* text)
{
    ep = nullptr;
    if (!text)
        return nullptr;
    Json* root = newNode();
    if (!root)
        return nullptr;
    if (!parseValue(root, skip(text), 0)) {
        Json_dispose(root);
        return nullptr;
    }
    return root;
}

void Json_dispose(Json* node)
{
    while (node) {
        Json* next = node->nextSibling;
        Json_dispose(node->firstChild);
        std::free(node->textValue);
        std::free(node->key);
        std::free(node);
        node = next;
    }
}

const char* Json_getError()
{
    return ep;
}

Json* Json_getItem(Json* object, const char* name)
{
    if (!object)
        return nullptr;
    for (Json* child = object->firstChild; child; child = child->nextSibling) {
        if (child->key && name ? strcasecmp(child->key, name) == 0 : (!child->key && !name))
            return child;
    }
    return nullptr;
}

const char* Json_getString(Json* object, const char* name, const char* defaultValue)
{
    const Json* item = Json_getItem(object, name);
    return item ? item->textValue : defaultValue;
}

long double Json_getLongDouble(Json* object, const char* name, long double defaultValue)
{
    const Json* item = Json_getItem(object, name);
    return item ? static_cast<long double>(item->realValue) : defaultValue;
}

long long Json_getLongLong(Json* object, const char* name, long long defaultValue)
{
    const Json* item = Json_getItem(object, name);
    return item ? static_cast<long long>(item->intValue) : defaultValue;
}

namespace json {

double getDouble(Json* node, const char* name, double defaultValue)
{
    return static_cast<double>(Json_getLongDouble(node, name, defaultValue));
}

float getFloat(Json* node, const char* name, float defaultValue)
{
    return static_cast<float>(Json_getLongDouble(node, name, defaultValue));
}

int getInt(Json* node, const char* name, int defaultValue)
{
    return static_cast<int>(static_cast<uint32_t>(Json_getLongLong(node, name, defaultValue)));
}

const char* getString(Json* node, const char* name, const char* defaultValue)
{
    return Json_getString(node, name, defaultValue);
}

uint32_t getColor(Json* node, const char* name, uint32_t defaultValue)
{
    return static_cast<uint32_t>(Json_getLongLong(node, name, static_cast<long long>(defaultValue)));
}

} // namespace json
