#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "f2-platforms/renderer/GL/GLContext.h"
#include "f2-platforms/renderer/GL/testing/EGLTestContext.h"
#include "f2-platforms/renderer/GL/testing/RecordingGLFunctions.h"
#include "f2-platforms/renderer/GL/testing/TestGLDevice.h"

namespace F2::renderer::GL {

// A device over a real Mesa context whose GL calls are recorded. Tests may null entry points
// of the table (through editTable) before makeDevice to play a context without them.
class GLDeviceFixture : public ::testing::Test {
protected:
    using Profile = testing::EGLTestContext::Profile;

    void SetUp() override { setUpContext(Profile::Core, APIOpenGL3); }

    void setUpContext(Profile profile, API api)
    {
        std::string reason;
        m_egl = testing::EGLTestContext::Create(profile, &reason);
        if (!m_egl)
            GTEST_SKIP() << "No EGL context on this machine: " << reason;
        ASSERT_TRUE(m_egl->loadFunctions(api, &m_real)) << "the context's GL could not be loaded";
        m_api = api;
        m_recorder = std::make_unique<testing::RecordingGLFunctions>(m_real);
        m_table = m_recorder->makeTable();
    }

    GLFunctions& editTable() { return m_table; }

    testing::TestGLDevice& makeDevice()
    {
        m_device = std::make_unique<testing::TestGLDevice>(m_api, std::move(m_table));
        m_recorder->clear();
        return *m_device;
    }

    void TearDown() override
    {
        m_device.reset();
        m_recorder.reset();
        m_real = GLFunctions();
        m_egl.reset();
    }

    GLContext& context() { return *m_device->getImmediateContext(); }
    testing::RecordingGLFunctions& calls() { return *m_recorder; }
    const GLFunctions& real() const { return m_real; }

    std::unique_ptr<testing::EGLTestContext> m_egl;
    GLFunctions m_real;
    GLFunctions m_table;
    API m_api = APIOpenGL3;
    std::unique_ptr<testing::RecordingGLFunctions> m_recorder;
    std::unique_ptr<testing::TestGLDevice> m_device;
};

} // namespace F2::renderer::GL
