#pragma once

#include "f2/core/IApplication.h"

namespace F2::shell {

// The background of the loading screen this program shows.
inline constexpr unsigned char kLoadingBackground[3] = {0x1C, 0x2B, 0x3D};

// Stands in for the client's application object until it exists: it draws nothing per frame,
// so the window shows the black frame and then the loading screen.
class MinimalApplication final : public IApplication {
public:
    static IApplication* Create() { return new MinimalApplication(); }
    void getLoadingThemeData(std::string& image, float& scale, Color& background) override;
};

} // namespace F2::shell
