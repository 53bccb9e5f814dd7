#include "services/assets/testing/FakeExchangeInstrService.h"

namespace F2::services::testing {

std::vector<ZrExpirationDataPtr> FakeExchangeInstrService::getExpirations(std::int32_t activeId) const
{
    const auto found = expirations.find(activeId);
    return found == expirations.end() ? std::vector<ZrExpirationDataPtr>{} : found->second;
}

} // namespace F2::services::testing
