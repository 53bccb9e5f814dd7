#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace F2::html {

// Cuts the value text of one declaration into tokens of a number text and a type text:
// '10px' is ("10", "px"), 'solid' is ("", "solid"), 'rgb(0, 0, 255)' is ("", that text).
class ValueParser {
public:
    using Token = std::pair<std::string, std::string>;

    // Reads one token from `position`; returns where reading stopped.
    static size_t extractValueAndType(std::string& value, std::string& type, const std::string& text,
                                      size_t position);
    static std::vector<Token> extractValues(const std::string& text);
};

} // namespace F2::html
