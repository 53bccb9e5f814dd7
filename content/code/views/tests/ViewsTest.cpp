#include <gtest/gtest.h>

#include "views/ViewMain.h"
#include "views/ZrViewManager.h"
#include "views/ZrViewWidgetHintPanel.h"

using namespace F2;

TEST(ViewsTest, MainViewWidthsThroughTheManager)
{
    EXPECT_EQ(ZrViewManager::instance().getViewMain(), nullptr);
    auto view = std::make_shared<ViewMain>();
    view->setElementWidth("pTopScroll", 500);
    view->setElementWidth("bAddPlot", 30);
    ZrViewManager::instance().setViewMain(view);
    EXPECT_EQ(ZrViewManager::instance().getViewMain()->getTopScrollWidth(), 500.0f);
    EXPECT_EQ(ZrViewManager::instance().getViewMain()->getAddPlotWidth(), 30.0f);
    EXPECT_EQ(view->getElementWidth("pOther"), 0.0f);
    ZrViewManager::instance().setViewMain(nullptr);
}

TEST(ViewsTest, WidgetDescriptionsFromTheTable)
{
    ZrViewWidgetHintPanel::clear();
    EXPECT_EQ(ZrViewWidgetHintPanel::getWidgetInfo(ZrWidgetType::Wt_Volume, true), nullptr);
    ZrViewWidgetHintPanel::setWidgetInfo(ZrWidgetType::Wt_Volume, true,
                                         std::make_shared<const ZrWidgetInfo>(ZrWidgetInfo{"v", {ZrOptionType::CFD}}));
    ASSERT_NE(ZrViewWidgetHintPanel::getWidgetInfo(ZrWidgetType::Wt_Volume, true), nullptr);
    EXPECT_EQ(ZrViewWidgetHintPanel::getWidgetInfo(ZrWidgetType::Wt_Volume, true)->optionTypes.size(), 1u);
    EXPECT_EQ(ZrViewWidgetHintPanel::getWidgetInfo(ZrWidgetType::Wt_HLValues, true), nullptr);
    ZrViewWidgetHintPanel::clear();
}
