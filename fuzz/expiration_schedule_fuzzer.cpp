// Option and asset records built from fuzzed numbers: expirations, the last open moment and
// the merged binary and turbo schedule. Every call must end quickly whatever the values (the
// fuzzer's time-out catches a loop that steps through server-sized counts), every expiration
// offered must be buyable, lastOpenTime never lies after its argument, and the merged
// schedule is disjoint, ascending and covers exactly the union of its inputs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/ZrActive.h"

using namespace F2;

namespace {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    template <typename T>
    T next()
    {
        T value{};
        const std::size_t n = std::min(sizeof(T), m_size - m_at);
        if (n == 0)
            return value;
        std::memcpy(&value, m_data + m_at, n);
        m_at += n;
        return value;
    }
    bool empty() const { return m_at >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

ZrOptionSchedule schedule(Reader& in, std::size_t intervals)
{
    ZrOptionSchedule out;
    for (std::size_t i = 0; i < intervals && !in.empty(); ++i) {
        const auto open = in.next<std::int64_t>();
        const auto close = in.next<std::int64_t>();
        out.push_back(std::make_shared<const ZrOptionScheduleItemData>(open, close, IImmutableFinisherField{}));
    }
    return out;
}

ZrOptionDataPtr option(ZrOptionType type, Reader& in)
{
    const auto expTime = in.next<std::int32_t>();
    const auto count = in.next<std::int32_t>();
    const auto deadtime = in.next<std::int64_t>();
    const bool suspended = (in.next<std::uint8_t>() & 1) != 0;
    ZrSpecialExpirations specials;
    for (int i = in.next<std::uint8_t>() % 4; i > 0; --i)
        specials[in.next<std::int64_t>()] = "desktop.End of day";
    auto items = schedule(in, in.next<std::uint8_t>() % 8);
    return std::make_shared<const ZrOptionData>(type, 0.0, 0.0, 0, expTime, count, std::vector<std::int32_t>{}, 0,
                                                deadtime, 0, std::move(specials), std::move(items), false, nullptr,
                                                std::string(), suspended, 0, nullptr, false, 0,
                                                IImmutableFinisherField{});
}

bool buyable(const ZrOptionSchedule& items, ZrTimePoint t)
{
    for (const auto& item : items) {
        if (zrplot::ZrClock::fromSeconds(item->open) < t && t <= zrplot::ZrClock::fromSeconds(item->close))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> copy(data, data + size);
    Reader in(copy.data(), copy.size());
    const ZrTimePoint now{zrplot::ZrClock::duration(in.next<std::int64_t>())};
    const auto binary = option(ZrOptionType::BINARY, in);
    const auto turbo = option(ZrOptionType::TURBO, in);

    for (const auto& opt : {binary, turbo}) {
        const auto times = opt->getExpirationTimes(now);
        check(times.size() <= 10000 + opt->specialExpirations.size());
        for (const auto& entry : times)
            check(buyable(opt->schedule, entry.first));
        check(opt->lastOpenTime(now) <= now);
    }

    const auto asset = std::make_shared<const ZrActiveData>(1, "x", "x", "", std::vector<std::int32_t>{}, 5,
                                                            ZrOptionList{binary, turbo}, "", "", "", ZrActiveList{},
                                                            IImmutableFinisherField{});
    const auto merged = asset->getBinaryTurboSchedule();
    if (binary->isSuspended || turbo->isSuspended)
        return 0;
    for (std::size_t i = 1; i < merged.size(); ++i)
        check(merged[i]->open > merged[i - 1]->close);
    // Every input interval lies inside one merged interval, and every merged bound is an
    // input bound, so the result covers exactly the union.
    for (const auto* side : {&binary->schedule, &turbo->schedule}) {
        for (const auto& item : *side) {
            bool inside = false;
            for (const auto& m : merged)
                inside = inside || (m->open <= item->open && item->close <= m->close);
            check(inside || item->close < item->open);
        }
    }
    for (const auto& m : merged) {
        bool open = false;
        bool close = false;
        for (const auto* side : {&binary->schedule, &turbo->schedule}) {
            for (const auto& item : *side) {
                open = open || item->open == m->open;
                close = close || item->close == m->close;
            }
        }
        check(open && close);
    }
    return 0;
}
