// Fuzzed text read as enumeration names: a value found writes back a name that reads back
// to the same value, for the instrument type's wire names and the generic table lookups.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/ZrConfiguration.h"
#include "model/ZrDrawings.h"
#include "model/ZrEnums.h"
#include "model/ZrExpiration.h"

using namespace F2;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

template <typename E>
void roundTrip(std::string_view text)
{
    const E value = enumFromString<E>(text);
    check(enumFromString<E>(enumToString(value)) == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string_view view(text);

    const ZrOptionType type = optionTypeFromString(view);
    if (type != ZrOptionType::UNKNOWN) {
        check(optionTypeExists(type));
        check(optionTypeFromString(optionTypeToString(type)) == type);
    }
    roundTrip<ZrOptionType>(view);
    roundTrip<ZrOrderType>(view);
    roundTrip<ZrBalanceType>(view);
    roundTrip<ZrOptionRollOverStatus>(view);
    roundTrip<ZrLimitType>(view);
    roundTrip<ZrProTraderStatus>(view);
    roundTrip<LeftPanelType>(view);
    roundTrip<ZrConfigFlags>(view);
    roundTrip<ZrAssetSortType>(view);
    roundTrip<ZrPlotFigureType>(view);
    roundTrip<ZrExpTimeType>(view);

    const ZrExpTimeType expiration = expirationTypeFromString(view);
    check(expirationTypeFromString(expirationTypeToString(expiration)) == expiration);
    return 0;
}
