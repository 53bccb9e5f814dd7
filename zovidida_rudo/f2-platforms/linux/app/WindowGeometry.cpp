#include "f2-platforms/linux/app/WindowGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace F2::shell {

namespace {

std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

} // namespace

StartupWindow ComputeStartupWindow(const MVConfiguration& cfg, const std::string& rectOption,
                                   const std::vector<ScreenFrame>& screens)
{
    StartupWindow result;
    int w = 0, h = 0, x = 0, y = 0;
    const auto pieces = rectOption.empty() ? std::vector<std::string>{} : splitAt(rectOption, ',');
    const bool fromOption = pieces.size() == 4;
    if (fromOption) {
        x = std::atoi(pieces[0].c_str());
        y = std::atoi(pieces[1].c_str());
        w = std::atoi(pieces[2].c_str());
        h = std::atoi(pieces[3].c_str());
    } else {
        cfg.get(Param::WINDOW_WIDTH, w, 0);
        cfg.get(Param::WINDOW_HEIGHT, h, 0);
        cfg.get(Param::WINDOW_X, x, 0);
        cfg.get(Param::WINDOW_Y, y, 0);
    }
    int screen = 0;
    cfg.get(Param::WINDOW_SCREEN_ID, screen);
    cfg.get(Param::WINDOW_FULLSCREEN, result.fullScreen);

    const int count = static_cast<int>(screens.size());
    screen = std::max(0, std::min(screen, count - 1));
    const double sw = count > 0 ? screens[static_cast<std::size_t>(screen)].width : 0.0;
    const double sh = count > 0 ? screens[static_cast<std::size_t>(screen)].height : 0.0;

    int width = w > 0 ? w : std::min(static_cast<int>(sw - 100), 1920);
    width = std::min(width, static_cast<int>(sw));
    int height = h > 0 ? h : std::min(static_cast<int>(sh - 150), 1080);
    height = std::min(height, static_cast<int>(sh));

    result.screen = screen;
    result.width = width;
    result.height = height;
    result.x = fromOption || cfg.hasValue(Param::WINDOW_X) ? x : static_cast<int>((sw - width) * 0.5);
    result.y = fromOption || cfg.hasValue(Param::WINDOW_Y) ? y : static_cast<int>((sh - height) * 0.5);
    return result;
}

void UpdateWindowConfig(MVConfiguration& cfg, double x, double y, double width, double height, int screenIndex,
                        const std::vector<ScreenFrame>& screens)
{
    if (screenIndex < 0 || static_cast<std::size_t>(screenIndex) >= screens.size())
        screenIndex = 0;
    const ScreenFrame frame = screens.empty() ? ScreenFrame{} : screens[static_cast<std::size_t>(screenIndex)];
    cfg.set(Param::WINDOW_X, static_cast<int>(x - frame.x));
    cfg.set(Param::WINDOW_Y, static_cast<int>(y - frame.y));
    cfg.set(Param::WINDOW_WIDTH, static_cast<int>(width));
    cfg.set(Param::WINDOW_HEIGHT, static_cast<int>(height));
    cfg.set(Param::WINDOW_SCREEN_ID, screenIndex);
}

void ComposeWindowConfig(MVConfiguration& cfg)
{
    cfg.writeNewConfiguration();
    cfg.writeComment("Desktop confguration");
    for (const char* key : {Param::WINDOW_WIDTH, Param::WINDOW_HEIGHT, Param::WINDOW_X, Param::WINDOW_Y,
                            Param::WINDOW_FULLSCREEN, Param::WINDOW_SCREEN_ID})
        cfg.write(key);
}

} // namespace F2::shell
