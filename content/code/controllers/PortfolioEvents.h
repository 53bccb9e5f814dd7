#pragma once

#include <cstdint>

#include "f2/core/messaging/MVMessage.h"

namespace F2 {

// How a take-profit or stop-loss value is given.
enum class ZrLimitType : std::int32_t {
    Percent = 0,
};

// Replaces the take profit of the deal being prepared; the stop loss stays.
F2_DECLARE_EVENT(EventSetTakeProfitValue, ZrLimitType, double);

} // namespace F2
