#include "custom_elements/ExchangeOrderbookData.h"

namespace F2 {

std::shared_ptr<BetOEStrikeValuesData> ExchangeOrderbookData::getStrikeValues(double amount, Side side) const
{
    const auto& best = side == Side::Ask ? bestAsk : bestBid;
    if (!best)
        return nullptr;
    auto values = std::make_shared<BetOEStrikeValuesData>();
    // A bid is bought from the other side of the book: its contract costs 1 - bid.
    const double unitPrice = side == Side::Ask ? best->price : 1.0 - best->price;
    values->setPriceValues(unitPrice, amount);
    if (side == Side::Bid)
        values->price = best->price;
    values->offerCount = best->count;
    if (values->cost)
        values->profit = *values->cost / unitPrice - *values->cost;
    return values;
}

} // namespace F2
