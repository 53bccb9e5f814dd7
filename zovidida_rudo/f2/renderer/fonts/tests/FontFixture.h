#pragma once

#include <gtest/gtest.h>

#include "f2/core/MVRenderer.h"
#include "f2/renderer/fonts/FontManager.h"
#include "f2/renderer/fonts/MVFont.h"
#include "f2/renderer/fonts/testing/FakeFontPlatform.h"
#include "f2/renderer/testing/RecordingDevice.h"
#include "mv/utils/MVLocalization.h"

namespace F2::testing {

// A recording device, a font manager installed in the renderer and an in-memory archive with
// the Debian fonts the tests use.
class FontFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        MVFont::textures.clear();
        addFont("default", "NotoSans-Regular.ttf");
        platform.resources["fontdefaultcfg.txt"] = "lineHeight > 53\n";
        manager = std::make_unique<renderer::fonts::FontManager>(&device);
        GetRenderer().setFontManager(manager.get());
        MVLocalization::setCurrentLanguage("en", "en_US");
    }
    void TearDown() override
    {
        GetRenderer().setFontManager(nullptr);
        manager.reset();
        MVFont::textures.clear();
    }
    // The archive's name + ".ttf" holds the Debian font file.
    void addFont(const std::string& name, const std::string& file)
    {
        platform.resources[name + ".ttf"] = ReadFileBytes(NotoFontPath(file));
        ASSERT_FALSE(platform.resources[name + ".ttf"].empty()) << file;
    }

    renderer::testing::RecordingDevice device;
    FakeFontPlatform platform;
    ScopedFontPlatform installed{&platform};
    std::unique_ptr<renderer::fonts::FontManager> manager;
};

} // namespace F2::testing
