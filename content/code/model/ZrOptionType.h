#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace F2 {

// Instrument type, as the server numbers it. A variable may hold a value the name table does
// not know (0 after reading an unknown name).
enum class ZrOptionType : std::int32_t {
    UNKNOWN = 0,
    BINARY = 1,
    TURBO = 3,
    DIGITAL = 7,
    CFD = 8,
    FOREX = 9,
    CRYPTO = 10,
    FX = 12,
    MARGINAL_FOREX = 15,
    MARGINAL_CFD = 16,
    MARGINAL_CRYPTO = 17,
    EXCHANGE = 18,
    BLITZ = 19,
    BOOM = 999,
};

// The wire name requests carry: the table name, with "-option" added for binary and turbo;
// empty for a type without a name.
std::string optionTypeToString(ZrOptionType type);
// The type of a wire or table name; UNKNOWN for any other text.
ZrOptionType optionTypeFromString(std::string_view name);

} // namespace F2
