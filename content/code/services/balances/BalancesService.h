#pragma once

#include <memory>
#include <mutex>

#include "services/balances/IBalancesService.h"
#include "services/root/SimpleServiceWrap.h"

namespace F2::services {

// Holds the selected balance; the balance list and its server traffic come later.
class BalancesService : public SimpleServiceWrap<BalancesService, IBalancesService> {
public:
    bool start(ServiceManager*) override { return true; }
    void stop() override {}

    std::shared_ptr<const Balance> getSelectedBalance() const override;
    void setSelectedBalance(std::shared_ptr<const Balance> balance);

private:
    mutable std::mutex m_lock;
    std::shared_ptr<const Balance> m_selected;
};

} // namespace F2::services
