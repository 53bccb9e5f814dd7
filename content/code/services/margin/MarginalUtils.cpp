#include "services/margin/MarginalUtils.h"

namespace F2 {

tallyx::BigDecimal MarginalUtils::getMinQuantity(ZrOptionType type)
{
    return tallyx::BigDecimal(std::string_view(type == ZrOptionType::MARGINAL_CFD ? "0.01" : "0.001"));
}

bool MarginalUtils::isMarginalInstrument(ZrOptionType type)
{
    return type == ZrOptionType::MARGINAL_FOREX || type == ZrOptionType::MARGINAL_CFD ||
           type == ZrOptionType::MARGINAL_CRYPTO;
}

} // namespace F2
