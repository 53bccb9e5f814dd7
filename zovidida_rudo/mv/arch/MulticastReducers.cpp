#include "mv/arch/MulticastReducers.h"

#include <algorithm>

namespace F2 {

bool atLeastOne(const std::vector<bool>& results)
{
    return std::find(results.begin(), results.end(), true) != results.end();
}

bool atMostOne(const std::vector<bool>& results)
{
    return !results.empty() && std::find(results.begin(), results.end(), false) == results.end();
}

} // namespace F2
