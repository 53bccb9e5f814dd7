#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace JSON {

class MVJSONUtils {
public:
    // The text with JSON string escapes applied (without the surrounding quotes).
    static std::string escapedString(const std::string& text);
    // Appends the comma-separated pieces of `text` that lie outside strings, braces and
    // brackets to `out`.
    static void splitList(const std::string& text, std::vector<std::string>& out);
    // Splits at the first `separator` after a leading quoted part, if any. An empty text
    // leaves both outputs as they were.
    static void splitInHalf(const std::string& text, std::string_view separator, std::string& first,
                            std::string& second);
    // Replaces every occurrence of `from`, never searching inserted text again.
    static void replace(std::string& text, const std::string& from, const std::string& to);
};

} // namespace JSON
