#pragma once

#include <cstdint>
#include <vector>

#include "model/ZrExpiration.h"
#include "services/registry/IService.h"

namespace F2::services {

// The exchange-option instruments of the assets a view subscribed to.
class IExchangeInstrService : public IService {
public:
    // The asset's exchange-option expirations; empty when none were received.
    virtual std::vector<ZrExpirationDataPtr> getExpirations(std::int32_t activeId) const = 0;
};

} // namespace F2::services
