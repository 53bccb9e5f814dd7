#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/ZrDrawings.h"

using namespace F2;

namespace {
ZrPlotFigureData figure(std::vector<ZrPlotFigurePointData> points, float width = 1.5f)
{
    ZrPlotFigureData f;
    f.type = static_cast<std::int32_t>(ZrPlotFigureType::LINE);
    f.width = width;
    f.color = 0xff00ffu;
    f.points = std::move(points);
    return f;
}
} // namespace

TEST(ZrDrawingsTest, FigureEquality)
{
    const auto a = figure({{1, 2}, {3, 4}});
    EXPECT_TRUE(a == figure({{1, 2}, {3, 4}}));
    EXPECT_FALSE(a == figure({{3, 4}, {1, 2}})) << "order";
    EXPECT_FALSE(a == figure({{1, 2}, {3, 4}, {5, 6}})) << "one point more";
    EXPECT_FALSE(figure({{1, 2}, {3, 4}, {5, 6}}) == a);
    EXPECT_TRUE(figure({}, 0.0f) == figure({}, -0.0f));
    auto hidden = a;
    hidden.hide = 1;
    EXPECT_FALSE(a == hidden);
    const auto nanWidth = figure({{1, 2}}, std::nanf(""));
    const auto copy = nanWidth;
    EXPECT_FALSE(nanWidth == copy);
    EXPECT_FALSE(figure({{std::nan(""), 2}}) == figure({{std::nan(""), 2}}));
}

TEST(ZrDrawingsTest, SetsAndConfigurationsIgnoreKeyAndId)
{
    const ZrPlotFiguresData first{"a", 1, {figure({{1, 2}})}};
    const ZrPlotFiguresData second{"b", 2, {figure({{1, 2}})}};
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first == (ZrPlotFiguresData{"a", 1, {figure({{1, 2}}), figure({{1, 2}})}}));
    EXPECT_TRUE(UserDrawingsAssetConfigData{{first}} == UserDrawingsAssetConfigData{{second}});
    EXPECT_FALSE(UserDrawingsAssetConfigData{{first}} == (UserDrawingsAssetConfigData{{first, second}}));
    // A NaN width never equals the configuration last sent.
    const UserDrawingsAssetConfigData withNaN{{ZrPlotFiguresData{"a", 1, {figure({}, std::nanf(""))}}}};
    EXPECT_FALSE(withNaN == withNaN);
}

TEST(ZrDrawingsTest, PresetPointConversions)
{
    presets::ZrPresePoints point{1.5, 42};
    const auto desktop = point.toDesktopPoint();
    EXPECT_EQ(desktop.x, 1500.0);
    EXPECT_EQ(desktop.y, 42.0);

    presets::ZrPresePoints back;
    back.fromDesktopPoint({1500.0000004, 7});
    EXPECT_EQ(back.time, 1.5);
    EXPECT_EQ(back.value, 7.0);
    back.fromDesktopPoint({-1500.0000004, 7});
    EXPECT_EQ(back.time, -1.5);
    EXPECT_EQ(point.doubleTimeToDesktop(-0.0000000015), -0.000001);

    // Out-of-range and NaN server values saturate.
    const double maxSeconds = static_cast<double>(std::numeric_limits<std::int64_t>::max()) / 1e9;
    EXPECT_EQ(point.doubleTimeToMobile(1e300), maxSeconds);
    EXPECT_EQ(point.doubleTimeToMobile(-1e300), static_cast<double>(std::numeric_limits<std::int64_t>::min()) / 1e9);
    EXPECT_EQ(point.doubleTimeToMobile(std::nan("")), 0.0);
    EXPECT_EQ(point.doubleTimeToDesktop(std::nan("")), 0.0);
    EXPECT_EQ(point.doubleTimeToDesktop(1e300), static_cast<double>(std::numeric_limits<std::int64_t>::max()) / 1e6);
}

TEST(ZrDrawingsTest, ReadsTheStoredJsonShape)
{
    UserDrawingsAssetConfigData config;
    std::string error;
    ASSERT_TRUE(json::deserialize(
        config, R"({"data":[{"key":"k","figures":[{"t":3,"w":2.5,"color":255,"hide":0,"lock":1,"p":[{"x":1,"y":2}]}]}]})",
        &error))
        << error;
    ASSERT_EQ(config.data.size(), 1u);
    EXPECT_EQ(config.data[0].key, "k");
    EXPECT_EQ(config.data[0].id, -1);
    ASSERT_EQ(config.data[0].figures.size(), 1u);
    EXPECT_EQ(config.data[0].figures[0].figureType(), ZrPlotFigureType::H_LINE);
    EXPECT_EQ(config.data[0].figures[0].lock, 1);
    EXPECT_EQ(config.data[0].figures[0].points[0].y, 2.0);
    EXPECT_FALSE(json::deserialize(config, R"({"data":[{"figures":[{"t":3}]}]})")) << "figure attributes are required";
    EXPECT_EQ(enumToString(ZrPlotFigureType::T_LINE), "T-Line");
    EXPECT_EQ(enumToString(ZrPlotFigureType::NONE), "");
}
