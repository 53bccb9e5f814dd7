#include "services/balances/BalancesService.h"

namespace F2::services {

std::shared_ptr<const Balance> BalancesService::getSelectedBalance() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_selected;
}

void BalancesService::setSelectedBalance(std::shared_ptr<const Balance> balance)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_selected = std::move(balance);
}

} // namespace F2::services
