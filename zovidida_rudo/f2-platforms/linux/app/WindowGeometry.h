#pragma once

#include <string>
#include <vector>

#include "mv/utils/MVConfiguration.h"

namespace F2::shell {

namespace Param {
inline const char* const WINDOW_WIDTH = "window_width";
inline const char* const WINDOW_HEIGHT = "window_height";
inline const char* const WINDOW_X = "window_x";
inline const char* const WINDOW_Y = "window_y";
inline const char* const WINDOW_FULLSCREEN = "window_fullscreen";
inline const char* const WINDOW_SCREEN_ID = "window_screen_id";
inline const char* const WINDOW_CONFIG_FILE = "desktop.cfg";
} // namespace Param

struct ScreenFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct StartupWindow {
    int screen = 0; // index into the screen list
    int x = 0;      // content rectangle relative to its screen
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullScreen = false;
    // Some stored value did not fit the screens and was changed; StoreStartupWindow writes
    // the values used instead, so the refused ones are not saved again.
    bool configRefused = false;
};

// Where a window opens in the window system's coordinates (y downwards, all screens).
struct WindowOrigin {
    int left = 0;
    int top = 0;
};

// Stands in for the screens when the system reports none.
inline constexpr ScreenFrame FallbackScreen{0, 0, 1280, 800};

// Where the main window opens: the "rect" option (x,y,width,height) wins as a whole, else the
// stored configuration; missing values give a centred default size. Any value is accepted
// and the result lies wholly on one screen (the size cut to it, the position moved onto it).
StartupWindow ComputeStartupWindow(const MVConfiguration& cfg, const std::string& rectOption,
                                   const std::vector<ScreenFrame>& screens);
// Records the placement actually used in place of the stored values.
void StoreStartupWindow(MVConfiguration& cfg, const StartupWindow& window);
// The screen at index, clamped to the list; FallbackScreen for an empty list.
ScreenFrame screenFrame(const std::vector<ScreenFrame>& screens, int index);
// The window system's position of the placement's top-left corner.
WindowOrigin WindowSystemOrigin(const StartupWindow& window, const std::vector<ScreenFrame>& screens);

// Records the window's content rectangle (absolute) against the screen it is on.
void UpdateWindowConfig(MVConfiguration& cfg, double x, double y, double width, double height, int screenIndex,
                        const std::vector<ScreenFrame>& screens);

// Composes the configuration file's text into cfg's output.
void ComposeWindowConfig(MVConfiguration& cfg);

} // namespace F2::shell
