#pragma once

#include <memory>

#include "modelservice/Balance.h"
#include "services/registry/IService.h"

namespace F2::services {

// The user's balances and the one selected for trading.
class IBalancesService : public IService {
public:
    // The balance currently selected by the user; null when there is none.
    virtual std::shared_ptr<const Balance> getSelectedBalance() const = 0;
};

} // namespace F2::services
