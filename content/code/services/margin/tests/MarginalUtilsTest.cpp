#include <gtest/gtest.h>

#include "services/margin/MarginInstrumentService.h"
#include "services/margin/MarginalUtils.h"

using namespace F2;

TEST(MarginalUtilsTest, DefaultMinimumAndMarginTypes)
{
    EXPECT_EQ(MarginalUtils::getMinQuantity(ZrOptionType::MARGINAL_CFD).toString(), "0.01");
    for (auto type : {ZrOptionType::MARGINAL_FOREX, ZrOptionType::MARGINAL_CRYPTO, ZrOptionType::CFD})
        EXPECT_EQ(MarginalUtils::getMinQuantity(type).toString(), "0.001");
    for (int value = -1; value <= 20; ++value) {
        EXPECT_EQ(MarginalUtils::isMarginalInstrument(static_cast<ZrOptionType>(value)), value >= 15 && value <= 17)
            << value;
    }
}

TEST(MarginInstrumentServiceTest, ListsByAssetAndType)
{
    MarginInstrumentService service;
    EXPECT_TRUE(service.getActiveInstruments(1, ZrOptionType::MARGINAL_CFD).empty());
    service.setActiveInstruments(1, ZrOptionType::MARGINAL_CFD,
                                 {std::make_shared<const MarginInstrumentData>(MarginInstrumentData{60, true})});
    ASSERT_EQ(service.getActiveInstruments(1, ZrOptionType::MARGINAL_CFD).size(), 1u);
    EXPECT_TRUE(service.getActiveInstruments(1, ZrOptionType::MARGINAL_FOREX).empty());
    EXPECT_TRUE(service.getActiveInstruments(2, ZrOptionType::MARGINAL_CFD).empty());
}
