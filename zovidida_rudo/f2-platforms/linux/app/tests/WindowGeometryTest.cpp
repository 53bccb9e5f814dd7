#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "f2-platforms/linux/app/WindowGeometry.h"

namespace F2::shell {
namespace {

MVConfiguration configFrom(const std::string& text)
{
    MVConfiguration cfg;
    cfg.parseConfigurationData(text);
    return cfg;
}

TEST(WindowGeometry, StartupRectangle)
{
    const std::vector<ScreenFrame> laptop = {{0, 0, 1440, 900}};
    const std::vector<ScreenFrame> two = {{0, 0, 1440, 900}, {1440, 0, 2560, 1440}};
    const struct {
        const char* name;
        std::string cfg;
        std::string rect;
        std::vector<ScreenFrame> screens;
        StartupWindow expected;
    } cases[] = {
        {"defaults", "", "", laptop, {0, 50, 75, 1340, 750, false}},
        {"large screen", "", "", {{0, 0, 2560, 1440}}, {0, 320, 180, 1920, 1080, false}},
        {"rect wins", "window_width > 300\nwindow_x > 5\n", "10,20,800,600", laptop, {0, 10, 20, 800, 600, false}},
        {"three-value rect ignored", "window_width > 1000\nwindow_height > 700\nwindow_x > 1\nwindow_y > 2\n",
         "10,20,800", laptop, {0, 1, 2, 1000, 700, false}},
        {"zero width gets the default", "", "10,20,0,600", laptop, {0, 10, 20, 1340, 600, false}},
        {"stored width cut to the screen", "window_width > 5000\n", "", laptop, {0, 0, 75, 1440, 750, false}},
        {"screen index past the end", "window_screen_id > 5\nwindow_fullscreen > ON\n", "", two,
         {1, 320, 180, 1920, 1080, true}},
    };
    for (const auto& c : cases) {
        const auto result = ComputeStartupWindow(configFrom(c.cfg), c.rect, c.screens);
        EXPECT_EQ(result.screen, c.expected.screen) << c.name;
        EXPECT_EQ(result.x, c.expected.x) << c.name;
        EXPECT_EQ(result.y, c.expected.y) << c.name;
        EXPECT_EQ(result.width, c.expected.width) << c.name;
        EXPECT_EQ(result.height, c.expected.height) << c.name;
        EXPECT_EQ(result.fullScreen, c.expected.fullScreen) << c.name;
    }
}

TEST(WindowGeometry, ConfigurationFileRoundTrips)
{
    const std::vector<ScreenFrame> screens = {{0, 0, 1440, 900}, {1440, 0, 1920, 1080}};
    MVConfiguration cfg;
    UpdateWindowConfig(cfg, 1440 + 30, 40, 1000, 700, 1, screens);
    cfg.set(Param::WINDOW_FULLSCREEN, true);
    ComposeWindowConfig(cfg);
    EXPECT_EQ(cfg.getOutput(), "\n// Desktop confguration\n\n"
                               "window_width > 1000\nwindow_height > 700\nwindow_x > 30\nwindow_y > 40\n"
                               "window_fullscreen > ON\nwindow_screen_id > 1\n");

    const auto reread = configFrom(cfg.getOutput());
    EXPECT_EQ(reread.getValues(), cfg.getValues());
    const auto placement = ComputeStartupWindow(reread, "", screens);
    EXPECT_EQ(placement.screen, 1);
    EXPECT_EQ(placement.x, 30);
    EXPECT_EQ(placement.y, 40);
    EXPECT_EQ(placement.width, 1000);
    EXPECT_EQ(placement.height, 700);
    EXPECT_TRUE(placement.fullScreen);
}

TEST(WindowGeometry, OnlySetKeysAreWritten)
{
    MVConfiguration cfg;
    cfg.set(Param::WINDOW_FULLSCREEN, false);
    ComposeWindowConfig(cfg);
    EXPECT_EQ(cfg.getOutput(), "\n// Desktop confguration\n\nwindow_fullscreen > OFF\n");
}

} // namespace
} // namespace F2::shell
