#include "model/ZrBet.h"

#include "model/NumericCast.h"

namespace F2 {

void BetOEStrikeValuesData::setPriceValues(double unitPrice, double amount)
{
    if (!(unitPrice > 0))
        return;
    price = unitPrice;
    // A large amount over a tiny price saturates instead of overflowing the count.
    contracts = saturatingCast<std::int64_t>(amount / unitPrice);
    cost = static_cast<double>(contracts) * unitPrice;
}

} // namespace F2
