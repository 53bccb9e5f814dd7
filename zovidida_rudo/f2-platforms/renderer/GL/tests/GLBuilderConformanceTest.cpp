#include "f2/renderer/testing/BuilderConformance.h"

#include <memory>
#include <string>

#include "f2-platforms/renderer/GL/GLCommandBuffer.h"
#include "f2-platforms/renderer/GL/testing/EGLTestContext.h"
#include "f2-platforms/renderer/GL/testing/RecordingGLFunctions.h"
#include "f2-platforms/renderer/GL/testing/TestGLDevice.h"

namespace F2::renderer::GL {
namespace {

// The OpenGL device over a real Mesa context, its calls going through the recording table.
struct GLHarness {
    GLHarness()
    {
        std::string reason;
        egl = testing::EGLTestContext::Create(testing::EGLTestContext::Profile::Core, &reason);
        if (!egl || !egl->loadFunctions(APIOpenGL3, &real))
            return;
        recorder = std::make_unique<testing::RecordingGLFunctions>(real);
        gl = std::make_unique<testing::TestGLDevice>(APIOpenGL3, recorder->makeTable());
    }
    ~GLHarness()
    {
        if (gl) {
            if (made)
                gl->destroyCommandBufferBuilder(made);
            if (m_queue)
                gl->destroyRenderQueue();
        }
        gl.reset();
        recorder.reset();
        real = GLFunctions();
        egl.reset();
    }
    bool ready() { return gl != nullptr; }
    api::IDevice* device() { return gl.get(); }
    api::ICommandBufferBuilder* builder()
    {
        if (!made)
            made = gl->createCommandBufferBuilder();
        return made;
    }
    api::IDeviceQueue* queue()
    {
        if (!m_queue)
            m_queue = gl->createRenderQueue();
        return m_queue;
    }
    std::size_t commandCount(api::ICommandBuffer* buffer)
    {
        return static_cast<GLCommandBuffer*>(buffer)->commandCount();
    }

    std::unique_ptr<testing::EGLTestContext> egl;
    GLFunctions real;
    std::unique_ptr<testing::RecordingGLFunctions> recorder;
    std::unique_ptr<testing::TestGLDevice> gl;
    api::ICommandBufferBuilder* made = nullptr;

private:
    api::IDeviceQueue* m_queue = nullptr;
};

} // namespace
} // namespace F2::renderer::GL

namespace F2::renderer::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(GL, BuilderConformance, ::testing::Types<GL::GLHarness>);
} // namespace F2::renderer::testing
