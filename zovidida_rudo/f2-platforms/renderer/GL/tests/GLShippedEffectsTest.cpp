#include <gtest/gtest.h>

#include "f2-platforms/renderer/GL/GLDevices.h"
#include "f2-platforms/renderer/GL/GLEffect.h"
#include "f2-platforms/renderer/GL/GLEffectPass.h"
#include "f2-platforms/renderer/GL/tests/GLDeviceFixture.h"
#include "mv/data/MVFileStore.h"
#include "mv/utils/log/testing/LogCapture.h"

namespace F2::renderer::GL {
namespace {

// The archive's effect files on Mesa: each device loads them through its own loader, and every
// pass compiles and links with the shading language version the device prefers.
class GLShippedEffectsTest : public GLDeviceFixture {
protected:
    void SetUp() override {}

    template <typename Device>
    void expectEveryPassLinks(Profile profile, API api, const std::string& version)
    {
        setUpContext(profile, api);
        if (!m_egl)
            return;
        F2::testing::LogCapture log;
        auto device = std::make_unique<Device>(std::move(m_table));
        static MVFileStore store("res.vdat");
        device->setResourceSource([](const std::string& name) { return store.getFileStream(name); });
        for (const char* file : {"canvas_effects.lua", "ui_effects.lua"}) {
            SCOPED_TRACE(file);
            api::IEffect* effect = device->createEffect(file, {});
            ASSERT_NE(effect, nullptr) << ::testing::PrintToString(log.lines());
            std::size_t passes = 0;
            for (std::size_t t = 0; t < effect->getTechniquesCount(); ++t) {
                api::IEffectTechnique* technique = effect->getEffectTechnique(t);
                for (std::size_t p = 0; p < technique->getNumPasses(); ++p) {
                    auto* pass = dynamic_cast<GLEffectPass*>(technique->getEffectPass(p));
                    ASSERT_NE(pass, nullptr);
                    EXPECT_NE(pass->getProgram(), 0u) << pass->getName();
                    ++passes;
                }
            }
            EXPECT_EQ(passes, std::string(file) == "canvas_effects.lua" ? 22u : 2u);
            EXPECT_NE(device->getCachedShader("shaders/" + version + "/default.vshader", {}),
                      BaseGLDevice::ShaderNotFound);
            device->destroyEffect(effect);
        }
        EXPECT_FALSE(log.contains("compilation failed")) << ::testing::PrintToString(log.lines());
        device.reset();
    }
};

TEST_F(GLShippedEffectsTest, EveryPassLinksUnderGLSL140)
{
    expectEveryPassLinks<OpenGL3Device>(Profile::Core, APIOpenGL3, "glsl140");
}

TEST_F(GLShippedEffectsTest, EveryPassLinksUnderGLSL110OnALegacyContext)
{
    expectEveryPassLinks<OpenGL2Device>(Profile::Legacy, APIOpenGL2, "glsl110");
}

} // namespace
} // namespace F2::renderer::GL
