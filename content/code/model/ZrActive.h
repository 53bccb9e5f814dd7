#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/IImmutable.h"
#include "model/ZrEnums.h"
#include "model/ZrExpiration.h"
#include "tallycalc/src/utils/BigDecimal.h"
#include "zrplot/ZrClock.h"

namespace F2 {

using ZrTimePoint = zrplot::ZrClock::time_point;

// One trading interval, bounds in whole seconds.
#define ZR_FIELDS_ZrOptionScheduleItemData(F) F(std::int64_t, open) F(std::int64_t, close)
struct ZrOptionScheduleItemData : IImmutable {
    F2_IMMUTABLE_RECORD(ZrOptionScheduleItemData, ZR_FIELDS_ZrOptionScheduleItemData)
};
using ZrOptionScheduleItemDataPtr = std::shared_ptr<const ZrOptionScheduleItemData>;
using ZrOptionSchedule = std::vector<ZrOptionScheduleItemDataPtr>;

// Commission of positions; the instruments cache stores it, nothing here reads it.
struct ZrCommissionData : IImmutable {};
using ZrCommissionDataPtr = std::shared_ptr<const ZrCommissionData>;

// Quantity rules of a margin instrument.
#define ZR_FIELDS_MarginalQtyInfoData(F)                                                          \
    F(tallyx::BigDecimal, minQty)                                                                 \
    F(tallyx::BigDecimal, qtyStep)                                                                \
    F(std::string, typeQty)                                                                       \
    F(std::vector<std::string>, qtyPresets)                                                       \
    F(std::string, typeQtyLocalizationKey)
struct MarginalQtyInfoData : IImmutable {
    F2_IMMUTABLE_RECORD(MarginalQtyInfoData, ZR_FIELDS_MarginalQtyInfoData)

    // Decimal places of the step: 2 for 0.01.
    std::int32_t getQuantityPrecision() const;
    // The larger of the minimum and the step; the minimum on a tie.
    tallyx::BigDecimal getMinQuantity() const;
    // Translation key of the unit; "" for a unit without one.
    std::string getTypeTranslationKey() const;
};
using MarginalQtyInfoDataPtr = std::shared_ptr<const MarginalQtyInfoData>;

class ZrActiveServices;

using ZrSpecialExpirations = std::map<std::int64_t, std::string>;
using ZrExpirationTimes = std::map<ZrTimePoint, std::string>;

// One instrument type of an asset: schedule, payout and expiration settings.
#define ZR_FIELDS_ZrOptionData(F)                                                                 \
    F(ZrOptionType, type)                                                                         \
    F(double, commission)                                                                         \
    F(double, commissionVip)                                                                      \
    F(std::int32_t, spotProfit)                                                                   \
    F(std::int32_t, expTime)                                                                      \
    F(std::int32_t, count)                                                                        \
    F(std::vector<std::int32_t>, expirationTimes)                                                 \
    F(std::int64_t, startTime)                                                                    \
    F(std::int64_t, deadtime)                                                                     \
    F(std::int64_t, buybackDeadtime)                                                              \
    F(ZrSpecialExpirations, specialExpirations)                                                   \
    F(ZrOptionSchedule, schedule)                                                                 \
    F(bool, isBuyback)                                                                            \
    F(ZrCommissionDataPtr, positionCommission)                                                    \
    F(std::string, underlying)                                                                    \
    F(bool, isSuspended)                                                                          \
    F(std::int32_t, regulationMode)                                                               \
    F(MarginalQtyInfoDataPtr, marginalQtyInfo)                                                    \
    F(bool, rolloverEnabled)                                                                      \
    F(std::int32_t, rolloverCommissionPrecent)
struct ZrOptionData : IImmutable {
    F2_IMMUTABLE_RECORD(ZrOptionData, ZR_FIELDS_ZrOptionData)

    // t lies in some interval, both bounds included.
    bool isEnabledNow(ZrTimePoint t) const;
    bool isNotSuspendedAndEnabledNow(ZrTimePoint t) const;
    ZrOptionSchedule getSchedule() const { return schedule; }
    bool hasSchedule() const { return !schedule.empty(); }
    // The open of the first interval (stored order) opening at or after t; zero when none.
    ZrTimePoint openTime(ZrTimePoint t) const;
    // The close of the first interval closing at or after t; t itself when none.
    ZrTimePoint closeTime(ZrTimePoint t) const;
    // The close of the interval before t when t falls between intervals, else t.
    ZrTimePoint lastOpenTime(ZrTimePoint t) const;
    // Regular and special expirations that can be bought at `now`, with their title keys.
    ZrExpirationTimes getExpirationTimes(ZrTimePoint now) const;
    std::set<zrplot::ZrClock::duration> getBlitzExpirations() const;
    double getMaxProfit(int) const { return 100.0 - commission; }
    bool hasExpiration() const { return startTime > 0; }
    bool isVisible() const { return true; }
    // Whether the selected balance pays the rollover commission of a deal of `amount`.
    bool isRolloverEnabledForBalance(std::int32_t amount) const;
    bool isRolloverEnabledForBalance(std::int32_t amount, const ZrActiveServices& services) const;

    static std::string typeToLoc(ZrOptionType type);
    std::string getOptionTypeName() const;
    static std::string getOptionLink(const std::string& name, const std::string& id, ZrOptionType type);
};
using ZrOptionDataPtr = std::shared_ptr<const ZrOptionData>;
using ZrOptionList = std::vector<ZrOptionDataPtr>;

struct ZrActiveData;
using ZrActiveDataPtr = std::shared_ptr<const ZrActiveData>;
using ZrActiveList = std::vector<ZrActiveDataPtr>;

// One tradable asset with a record per instrument type.
#define ZR_FIELDS_ZrActiveData(F)                                                                 \
    F(std::int32_t, id)                                                                           \
    F(std::string, name)                                                                          \
    F(std::string, ticker)                                                                        \
    F(std::string, category)                                                                      \
    F(std::vector<std::int32_t>, groupIds)                                                        \
    F(std::int32_t, precision)                                                                    \
    F(ZrOptionList, options)                                                                      \
    F(std::string, image)                                                                         \
    F(std::string, currencyLeftSide)                                                              \
    F(std::string, currencyRightSide)                                                             \
    F(ZrActiveList, subunderlying)
struct ZrActiveData : IImmutable {
    F2_IMMUTABLE_RECORD(ZrActiveData, ZR_FIELDS_ZrActiveData)

    ZrOptionDataPtr getOption() const;
    ZrOptionDataPtr findOption(ZrOptionType type) const;
    ZrOptionDataPtr getOptionByType(ZrOptionType type) const;
    ZrOptionDataPtr getNotSuspendedOption() const;
    ZrOptionDataPtr getEnabledOption(ZrTimePoint t) const;
    ZrOptionDataPtr getEnabledOption(ZrTimePoint t, ZrOptionType type) const;
    ZrOptionDataPtr getEnabledAndNotSuspendedOption(ZrTimePoint t, ZrOptionType type) const;
    ZrOptionDataPtr getAvailableOption(ZrTimePoint t) const;
    ZrOptionDataPtr getOptionByUnderlying(const std::string& name) const;
    bool isEnabledNow(ZrTimePoint t) const;
    bool isBinaryOrTurboEnabledNow(ZrTimePoint t) const;
    bool isVisible(ZrOptionType type) const;
    bool isInGroup(std::int32_t groupId) const;
    std::int32_t getDeadline(ZrOptionType type) const;
    float getProfit(ZrOptionType type) const;
    float getMaxProfit() const;
    std::string getExchangeTicker(const std::string& separator) const;
    ZrTimePoint openTime(ZrTimePoint t, ZrOptionType type) const;
    ZrTimePoint openTime(ZrTimePoint t, const std::vector<ZrOptionType>& types) const;
    ZrTimePoint closeTime(ZrTimePoint t, ZrOptionType type) const;
    bool isOTC() const;
    bool isClosedAndWouldNotBeOpened(const ZrOptionDataPtr& option, ZrTimePoint t) const;
    // Whether the instrument type is to be left out for the expiration type (0: none).
    bool isIgnore(ZrOptionType type, ZrExpTimeType expirationType) const;
    bool isIgnore(ZrOptionType type, ZrExpTimeType expirationType, const ZrActiveServices& services) const;
    // The binary and turbo schedules merged into disjoint ascending intervals.
    ZrOptionSchedule getBinaryTurboSchedule() const;
};

// What the asset queries ask of the services around the model. The application installs one
// that reaches the real services; without it, every service reads as absent.
class ZrActiveServices {
public:
    struct MarginInstrument {
        std::int64_t expirationSize = 0;
        bool isSuspended = false;
    };
    struct SelectedBalance {
        double amount = 0;
        bool isTournament = false;
    };

    virtual ~ZrActiveServices() = default;
    // The server's "now".
    virtual ZrTimePoint serverTime() const;
    // Expiration types of the asset's exchange options; nullopt when the service is missing.
    virtual std::optional<std::vector<ZrExpTimeType>> exchangeExpirations(std::int32_t assetId) const;
    virtual std::vector<MarginInstrument> marginInstruments(std::int32_t assetId, ZrOptionType type) const;
    virtual std::optional<SelectedBalance> selectedBalance() const;

    static void install(std::shared_ptr<const ZrActiveServices> services);
    static std::shared_ptr<const ZrActiveServices> current();
};

} // namespace F2
