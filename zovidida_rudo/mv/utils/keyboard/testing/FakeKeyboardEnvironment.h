#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "mv/utils/keyboard/VirtualKeyboardEnvironment.h"

namespace F2::testing {

// An environment with the "default" font at every size and the keyboard's three icons
// (shift 40x30, enter 50x25, delete 30x30); tests add or remove textures and fonts.
class FakeKeyboardEnvironment : public IVirtualKeyboardEnvironment {
public:
    FakeKeyboardEnvironment();

    std::shared_ptr<MVFont> getFont(const std::string& name, std::uint32_t size) const override;
    const renderer::TextureAtlasItem* getTexture(const std::string& name) const override;
    bool isPortraitLayout() const override { return portrait; }

    void addTexture(const std::string& name, std::uint16_t width, std::uint16_t height);

    bool hasFont = true;
    bool portrait = false;
    std::map<std::string, std::unique_ptr<renderer::TextureAtlasItem>> textures;
};

// Installs a fake environment for the scope's lifetime, restoring the previous one after.
class ScopedKeyboardEnvironment {
public:
    ScopedKeyboardEnvironment();
    ~ScopedKeyboardEnvironment();
    ScopedKeyboardEnvironment(const ScopedKeyboardEnvironment&) = delete;
    ScopedKeyboardEnvironment& operator=(const ScopedKeyboardEnvironment&) = delete;

    FakeKeyboardEnvironment& operator*() const { return *m_fake; }
    FakeKeyboardEnvironment* operator->() const { return m_fake.get(); }

private:
    std::shared_ptr<IVirtualKeyboardEnvironment> m_previous;
    std::shared_ptr<FakeKeyboardEnvironment> m_fake;
};

} // namespace F2::testing
