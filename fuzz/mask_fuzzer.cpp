// Input masks: any mask over any typed text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mv/utils/FormatMaskText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The mask runs up to the first zero byte; the typed text follows it.
    size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    std::string mask(reinterpret_cast<const char*>(data), split);
    std::u32string text;
    for (size_t i = split + 1; i < size; ++i) {
        // Bytes from 0xF0 stand for characters outside the Basic Multilingual Plane.
        char32_t c = data[i] < 0xF0 ? data[i] : 0x1F600 + (data[i] & 0x0F);
        text.push_back(c);
    }

    F2::FormatMaskText formatter(mask);
    size_t stripped = 0;
    size_t placeholders = 0;
    for (char c : mask) {
        if (c == '>' || c == '<' || c == '|')
            continue;
        ++stripped;
        if (formatter.isControlSymbol(c))
            ++placeholders;
    }

    std::u32string value = formatter.format(text, false);
    std::u32string shown = formatter.format(value, true);
    if (!mask.empty() && (value.size() > text.size() || value.size() > stripped || shown.size() > stripped))
        std::abort();
    for (size_t n : {size_t{0}, value.size(), text.size() + 3})
        if (!mask.empty() && formatter.getFromTextPosition(n) > stripped)
            std::abort();
    if (!mask.empty() && formatter.getFromMaskPosition(text.size()) > placeholders)
        std::abort();
    return 0;
}
