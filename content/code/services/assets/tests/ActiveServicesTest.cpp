#include <gtest/gtest.h>

#include "model/testing/ActiveFixtures.h"
#include "services/assets/ActiveServices.h"
#include "services/assets/ZrActiveConfData.h"
#include "services/assets/testing/FakeExchangeInstrService.h"
#include "services/balances/BalancesService.h"
#include "services/margin/MarginInstrumentService.h"
#include "services/registry/ServiceManager.h"

using namespace F2;
using namespace F2::services;

namespace {
// Answers from the real adapter, with "now" fixed for the schedule checks.
class FixedTimeServices : public ActiveServices {
public:
    using ActiveServices::ActiveServices;
    ZrTimePoint serverTime() const override { return zrplot::ZrClock::fromSeconds(5000); }
};

ZrExpirationDataPtr expiration(ZrExpTimeType type)
{
    return std::make_shared<const ZrExpirationData>(ZrExpirationData{type});
}
} // namespace

TEST(ActiveServicesTest, IgnoreAndRolloverReachTheRunningServices)
{
    ServiceManager manager;
    MarginInstrumentService margin;
    const FixedTimeServices withoutServices(&manager, nullptr);

    const auto exchange = F2::testing::makeActive(
        9, {F2::testing::makeOption({.type = ZrOptionType::EXCHANGE, .schedule = {{0, 10000}}, .expTime = 60, .count = 5,
                                     .deadtime = 0, .specials = {}, .suspended = false, .commission = 0,
                                     .rolloverEnabled = true, .rolloverCommission = 10})});
    EXPECT_TRUE(exchange->isIgnore(ZrOptionType::EXCHANGE, ZrExpTimeType::T1M, withoutServices)) << "no service";
    EXPECT_FALSE(exchange->getOption()->isRolloverEnabledForBalance(10, withoutServices)) << "no balances service";

    ASSERT_TRUE(manager.startService<services::testing::FakeExchangeInstrService>());
    ASSERT_TRUE(manager.startService<BalancesService>());
    auto* fake = static_cast<services::testing::FakeExchangeInstrService*>(manager.get<IExchangeInstrService>());
    fake->expirations[9] = {expiration(ZrExpTimeType::T5M)};
    const FixedTimeServices services(&manager, &margin);
    EXPECT_TRUE(exchange->isIgnore(ZrOptionType::EXCHANGE, ZrExpTimeType::T1M, services));
    EXPECT_FALSE(exchange->isIgnore(ZrOptionType::EXCHANGE, ZrExpTimeType::T5M, services));

    auto* balances = static_cast<BalancesService*>(manager.get<IBalancesService>());
    balances->setSelectedBalance(std::make_shared<const Balance>(1, ZrBalanceType::REAL, 1, "USD"));
    EXPECT_TRUE(exchange->getOption()->isRolloverEnabledForBalance(10, services));
    EXPECT_FALSE(exchange->getOption()->isRolloverEnabledForBalance(11, services));
    balances->setSelectedBalance(std::make_shared<const Balance>(2, ZrBalanceType::TOURNAMENT, 100, "USD"));
    EXPECT_FALSE(exchange->getOption()->isRolloverEnabledForBalance(10, services));

    margin.setActiveInstruments(9, ZrOptionType::MARGINAL_CFD,
                                {std::make_shared<const MarginInstrumentData>(MarginInstrumentData{60, false})});
    EXPECT_EQ(services.marginInstruments(9, ZrOptionType::MARGINAL_CFD).size(), 1u);
}

TEST(ZrActiveConfDataTest, ImageUrlCarriesTheResourcesPlaceholder)
{
    ZrActiveConfData conf;
    conf.image = "/files/eur.png";
    EXPECT_EQ(conf.getImageUrl(), "[resources_endpoint]/files/eur.png");
}
