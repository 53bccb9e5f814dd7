// Where the main window opens: the desktop.cfg text and the "-rect" option, both outside input.
// The first line is the option, the rest the configuration text; two screens stand by.
// Oracle: the window lands on one of the screens. What is written back is read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "f2-platforms/linux/app/WindowGeometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string rect = input.substr(0, newline);
    const std::string text = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    const std::vector<F2::shell::ScreenFrame> screens = {{0, 0, 1440, 900}, {1440, -200, 2560, 1440}};
    F2::MVConfiguration cfg;
    cfg.parseConfigurationData(text);
    const F2::shell::StartupWindow window = F2::shell::ComputeStartupWindow(cfg, rect, screens);
    if (window.screen < 0 || window.screen >= static_cast<int>(screens.size()))
        std::abort();

    const auto& screen = screens[static_cast<std::size_t>(window.screen)];
    F2::shell::UpdateWindowConfig(cfg, screen.x + window.x, screen.y + window.y, window.width, window.height,
                                  window.screen, screens);
    F2::shell::ComposeWindowConfig(cfg);
    F2::MVConfiguration again;
    again.parseConfigurationData(cfg.getOutput());
    (void)F2::shell::ComputeStartupWindow(again, std::string(), screens);
    return 0;
}
