#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/ZrActive.h"

namespace F2::testing {

// Builds option and asset records from the few fields a test cares about.
struct OptionTerms {
    ZrOptionType type = ZrOptionType::BINARY;
    std::vector<std::pair<std::int64_t, std::int64_t>> schedule;
    std::int32_t expTime = 60;
    std::int32_t count = 5;
    std::int64_t deadtime = 0;
    std::map<std::int64_t, std::string> specials;
    bool suspended = false;
    double commission = 0;
    bool rolloverEnabled = false;
    std::int32_t rolloverCommission = 0;
};

ZrOptionSchedule makeSchedule(const std::vector<std::pair<std::int64_t, std::int64_t>>& intervals);
ZrOptionDataPtr makeOption(const OptionTerms& terms);
ZrActiveDataPtr makeActive(std::int32_t id, ZrOptionList options, std::string name = "desktop.EURUSD");

// Service answers a test fills in.
class FakeActiveServices : public ZrActiveServices {
public:
    ZrTimePoint now{};
    std::optional<std::vector<ZrExpTimeType>> exchange;
    std::vector<MarginInstrument> margin;
    std::optional<SelectedBalance> balance;

    ZrTimePoint serverTime() const override { return now; }
    std::optional<std::vector<ZrExpTimeType>> exchangeExpirations(std::int32_t) const override { return exchange; }
    std::vector<MarginInstrument> marginInstruments(std::int32_t, ZrOptionType) const override { return margin; }
    std::optional<SelectedBalance> selectedBalance() const override { return balance; }
};

} // namespace F2::testing
