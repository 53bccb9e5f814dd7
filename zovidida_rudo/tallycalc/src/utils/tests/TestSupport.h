#pragma once

#include <ostream>
#include <string>

#include <BigIntegerUtils.hh>

#include "tallycalc/src/utils/BigDecimal.h"

namespace tallyx {

// Readable failures: the text form together with the stored representation.
inline void PrintTo(const BigDecimal& value, std::ostream* os)
{
    *os << value.toString() << " (mantissa " << bigIntegerToString(value.getMantissa()) << ", exponent "
        << value.getExponent() << ")";
}

} // namespace tallyx

namespace tallyx::testing {

inline std::string mantissaText(const BigDecimal& value)
{
    return bigIntegerToString(value.getMantissa());
}

} // namespace tallyx::testing
