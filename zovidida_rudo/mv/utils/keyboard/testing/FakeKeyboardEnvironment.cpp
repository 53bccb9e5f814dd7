#include "mv/utils/keyboard/testing/FakeKeyboardEnvironment.h"

#include "f2/renderer/fonts/testing/FixedMetricsFont.h"
#include "mv/utils/keyboard/VirtualKeyboardDefines.h"

namespace F2::testing {

FakeKeyboardEnvironment::FakeKeyboardEnvironment()
{
    addTexture(VirtualKeyboardDefines::KEYBOARD_TEXTURE_SHIFT, 40, 30);
    addTexture(VirtualKeyboardDefines::KEYBOARD_TEXTURE_ENTER, 50, 25);
    addTexture(VirtualKeyboardDefines::KEYBOARD_TEXTURE_BACKSPACE, 30, 30);
}

std::shared_ptr<MVFont> FakeKeyboardEnvironment::getFont(const std::string& name, std::uint32_t size) const
{
    if (!hasFont || name != "default")
        return nullptr;
    return std::make_shared<FixedMetricsFont>(size);
}

const renderer::TextureAtlasItem* FakeKeyboardEnvironment::getTexture(const std::string& name) const
{
    const auto it = textures.find(name);
    return it != textures.end() ? it->second.get() : nullptr;
}

void FakeKeyboardEnvironment::addTexture(const std::string& name, std::uint16_t width, std::uint16_t height)
{
    auto item = std::make_unique<renderer::TextureAtlasItem>();
    item->name = name;
    item->width = width;
    item->height = height;
    textures[name] = std::move(item);
}

ScopedKeyboardEnvironment::ScopedKeyboardEnvironment()
    : m_previous(GetVirtualKeyboardEnvironment()), m_fake(std::make_shared<FakeKeyboardEnvironment>())
{
    SetVirtualKeyboardEnvironment(m_fake);
}

ScopedKeyboardEnvironment::~ScopedKeyboardEnvironment()
{
    SetVirtualKeyboardEnvironment(m_previous);
}

} // namespace F2::testing
