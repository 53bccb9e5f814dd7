#include "model/testing/ActiveFixtures.h"

namespace F2::testing {

ZrOptionSchedule makeSchedule(const std::vector<std::pair<std::int64_t, std::int64_t>>& intervals)
{
    ZrOptionSchedule schedule;
    for (const auto& [open, close] : intervals)
        schedule.push_back(std::make_shared<const ZrOptionScheduleItemData>(open, close, IImmutableFinisherField{}));
    return schedule;
}

ZrOptionDataPtr makeOption(const OptionSpec& spec)
{
    return std::make_shared<const ZrOptionData>(
        spec.type, spec.commission, 0.0, 0, spec.expTime, spec.count, std::vector<std::int32_t>{}, 0, spec.deadtime, 0,
        spec.specials, makeSchedule(spec.schedule), false, nullptr, std::string(), spec.suspended, 0, nullptr,
        spec.rolloverEnabled, spec.rolloverCommission, IImmutableFinisherField{});
}

ZrActiveDataPtr makeActive(std::int32_t id, ZrOptionList options, std::string name)
{
    return std::make_shared<const ZrActiveData>(id, std::move(name), "EURUSD", "", std::vector<std::int32_t>{}, 5,
                                                std::move(options), "", "EUR", "USD", ZrActiveList{},
                                                IImmutableFinisherField{});
}

} // namespace F2::testing
