#include <gtest/gtest.h>

#include "services/balances/BalancesService.h"
#include "services/registry/ServiceManager.h"

using namespace F2;
using namespace F2::services;

TEST(BalancesServiceTest, SelectedBalanceThroughTheRegistry)
{
    ServiceManager manager;
    ASSERT_TRUE(manager.startService<BalancesService>());
    auto* balances = manager.get<IBalancesService>();
    ASSERT_NE(balances, nullptr);
    EXPECT_EQ(balances->getSelectedBalance(), nullptr);
    static_cast<BalancesService*>(balances)->setSelectedBalance(
        std::make_shared<const Balance>(3, ZrBalanceType::REAL, 10, "USD"));
    ASSERT_NE(balances->getSelectedBalance(), nullptr);
    EXPECT_EQ(balances->getSelectedBalance()->getId(), 3);
}
