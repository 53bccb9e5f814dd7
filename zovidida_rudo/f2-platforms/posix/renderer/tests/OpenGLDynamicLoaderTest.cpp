#include <gtest/gtest.h>

#include "f2-platforms/posix/renderer/OpenGLDynamicLoader.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::GL {
namespace {

TEST(OpenGLDynamicLoader, ResolvesThroughTheLibrary)
{
    OpenGLDynamicLoader loader("libEGL.so.1", "eglGetProcAddress");
    if (!loader.isLoaded())
        GTEST_SKIP() << "libEGL.so.1 is not installed";
    EXPECT_NE(loader.getCoreFunctionAddress("eglGetDisplay"), nullptr);
    EXPECT_NE(loader.getExtensionFunctionAddress("glGetString"), nullptr) << "via eglGetProcAddress";
    EXPECT_EQ(loader.getCoreFunctionAddress(nullptr), nullptr);
}

TEST(OpenGLDynamicLoader, MissingLibraryLogsAndResolvesNothing)
{
    OpenGLDynamicLoader loader("/nonexistent/libGL-missing.so", "");
    EXPECT_FALSE(loader.isLoaded());
    EXPECT_EQ(loader.getCoreFunctionAddress("glGetString"), nullptr);
    EXPECT_NE(F2::GetLastLoggedMessages().find("Failed to load the OpenGL implementation"), std::string::npos);
}

TEST(OpenGLDynamicLoader, EmptyPathSearchesTheProgram)
{
    OpenGLDynamicLoader loader("", "");
    ASSERT_TRUE(loader.isLoaded());
    EXPECT_NE(loader.getCoreFunctionAddress("malloc"), nullptr);
}

} // namespace
} // namespace F2::renderer::GL
