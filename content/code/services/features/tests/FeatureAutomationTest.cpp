#include <gtest/gtest.h>

#include "services/features/FeatureFunctions.h"
#include "services/features/testing/FeaturesFixture.h"

#if defined(KESTREL_AUTOMATION) && KESTREL_AUTOMATION
#include "automation/AutomationApi.h"
#include "automation/Automator.h"

using F2::testing::FeaturesFixture;

TEST(FeatureAutomationTest, HookReadsFlagsAndForcesOverridesWithoutDeveloperMode)
{
    AutomationApi_t table{};
    automation::initApi(&table);
    auto getState = reinterpret_cast<const char* (*)(const char*)>(table.slots[SlotGetFeatureState]);
    auto setState =
        reinterpret_cast<void (*)(const char*, const char*, const char*, bool)>(table.slots[SlotSetFeatureState]);
    {
        FeaturesFixture f(false);
        const char* state = getState("fast-rebuy");
        ASSERT_NE(state, nullptr);
        EXPECT_NE(std::string(state).find("\"status\":\"enabled\""), std::string::npos) << state;
        EXPECT_EQ(getState("no-such-feature"), nullptr);

        setState("fast-rebuy", "disabled", "", false);
        f.drain();
        EXPECT_FALSE(F2::isFeatureEnabled("fast-rebuy"));
        EXPECT_TRUE(f.service->isFeatureLocal("fast-rebuy"));
    }
    // The stopped service leaves the hook answering "no feature".
    EXPECT_EQ(getState("fast-rebuy"), nullptr);
}
#endif
