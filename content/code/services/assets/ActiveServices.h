#pragma once

#include "model/ZrActive.h"

namespace F2 {

class MarginInstrumentService;

namespace services {
class ServiceManager;
}

// The asset queries' view of the running services: exchange expirations and the selected
// balance through the service manager, margin instruments from their service.
class ActiveServices : public ZrActiveServices {
public:
    ActiveServices(const services::ServiceManager* manager, const MarginInstrumentService* margin)
        : m_manager(manager), m_margin(margin)
    {
    }

    std::optional<std::vector<ZrExpTimeType>> exchangeExpirations(std::int32_t assetId) const override;
    std::vector<MarginInstrument> marginInstruments(std::int32_t assetId, ZrOptionType type) const override;
    std::optional<SelectedBalance> selectedBalance() const override;

private:
    const services::ServiceManager* m_manager;
    const MarginInstrumentService* m_margin;
};

} // namespace F2
