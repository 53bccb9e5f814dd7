#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "model/IImmutable.h"

namespace F2 {

// One currency of the platform: code, sign, money template, rates and deal limits.
#define ZR_FIELDS_ZrCurrencyInfoData(F)                                                           \
    F(std::int32_t, id)                                                                           \
    F(std::string, name)                                                                          \
    F(std::string, symbol)                                                                        \
    F(std::string, mask)                                                                          \
    F(std::string, description)                                                                   \
    F(double, rateUsd)                                                                            \
    F(double, rate)                                                                               \
    F(std::int32_t, minorUnits)                                                                   \
    F(double, minDealAmount)                                                                      \
    F(double, maxDealAmount)                                                                      \
    F(std::string, image)
struct ZrCurrencyInfoData : IImmutable {
    F2_IMMUTABLE_RECORD(ZrCurrencyInfoData, ZR_FIELDS_ZrCurrencyInfoData)

    // The US dollar as the client assumes it before the server has named any currency.
    static std::shared_ptr<const ZrCurrencyInfoData> createDefault();

    // Same id, minor units, rates and deal limits; texts and image are not compared, and a
    // NaN in a compared number makes the records differ.
    bool isEqual(const ZrCurrencyInfoData& other) const;

    // The mask with every "%s" replaced by the value's text.
    template <typename T>
    std::string valueToCurrencyString(const T& value) const
    {
        const std::string text = fmt::format("{}", value);
        std::string out;
        out.reserve(mask.size() + text.size());
        for (std::size_t i = 0; i < mask.size();) {
            if (mask.compare(i, 2, "%s") == 0) {
                out += text;
                i += 2;
            } else {
                out += mask[i++];
            }
        }
        return out;
    }
};
using ZrCurrencyInfoDataPtr = std::shared_ptr<const ZrCurrencyInfoData>;

} // namespace F2
