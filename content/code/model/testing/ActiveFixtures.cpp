#include "model/testing/ActiveFixtures.h"

namespace F2::testing {

ZrOptionSchedule makeSchedule(const std::vector<std::pair<std::int64_t, std::int64_t>>& intervals)
{
    ZrOptionSchedule schedule;
    for (const auto& [open, close] : intervals)
        schedule.push_back(std::make_shared<const ZrOptionScheduleItemData>(open, close, IImmutableFinisherField{}));
    return schedule;
}

ZrOptionDataPtr makeOption(const OptionTerms& terms)
{
    return std::make_shared<const ZrOptionData>(
        terms.type, terms.commission, 0.0, 0, terms.expTime, terms.count, std::vector<std::int32_t>{}, 0,
        terms.deadtime, 0, terms.specials, makeSchedule(terms.schedule), false, nullptr, std::string(), terms.suspended,
        0, nullptr, terms.rolloverEnabled, terms.rolloverCommission, IImmutableFinisherField{});
}

ZrActiveDataPtr makeActive(std::int32_t id, ZrOptionList options, std::string name)
{
    return std::make_shared<const ZrActiveData>(id, std::move(name), "EURUSD", "", std::vector<std::int32_t>{}, 5,
                                                std::move(options), "", "EUR", "USD", ZrActiveList{},
                                                IImmutableFinisherField{});
}

} // namespace F2::testing
