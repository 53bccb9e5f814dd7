#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "f2/renderer/fonts/MVFont.h"
#include "f2/renderer/Canvas.h"

namespace F2 {

// What the on-screen keyboard reads of the renderer (its font manager and texture atlas) and
// of the screen metrics. The renderer installs one when it exists; until then the keyboard
// behaves as with no renderer: it neither lays out nor draws.
//
// Threads: the frame thread only.
class IVirtualKeyboardEnvironment {
public:
    virtual ~IVirtualKeyboardEnvironment() = default;

    // The font of that name and size; null when it cannot be provided.
    virtual std::shared_ptr<MVFont> getFont(const std::string& name, std::uint32_t size) const = 0;
    // The atlas item of that name; null when the renderer has no texture of that name.
    virtual const renderer::TextureAtlasItem* getTexture(const std::string& name) const = 0;
    // The screen's portrait-layout flag.
    virtual bool isPortraitLayout() const = 0;
};

// The installed environment; null when there is no renderer.
std::shared_ptr<IVirtualKeyboardEnvironment> GetVirtualKeyboardEnvironment();
void SetVirtualKeyboardEnvironment(std::shared_ptr<IVirtualKeyboardEnvironment> environment);

} // namespace F2
