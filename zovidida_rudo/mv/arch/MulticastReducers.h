#pragma once

#include <vector>

namespace F2 {

// Reducers of a multicast function's handler results, one bool per handler in call order.

// True when any handler answered true; false for no handlers.
bool atLeastOne(const std::vector<bool>& results);

// True only when there is at least one handler and every handler answered true.
bool atMostOne(const std::vector<bool>& results);

} // namespace F2
