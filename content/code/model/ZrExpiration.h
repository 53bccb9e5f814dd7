#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/ZrEnums.h"

namespace F2 {

// Length of an expiration; 4, 9 and 10 have lengths but no names, 0 has neither.
enum class ZrExpTimeType : std::int32_t {
    NONE = 0,
    T1M = 1,
    T5M = 2,
    T15M = 3,
    T30M = 4,
    T1H = 5,
    T3H = 6,
    T6H = 7,
    T24H = 8,
    T7D = 9,
    T30D = 10,
};

// Length of a type in whole seconds; 0 for a value outside 1 to 10.
std::int64_t getExpirationDuration(ZrExpTimeType type);
// The type whose length is exactly `seconds`; NONE when none is.
ZrExpTimeType getExpirationType(std::int64_t seconds);
// The length of the type in seconds as decimal text; "0" for a type without one.
std::string expirationTypeToString(ZrExpTimeType type);
// The type whose length in seconds the text starts with (after white space); NONE when none.
ZrExpTimeType expirationTypeFromString(std::string_view text);
// Seconds of the short table that ends at one hour; -1 beyond it.
std::int32_t expirationTypeToSize(ZrExpTimeType type);

// One expiration of an asset's instrument type, as the exchange-instruments service lists it.
struct ZrExpirationData {
    ZrExpTimeType expirationType = ZrExpTimeType::NONE;
};
using ZrExpirationDataPtr = std::shared_ptr<const ZrExpirationData>;

} // namespace F2

F2_DECLARE_ENUM_TABLE(F2::ZrExpTimeType)
