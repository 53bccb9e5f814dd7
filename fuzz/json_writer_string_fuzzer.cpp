// The writer's string rendering of arbitrary bytes: the text is one JSON string that reads
// back to the same bytes; when the bytes are valid UTF-8 the text is too.
#include <cstdint>
#include <cstring>
#include <string>

#include <rapidjson/document.h>

#include "mv/utils/MVJSONWriter.h"

namespace {

bool validUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

template <unsigned Flags>
bool readsBack(const std::string& rendered, const std::string& original)
{
    rapidjson::Document document;
    document.Parse<Flags>(rendered.data(), rendered.size());
    return !document.HasParseError() && document.IsString() &&
           std::string(document.GetString(), document.GetStringLength()) == original;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(bytes), size);
    const std::string rendered = JSON::MVJSONToString::from(input);
    if (!readsBack<rapidjson::kParseDefaultFlags>(rendered, input))
        __builtin_trap();
    if (validUtf8(input) && !readsBack<rapidjson::kParseValidateEncodingFlag>(rendered, input))
        __builtin_trap();
    return 0;
}
