#pragma once

#include <cstdint>
#include <optional>

namespace F2 {

// What a bet of a given amount on one exchange-option strike buys at the book's best price.
struct BetOEStrikeValuesData {
    std::optional<double> price;
    std::optional<double> offerCount;
    std::optional<double> profit;
    std::optional<double> cost;
    std::int64_t contracts = 0;

    // Whole contracts `amount` buys at `unitPrice` and what they cost; nothing changes for a
    // price that is not positive.
    void setPriceValues(double unitPrice, double amount);
};

} // namespace F2
