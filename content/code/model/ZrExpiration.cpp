#include "model/ZrExpiration.h"

#include <array>

#include "mv/utils/MVStringUtils.h"

using namespace F2;

F2_DEFINE_ENUM_TABLE(ZrExpTimeType, {ZrExpTimeType::T1M, "T1M"}, {ZrExpTimeType::T5M, "T5M"},
                     {ZrExpTimeType::T15M, "T15M"}, {ZrExpTimeType::T1H, "T1H"}, {ZrExpTimeType::T3H, "T3H"},
                     {ZrExpTimeType::T6H, "T6H"}, {ZrExpTimeType::T24H, "T24H"})

namespace F2 {

namespace {
constexpr std::array<std::int64_t, 10> Lengths{60, 300, 900, 1800, 3600, 10800, 21600, 86400, 604800, 2592000};
constexpr std::array<std::int32_t, 6> SizeMinutes{0, 1, 5, 15, 30, 60};
} // namespace

std::int64_t getExpirationDuration(ZrExpTimeType type)
{
    const auto value = static_cast<std::int32_t>(type);
    if (value < 1 || value > static_cast<std::int32_t>(Lengths.size()))
        return 0;
    return Lengths[static_cast<std::size_t>(value - 1)];
}

ZrExpTimeType getExpirationType(std::int64_t seconds)
{
    for (std::size_t i = 0; i < Lengths.size(); ++i) {
        if (Lengths[i] == seconds)
            return static_cast<ZrExpTimeType>(i + 1);
    }
    return ZrExpTimeType::NONE;
}

std::string expirationTypeToString(ZrExpTimeType type)
{
    return std::to_string(getExpirationDuration(type));
}

ZrExpTimeType expirationTypeFromString(std::string_view text)
{
    return getExpirationType(MVStringUtils::toInt(text));
}

std::int32_t expirationTypeToSize(ZrExpTimeType type)
{
    const auto index = static_cast<std::uint32_t>(static_cast<std::int32_t>(type));
    if (index >= SizeMinutes.size())
        return -1;
    return SizeMinutes[index] * 60;
}

} // namespace F2
