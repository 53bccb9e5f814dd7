#pragma once

#include "model/ZrOptionType.h"
#include "tallycalc/src/utils/BigDecimal.h"

namespace F2 {

struct MarginalUtils {
    // The smallest quantity a margin instrument of the type takes when the server names none.
    static tallyx::BigDecimal getMinQuantity(ZrOptionType type);
    static bool isMarginalInstrument(ZrOptionType type);
};

} // namespace F2
