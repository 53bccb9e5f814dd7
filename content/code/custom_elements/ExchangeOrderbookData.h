#pragma once

#include <memory>
#include <optional>

#include "model/ZrBet.h"

namespace F2 {

// The best prices of one exchange-option strike's order book.
struct ExchangeOrderbookData {
    enum class Side { Ask, Bid };
    struct BestPrice {
        double price = 0;
        double count = 0;
    };

    std::optional<BestPrice> bestAsk;
    std::optional<BestPrice> bestBid;

    // What `amount` buys on the side at its best price; null when the side has none.
    std::shared_ptr<BetOEStrikeValuesData> getStrikeValues(double amount, Side side) const;
};

} // namespace F2
