#include "f2-platforms/linux/app/WindowGeometry.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>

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

// A number of any size: saturates at the ends of the 64-bit range; no number reads as 0.
std::int64_t toInt64(const std::string& text)
{
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<std::int64_t>(value);
}

std::int64_t stored(const MVConfiguration& cfg, const char* key)
{
    std::string text;
    cfg.get(key, text);
    return toInt64(text);
}

} // namespace

StartupWindow ComputeStartupWindow(const MVConfiguration& cfg, const std::string& rectOption,
                                   const std::vector<ScreenFrame>& screens)
{
    StartupWindow result;
    // Everything is worked out in 64 bits and clamped before it narrows: stored or typed
    // values may be anywhere in (or beyond) the range of int.
    std::int64_t w = 0, h = 0, x = 0, y = 0;
    bool hasX = false, hasY = false;
    const auto pieces = rectOption.empty() ? std::vector<std::string>{} : splitAt(rectOption, ',');
    const bool fromOption = pieces.size() == 4;
    if (fromOption) {
        x = toInt64(pieces[0]);
        y = toInt64(pieces[1]);
        w = toInt64(pieces[2]);
        h = toInt64(pieces[3]);
        hasX = hasY = true;
    } else {
        w = stored(cfg, Param::WINDOW_WIDTH);
        h = stored(cfg, Param::WINDOW_HEIGHT);
        x = stored(cfg, Param::WINDOW_X);
        y = stored(cfg, Param::WINDOW_Y);
        hasX = cfg.hasValue(Param::WINDOW_X);
        hasY = cfg.hasValue(Param::WINDOW_Y);
    }
    const std::int64_t screenId = stored(cfg, Param::WINDOW_SCREEN_ID);
    cfg.get(Param::WINDOW_FULLSCREEN, result.fullScreen);

    const auto count = static_cast<std::int64_t>(screens.size());
    const std::int64_t screen = std::clamp<std::int64_t>(screenId, 0, std::max<std::int64_t>(count - 1, 0));
    const ScreenFrame frame = screenFrame(screens, static_cast<int>(screen));
    const auto sw = std::max<std::int64_t>(static_cast<std::int64_t>(frame.width), 1);
    const auto sh = std::max<std::int64_t>(static_cast<std::int64_t>(frame.height), 1);

    std::int64_t width = w > 0 ? w : std::min<std::int64_t>(sw - 100, 1920);
    width = std::clamp<std::int64_t>(width, 1, sw);
    std::int64_t height = h > 0 ? h : std::min<std::int64_t>(sh - 150, 1080);
    height = std::clamp<std::int64_t>(height, 1, sh);
    // The whole window lies on its screen.
    const std::int64_t left = hasX ? std::clamp<std::int64_t>(x, 0, sw - width) : (sw - width) / 2;
    const std::int64_t bottom = hasY ? std::clamp<std::int64_t>(y, 0, sh - height) : (sh - height) / 2;

    result.screen = static_cast<int>(screen);
    result.width = static_cast<int>(width);
    result.height = static_cast<int>(height);
    result.x = static_cast<int>(left);
    result.y = static_cast<int>(bottom);
    // Stored values the window could not keep are not written back as they were.
    if (!fromOption) {
        const bool keptAll = (!cfg.hasValue(Param::WINDOW_WIDTH) || w == width)
                             && (!cfg.hasValue(Param::WINDOW_HEIGHT) || h == height) && (!hasX || x == left)
                             && (!hasY || y == bottom)
                             && (!cfg.hasValue(Param::WINDOW_SCREEN_ID) || screenId == screen);
        result.configRefused = !keptAll;
    } else {
        result.configRefused = cfg.hasValue(Param::WINDOW_SCREEN_ID) && screenId != screen;
    }
    return result;
}

void StoreStartupWindow(MVConfiguration& cfg, const StartupWindow& window)
{
    cfg.set(Param::WINDOW_X, window.x);
    cfg.set(Param::WINDOW_Y, window.y);
    cfg.set(Param::WINDOW_WIDTH, window.width);
    cfg.set(Param::WINDOW_HEIGHT, window.height);
    cfg.set(Param::WINDOW_SCREEN_ID, window.screen);
}

ScreenFrame screenFrame(const std::vector<ScreenFrame>& screens, int index)
{
    if (screens.empty())
        return FallbackScreen;
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(screens.size()) - 1));
    return screens[at];
}

WindowOrigin WindowSystemOrigin(const StartupWindow& window, const std::vector<ScreenFrame>& screens)
{
    const ScreenFrame frame = screenFrame(screens, window.screen);
    // Stored y counts upwards from the screen's bottom edge; the window system's counts down.
    const std::int64_t left = static_cast<std::int64_t>(frame.x) + window.x;
    const std::int64_t top =
        static_cast<std::int64_t>(frame.y) + static_cast<std::int64_t>(frame.height) - window.y - window.height;
    auto narrow = [](std::int64_t value) {
        return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min() / 2,
                                                         std::numeric_limits<int>::max() / 2));
    };
    return {narrow(left), narrow(top)};
}

void UpdateWindowConfig(MVConfiguration& cfg, double x, double y, double width, double height, int screenIndex,
                        const std::vector<ScreenFrame>& screens)
{
    if (screenIndex < 0 || static_cast<std::size_t>(screenIndex) >= screens.size())
        screenIndex = 0;
    const ScreenFrame frame = screens.empty() ? ScreenFrame{} : screens[static_cast<std::size_t>(screenIndex)];
    // A double beyond int's range does not convert; the window system never reports one,
    // but nothing here relies on that.
    auto toInt = [](double value) {
        if (!(value > std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        if (!(value < std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        return static_cast<int>(value);
    };
    cfg.set(Param::WINDOW_X, toInt(x - frame.x));
    cfg.set(Param::WINDOW_Y, toInt(y - frame.y));
    cfg.set(Param::WINDOW_WIDTH, toInt(width));
    cfg.set(Param::WINDOW_HEIGHT, toInt(height));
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
