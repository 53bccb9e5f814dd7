#include "model/ZrOptionType.h"

#include <array>
#include <utility>

namespace F2 {

namespace {
constexpr std::array<std::pair<ZrOptionType, std::string_view>, 13> WireNames{{
    {ZrOptionType::BINARY, "binary"},
    {ZrOptionType::TURBO, "turbo"},
    {ZrOptionType::DIGITAL, "digital-option"},
    {ZrOptionType::CFD, "cfd"},
    {ZrOptionType::FOREX, "forex"},
    {ZrOptionType::CRYPTO, "crypto"},
    {ZrOptionType::FX, "fx-option"},
    {ZrOptionType::MARGINAL_FOREX, "marginal-forex"},
    {ZrOptionType::MARGINAL_CFD, "marginal-cfd"},
    {ZrOptionType::MARGINAL_CRYPTO, "marginal-crypto"},
    {ZrOptionType::EXCHANGE, "exchange-option"},
    {ZrOptionType::BLITZ, "blitz-option"},
    {ZrOptionType::BOOM, "boom-option"},
}};
} // namespace

std::string_view optionTypeToString(ZrOptionType type)
{
    for (const auto& [value, name] : WireNames)
        if (value == type)
            return name;
    return {};
}

ZrOptionType optionTypeFromString(std::string_view name)
{
    for (const auto& [value, wire] : WireNames)
        if (wire == name)
            return value;
    return ZrOptionType::UNKNOWN;
}

} // namespace F2
