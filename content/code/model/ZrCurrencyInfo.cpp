#include "model/ZrCurrencyInfo.h"

#include <cmath>

namespace F2 {

namespace {
bool near(double a, double b)
{
    return std::fabs(a - b) <= 2.220446049250313e-16;
}
} // namespace

std::shared_ptr<const ZrCurrencyInfoData> ZrCurrencyInfoData::createDefault()
{
    return std::make_shared<const ZrCurrencyInfoData>(0, "USD", "$", "%s", "US Dollar", 1.0, 1.0, 2, 1.0, 5000.0, "",
                                                      IImmutableFinisherField{});
}

bool ZrCurrencyInfoData::isEqual(const ZrCurrencyInfoData& other) const
{
    return id == other.id && minorUnits == other.minorUnits && near(rateUsd, other.rateUsd) && near(rate, other.rate) &&
           near(minDealAmount, other.minDealAmount) && near(maxDealAmount, other.maxDealAmount);
}

} // namespace F2
