#pragma once

#include <map>
#include <vector>

#include "services/assets/IExchangeInstrService.h"
#include "services/root/SimpleServiceWrap.h"

namespace F2::services::testing {

// Answers getExpirations from lists a test fills in.
class FakeExchangeInstrService : public SimpleServiceWrap<FakeExchangeInstrService, IExchangeInstrService> {
public:
    bool start(ServiceManager*) override { return true; }
    void stop() override {}
    std::vector<ZrExpirationDataPtr> getExpirations(std::int32_t activeId) const override;

    std::map<std::int32_t, std::vector<ZrExpirationDataPtr>> expirations;
};

} // namespace F2::services::testing
