#include "model/ZrActive.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "f2/l10n/FormatString.h"
#include "model/SyncTime.h"
#include "mv/utils/MVStringUtils.h"
#include "query/ZrModelQueryX.h"

namespace F2 {

namespace {

using zrplot::ZrClock;

ZrTimePoint at(std::int64_t seconds)
{
    return ZrClock::fromSeconds(seconds);
}

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// Wide enough that no product or sum of server values overflows on the way.
__extension__ typedef __int128 Wide;

constexpr std::int32_t kMaxRegularExpirations = 10000;

std::int64_t saturate(Wide value)
{
    if (value > std::numeric_limits<std::int64_t>::max())
        return std::numeric_limits<std::int64_t>::max();
    if (value < std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Buying is possible strictly after an interval opens and up to its close. The bounds stay in
// seconds: open * 1e9 < t exactly when open <= floor((t - 1) / 1e9), and t <= close * 1e9
// exactly when ceil(t / 1e9) <= close, so no bound is converted per interval.
bool isBuyable(const ZrOptionSchedule& schedule, ZrTimePoint t)
{
    const std::int64_t ns = t.time_since_epoch().count();
    if (ns == std::numeric_limits<std::int64_t>::min())
        return false;
    const std::int64_t latestOpen = floorDiv(ns - 1, kNanosPerSecond);
    const std::int64_t earliestClose = -floorDiv(-ns, kNanosPerSecond);
    for (const auto& item : schedule) {
        if (item && item->open <= latestOpen && earliestClose <= item->close)
            return true;
    }
    return false;
}

bool isMarginType(ZrOptionType type)
{
    const auto value = static_cast<std::int32_t>(type);
    return value >= 15 && value <= 17;
}

std::mutex g_servicesLock;
std::shared_ptr<const ZrActiveServices> g_services;

} // namespace

// ---- MarginalQtyInfoData --------------------------------------------------------------------

std::int32_t MarginalQtyInfoData::getQuantityPrecision() const
{
    const std::int64_t exponent = qtyStep.getExponent();
    if (exponent == tallyx::BigDecimal::kSpecialExponent)
        return 0;
    return static_cast<std::int32_t>(exponent < 0 ? -exponent : exponent);
}

tallyx::BigDecimal MarginalQtyInfoData::getMinQuantity() const
{
    return qtyStep.compareTo(minQty) == 2 ? qtyStep : minQty;
}

std::string MarginalQtyInfoData::getTypeTranslationKey() const
{
    const std::string unit = MVStringUtils::trim(MVStringUtils::toUpperCase(typeQty));
    if (unit == "LOTS")
        return "desktop.lots";
    if (unit == "BARRELS")
        return "desktop.barrels";
    if (unit == "MMBTU")
        return "desktop.mmbtu";
    if (unit == "OZ")
        return "desktop.oz";
    if (unit == "BUSHELS")
        return "desktop.bushels";
    return {};
}

// ---- ZrOptionData ---------------------------------------------------------------------------

bool ZrOptionData::isEnabledNow(ZrTimePoint t) const
{
    // As in isBuyable, with the open bound included: open * 1e9 <= t exactly when
    // open <= floor(t / 1e9).
    const std::int64_t ns = t.time_since_epoch().count();
    const std::int64_t latestOpen = floorDiv(ns, kNanosPerSecond);
    const std::int64_t earliestClose = ns == std::numeric_limits<std::int64_t>::min() ? latestOpen : -floorDiv(-ns, kNanosPerSecond);
    for (const auto& item : schedule) {
        if (item && item->open <= latestOpen && earliestClose <= item->close)
            return true;
    }
    return false;
}

bool ZrOptionData::isNotSuspendedAndEnabledNow(ZrTimePoint t) const
{
    return !isSuspended && isEnabledNow(t);
}

ZrTimePoint ZrOptionData::openTime(ZrTimePoint t) const
{
    for (const auto& item : schedule) {
        if (item && at(item->open) >= t)
            return at(item->open);
    }
    return ZrTimePoint{};
}

ZrTimePoint ZrOptionData::closeTime(ZrTimePoint t) const
{
    for (const auto& item : schedule) {
        if (item && at(item->close) >= t)
            return at(item->close);
    }
    return t;
}

ZrTimePoint ZrOptionData::lastOpenTime(ZrTimePoint t) const
{
    ZrTimePoint previousClose = t;
    for (const auto& item : schedule) {
        if (!item)
            continue;
        if (at(item->close) >= t)
            return at(item->open) >= t ? previousClose : t;
        previousClose = at(item->close);
    }
    return t;
}

ZrExpirationTimes ZrOptionData::getExpirationTimes(ZrTimePoint now) const
{
    ZrExpirationTimes result;
    if (expTime <= 0 || !isBuyable(schedule, now))
        return result;

    // In nanoseconds, wide enough that no server value can overflow on the way.
    const Wide step = static_cast<Wide>(expTime) * kNanosPerSecond;
    const Wide nowNs = now.time_since_epoch().count();
    Wide remainder = nowNs % step;
    if (remainder < 0)
        remainder += step;
    const Wide base = nowNs - remainder;
    // The first boundary that still leaves the dead time before it, found by division rather
    // than by stepping from the base, which a long dead time would make slow.
    const Wide earliest = nowNs + static_cast<Wide>(deadtime) * kNanosPerSecond;
    Wide k = 0;
    if (earliest > base)
        k = (earliest - base + step - 1) / step;
    const Wide first = base + k * step;

    Wide lastClose = std::numeric_limits<std::int64_t>::min();
    for (const auto& item : schedule) {
        if (item)
            lastClose = std::max<Wide>(lastClose, at(item->close).time_since_epoch().count());
    }
    // No list shows more; a server's count in the billions would otherwise fill memory.
    const std::int32_t regular = std::min(count, kMaxRegularExpirations);
    for (std::int32_t i = 0; i < regular; ++i) {
        const Wide candidate = first + static_cast<Wide>(i) * step;
        // Every later candidate is past the schedule's end too.
        if (candidate > lastClose)
            break;
        const ZrTimePoint t{ZrClock::duration(saturate(candidate))};
        if (isBuyable(schedule, t))
            result[t] = std::string();
    }
    for (const auto& [seconds, title] : specialExpirations) {
        const ZrTimePoint t = at(seconds);
        if (isBuyable(schedule, t))
            result[t] = title;
    }
    return result;
}

std::set<zrplot::ZrClock::duration> ZrOptionData::getBlitzExpirations() const
{
    std::set<zrplot::ZrClock::duration> result;
    for (const std::int32_t seconds : expirationTimes)
        result.insert(zrplot::ZrClock::duration(static_cast<std::int64_t>(seconds) * kNanosPerSecond));
    return result;
}

bool ZrOptionData::isRolloverEnabledForBalance(std::int32_t amount) const
{
    return isRolloverEnabledForBalance(amount, *ZrActiveServices::current());
}

bool ZrOptionData::isRolloverEnabledForBalance(std::int32_t amount, const ZrActiveServices& services) const
{
    if (!rolloverEnabled)
        return false;
    const auto balance = services.selectedBalance();
    if (!balance || balance->isTournament)
        return false;
    return static_cast<double>(amount) * (static_cast<double>(rolloverCommissionPrecent) / 100.0) <= balance->amount;
}

std::string ZrOptionData::typeToLoc(ZrOptionType type)
{
    switch (type) {
    case ZrOptionType::BINARY:
    case ZrOptionType::TURBO:
    case ZrOptionType::EXCHANGE:
        return "desktop.binary";
    case ZrOptionType::DIGITAL:
        return "desktop.platform.opt.digital";
    case ZrOptionType::CFD:
    case ZrOptionType::MARGINAL_CFD:
        return "desktop.platform.assets.cfd";
    case ZrOptionType::FOREX:
    case ZrOptionType::MARGINAL_FOREX:
        return "desktop.platform.choose.forex";
    case ZrOptionType::CRYPTO:
    case ZrOptionType::MARGINAL_CRYPTO:
        return "desktop.platform.choose.crypto";
    case ZrOptionType::FX:
        return "desktop.platform.opt.fx";
    case ZrOptionType::BLITZ:
        return "desktop.blitz";
    case ZrOptionType::BOOM:
        return "desktop.platform.options.lowercase";
    default:
        return {};
    }
}

std::string ZrOptionData::getOptionTypeName() const
{
    return LOC(typeToLoc(type));
}

std::string ZrOptionData::getOptionLink(const std::string& name, const std::string& id, ZrOptionType type)
{
    std::string section;
    switch (type) {
    case ZrOptionType::BINARY:
    case ZrOptionType::TURBO:
    case ZrOptionType::DIGITAL:
    case ZrOptionType::FX:
    case ZrOptionType::BLITZ:
        section = "options";
        break;
    case ZrOptionType::CFD:
    case ZrOptionType::MARGINAL_CFD:
        section = "stocks";
        break;
    case ZrOptionType::FOREX:
    case ZrOptionType::MARGINAL_FOREX:
        section = "forex";
        break;
    case ZrOptionType::CRYPTO:
    case ZrOptionType::MARGINAL_CRYPTO:
        section = "crypto";
        break;
    default:
        break;
    }
    std::string link = section + "/" + name + "/" + id;
    if (type == ZrOptionType::FX)
        link += "?type=fx";
    else if (type == ZrOptionType::DIGITAL)
        link += "?type=digital";
    return link;
}

// ---- ZrActiveData ---------------------------------------------------------------------------

ZrOptionDataPtr ZrActiveData::getOption() const
{
    return options.empty() ? nullptr : options.front();
}

ZrOptionDataPtr ZrActiveData::findOption(ZrOptionType t) const
{
    for (const auto& option : options) {
        if (option && option->type == t)
            return option;
    }
    return nullptr;
}

ZrOptionDataPtr ZrActiveData::getOptionByType(ZrOptionType t) const
{
    return findOption(t);
}

ZrOptionDataPtr ZrActiveData::getNotSuspendedOption() const
{
    for (const auto& option : options) {
        if (option && !option->isSuspended)
            return option;
    }
    return nullptr;
}

ZrOptionDataPtr ZrActiveData::getEnabledOption(ZrTimePoint t) const
{
    for (const auto& option : options) {
        if (option && option->isEnabledNow(t))
            return option;
    }
    return nullptr;
}

ZrOptionDataPtr ZrActiveData::getEnabledOption(ZrTimePoint t, ZrOptionType type) const
{
    for (const auto& option : options) {
        if (option && option->type == type && option->isEnabledNow(t))
            return option;
    }
    return nullptr;
}

ZrOptionDataPtr ZrActiveData::getEnabledAndNotSuspendedOption(ZrTimePoint t, ZrOptionType type) const
{
    for (const auto& option : options) {
        if (option && option->type == type && option->isNotSuspendedAndEnabledNow(t))
            return option;
    }
    return nullptr;
}

ZrOptionDataPtr ZrActiveData::getAvailableOption(ZrTimePoint t) const
{
    for (const auto& option : options) {
        if (option && !option->getExpirationTimes(t).empty())
            return option;
    }
    return nullptr;
}

ZrOptionDataPtr ZrActiveData::getOptionByUnderlying(const std::string& underlyingName) const
{
    for (const auto& option : options) {
        if (option && option->underlying == underlyingName)
            return option;
    }
    return nullptr;
}

bool ZrActiveData::isEnabledNow(ZrTimePoint t) const
{
    return getEnabledOption(t) != nullptr;
}

bool ZrActiveData::isBinaryOrTurboEnabledNow(ZrTimePoint t) const
{
    const auto binary = findOption(ZrOptionType::BINARY);
    const auto turbo = findOption(ZrOptionType::TURBO);
    return (binary && binary->isNotSuspendedAndEnabledNow(t)) || (turbo && turbo->isNotSuspendedAndEnabledNow(t));
}

bool ZrActiveData::isVisible(ZrOptionType type) const
{
    return findOption(type) != nullptr;
}

bool ZrActiveData::isInGroup(std::int32_t groupId) const
{
    return std::find(groupIds.begin(), groupIds.end(), groupId) != groupIds.end();
}

std::int32_t ZrActiveData::getDeadline(ZrOptionType type) const
{
    const auto option = findOption(type);
    return option ? static_cast<std::int32_t>(option->deadtime) : 0;
}

float ZrActiveData::getProfit(ZrOptionType type) const
{
    const auto option = findOption(type);
    return option ? 100.0f - static_cast<float>(option->commission) : 0.0f;
}

float ZrActiveData::getMaxProfit() const
{
    float best = 0.0f;
    for (const auto& option : options) {
        if (option)
            best = std::max(best, 100.0f - static_cast<float>(option->commission));
    }
    return best;
}

std::string ZrActiveData::getExchangeTicker(const std::string& separator) const
{
    return currencyLeftSide + separator + currencyRightSide;
}

namespace {
template <typename Matches>
ZrTimePoint earliestOpen(const ZrOptionList& options, ZrTimePoint t, Matches matches)
{
    ZrTimePoint earliest{};
    for (const auto& option : options) {
        if (!option || !matches(option->type))
            continue;
        const ZrTimePoint next = option->openTime(t);
        if (next != ZrTimePoint{} && (earliest == ZrTimePoint{} || next < earliest))
            earliest = next;
    }
    return earliest;
}
} // namespace

ZrTimePoint ZrActiveData::openTime(ZrTimePoint t, ZrOptionType type) const
{
    return earliestOpen(options, t, [type](ZrOptionType candidate) { return candidate == type; });
}

ZrTimePoint ZrActiveData::openTime(ZrTimePoint t, const std::vector<ZrOptionType>& types) const
{
    return earliestOpen(options, t, [&types](ZrOptionType candidate) {
        return std::find(types.begin(), types.end(), candidate) != types.end();
    });
}

ZrTimePoint ZrActiveData::closeTime(ZrTimePoint t, ZrOptionType type) const
{
    ZrTimePoint latest{};
    for (const auto& option : options) {
        if (option && option->type == type)
            latest = std::max(latest, option->closeTime(t));
    }
    return latest;
}

bool ZrActiveData::isOTC() const
{
    return name.find("-OTC") != std::string::npos;
}

bool ZrActiveData::isClosedAndWouldNotBeOpened(const ZrOptionDataPtr& option, ZrTimePoint t) const
{
    if (!option)
        return true;
    // An exchange option's suspension says nothing about its schedule.
    if (option->isSuspended && option->type != ZrOptionType::EXCHANGE)
        return true;
    const ZrTimePoint nextOpen = openTime(t, option->type);
    return nextOpen <= t && !option->isEnabledNow(t);
}

bool ZrActiveData::isIgnore(ZrOptionType type, ZrExpTimeType expirationType) const
{
    return isIgnore(type, expirationType, *ZrActiveServices::current());
}

bool ZrActiveData::isIgnore(ZrOptionType type, ZrExpTimeType expirationType, const ZrActiveServices& services) const
{
    const ZrTimePoint now = services.serverTime();
    if (type == ZrOptionType::BINARY || type == ZrOptionType::TURBO) {
        const auto binary = findOption(ZrOptionType::BINARY);
        const auto turbo = findOption(ZrOptionType::TURBO);
        if (isClosedAndWouldNotBeOpened(binary, now) && isClosedAndWouldNotBeOpened(turbo, now))
            return true;
        if (expirationType == ZrExpTimeType::NONE)
            return false;
        if (binary && !binary->isSuspended && ZrModelQueryX::hasOptionExpirationType(*binary, expirationType))
            return false;
        if (turbo && !turbo->isSuspended)
            return !ZrModelQueryX::hasOptionExpirationType(*turbo, expirationType);
        return true;
    }

    const auto option = findOption(type);
    if (isClosedAndWouldNotBeOpened(option, now))
        return true;
    if (expirationType == ZrExpTimeType::NONE)
        return false;
    if (type == ZrOptionType::EXCHANGE) {
        const auto value = static_cast<std::int32_t>(expirationType);
        if (value < 1 || value > 5)
            return true;
        const auto expirations = services.exchangeExpirations(id);
        if (!expirations)
            return true;
        return std::find(expirations->begin(), expirations->end(), expirationType) == expirations->end();
    }
    if (isMarginType(type)) {
        const auto instruments = services.marginInstruments(id, type);
        const std::int64_t size = expirationTypeToSize(expirationType);
        for (const auto& instrument : instruments) {
            if (instrument.expirationSize == size)
                return instrument.isSuspended;
        }
        return true;
    }
    return false;
}

ZrOptionSchedule ZrActiveData::getBinaryTurboSchedule() const
{
    const auto binary = findOption(ZrOptionType::BINARY);
    const auto turbo = findOption(ZrOptionType::TURBO);
    const bool binaryUsable = binary && !binary->isSuspended;
    const bool turboUsable = turbo && !turbo->isSuspended;
    if (!binaryUsable && !turboUsable)
        return {};
    if (!turboUsable)
        return binary->schedule;
    if (!binaryUsable)
        return turbo->schedule;

    ZrOptionSchedule all;
    all.reserve(binary->schedule.size() + turbo->schedule.size());
    for (const auto* source : {&binary->schedule, &turbo->schedule}) {
        for (const auto& item : *source) {
            if (item)
                all.push_back(item);
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->open < b->open; });

    ZrOptionSchedule merged;
    merged.reserve(all.size());
    for (const auto& next : all) {
        if (merged.empty() || next->open > merged.back()->close) {
            merged.push_back(next);
        } else if (next->close > merged.back()->close) {
            merged.back() = std::make_shared<const ZrOptionScheduleItemData>(merged.back()->open, next->close,
                                                                             IImmutableFinisherField{});
        }
    }
    return merged;
}

// ---- ZrActiveServices -----------------------------------------------------------------------

ZrTimePoint ZrActiveServices::serverTime() const
{
    return SyncTime::getServerTime();
}

std::optional<std::vector<ZrExpTimeType>> ZrActiveServices::exchangeExpirations(std::int32_t) const
{
    return std::nullopt;
}

std::vector<ZrActiveServices::MarginInstrument> ZrActiveServices::marginInstruments(std::int32_t, ZrOptionType) const
{
    return {};
}

std::optional<ZrActiveServices::SelectedBalance> ZrActiveServices::selectedBalance() const
{
    return std::nullopt;
}

void ZrActiveServices::install(std::shared_ptr<const ZrActiveServices> services)
{
    std::lock_guard<std::mutex> lock(g_servicesLock);
    g_services = std::move(services);
}

std::shared_ptr<const ZrActiveServices> ZrActiveServices::current()
{
    std::lock_guard<std::mutex> lock(g_servicesLock);
    if (!g_services)
        g_services = std::make_shared<const ZrActiveServices>();
    return g_services;
}

} // namespace F2
