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
};

// Where the main window opens: the "rect" option (x,y,width,height) wins as a whole, else the
// stored configuration; missing values give a centred default size.
StartupWindow ComputeStartupWindow(const MVConfiguration& cfg, const std::string& rectOption,
                                   const std::vector<ScreenFrame>& screens);

// Records the window's content rectangle (absolute) against the screen it is on.
void UpdateWindowConfig(MVConfiguration& cfg, double x, double y, double width, double height, int screenIndex,
                        const std::vector<ScreenFrame>& screens);

// Composes the configuration file's text into cfg's output.
void ComposeWindowConfig(MVConfiguration& cfg);

} // namespace F2::shell
