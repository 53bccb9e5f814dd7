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

// Whatever desktop.cfg or -rect hold, the window lies on a screen, nothing overflows on the
// way, and refused stored values are replaced by the ones used before the file is written.
TEST(WindowGeometry, AnyValueGivesAWindowOnAScreen)
{
    const std::vector<ScreenFrame> two = {{0, 0, 1440, 900}, {1440, -200, 1920, 1080}};
    const std::vector<std::string> values = {"-2147483648", "2147483647", "99999999999", "-99999999999",
                                             "-5", "7", "", "x"};
    struct Source {
        std::string cfg;
        std::string rect;
    };
    std::vector<Source> sources;
    for (const auto& v : values) {
        for (const char* key : {"window_x", "window_y", "window_width", "window_height", "window_screen_id"})
            sources.push_back({std::string(key) + " > " + v + "\n", ""});
        sources.push_back({"window_x > " + v + "\nwindow_y > " + v + "\nwindow_width > " + v + "\nwindow_height > " + v
                               + "\nwindow_screen_id > " + v + "\n",
                           ""});
        sources.push_back({"", "0," + v + ",800,600"});
        sources.push_back({"", v + ",0," + v + "," + v});
    }
    sources.push_back({"", "0,-2147483648,800,600"});
    for (const auto& screens : {two, std::vector<ScreenFrame>{}}) {
        for (const auto& source : sources) {
            const std::string name = source.cfg + "|" + source.rect + "|" + std::to_string(screens.size());
            MVConfiguration cfg = configFrom(source.cfg);
            const auto w = ComputeStartupWindow(cfg, source.rect, screens);
            const ScreenFrame frame = screenFrame(screens, w.screen);
            ASSERT_GE(w.screen, 0) << name;
            ASSERT_LT(w.screen, std::max<int>(1, static_cast<int>(screens.size()))) << name;
            EXPECT_GT(w.width, 0) << name;
            EXPECT_GT(w.height, 0) << name;
            EXPECT_GE(w.x, 0) << name;
            EXPECT_GE(w.y, 0) << name;
            EXPECT_LE(w.x + w.width, frame.width) << name;
            EXPECT_LE(w.y + w.height, frame.height) << name;

            const auto origin = WindowSystemOrigin(w, screens);
            EXPECT_GE(origin.left, frame.x) << name;
            EXPECT_GE(origin.top, frame.y) << name;
            EXPECT_LE(origin.left + w.width, frame.x + frame.width) << name;
            EXPECT_LE(origin.top + w.height, frame.y + frame.height) << name;

            if (w.configRefused)
                StoreStartupWindow(cfg, w);
            ComposeWindowConfig(cfg);
            for (const char* refused : {"2147483647", "2147483648", "99999999999"})
                EXPECT_EQ(cfg.getOutput().find(refused), std::string::npos) << name << "\n" << cfg.getOutput();
            // What is written reads back to the same window.
            const auto again = ComputeStartupWindow(configFrom(cfg.getOutput()), "", screens);
            if (source.rect.empty()) {
                EXPECT_FALSE(again.configRefused) << name;
                EXPECT_EQ(again.x, w.x) << name;
                EXPECT_EQ(again.y, w.y) << name;
                EXPECT_EQ(again.width, w.width) << name;
                EXPECT_EQ(again.height, w.height) << name;
                EXPECT_EQ(again.screen, w.screen) << name;
            }
        }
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
