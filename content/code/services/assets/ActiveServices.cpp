#include "services/assets/ActiveServices.h"

#include "services/assets/IExchangeInstrService.h"
#include "services/balances/IBalancesService.h"
#include "services/margin/MarginInstrumentService.h"
#include "services/registry/ServiceManager.h"

namespace F2 {

std::optional<std::vector<ZrExpTimeType>> ActiveServices::exchangeExpirations(std::int32_t assetId) const
{
    auto* service = m_manager ? m_manager->get<services::IExchangeInstrService>() : nullptr;
    if (!service)
        return std::nullopt;
    std::vector<ZrExpTimeType> types;
    for (const auto& expiration : service->getExpirations(assetId)) {
        if (expiration)
            types.push_back(expiration->expirationType);
    }
    return types;
}

std::vector<ZrActiveServices::MarginInstrument> ActiveServices::marginInstruments(std::int32_t assetId,
                                                                                   ZrOptionType type) const
{
    std::vector<MarginInstrument> out;
    if (!m_margin)
        return out;
    for (const auto& instrument : m_margin->getActiveInstruments(assetId, type)) {
        if (instrument)
            out.push_back({instrument->expirationSize, instrument->isSuspended});
    }
    return out;
}

std::optional<ZrActiveServices::SelectedBalance> ActiveServices::selectedBalance() const
{
    auto* service = m_manager ? m_manager->get<services::IBalancesService>() : nullptr;
    if (!service)
        return std::nullopt;
    const auto balance = service->getSelectedBalance();
    if (!balance)
        return std::nullopt;
    return SelectedBalance{balance->getAmount(), balance->isTournament()};
}

} // namespace F2
