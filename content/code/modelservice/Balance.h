#pragma once

#include <cstdint>
#include <string>

#include "model/ZrEnums.h"

namespace F2 {

// One of the user's balances.
class Balance {
public:
    Balance(std::int64_t id, ZrBalanceType type, double amount, std::string currency)
        : m_id(id), m_type(type), m_amount(amount), m_currency(std::move(currency))
    {
    }

    std::int64_t getId() const { return m_id; }
    ZrBalanceType getType() const { return m_type; }
    double getAmount() const { return m_amount; }
    const std::string& getCurrency() const { return m_currency; }
    bool isTournament() const { return m_type == ZrBalanceType::TOURNAMENT; }

private:
    std::int64_t m_id;
    ZrBalanceType m_type;
    double m_amount;
    std::string m_currency;
};

} // namespace F2
