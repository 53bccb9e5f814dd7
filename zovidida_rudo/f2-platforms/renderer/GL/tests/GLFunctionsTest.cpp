#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "f2-platforms/renderer/GL/GLFunctions.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::GL {
namespace {

// A GL implementation made of names: every known name resolves to a do-nothing function,
// except the few the loader actually calls.
struct FakeGL {
    std::string version;
    std::vector<std::string> extensions; // listed one by one through glGetStringi when it resolves
    std::set<std::string> missing;
    std::vector<GLenum> pendingErrors;
};

FakeGL* g_fake = nullptr;

void GLAPIENTRY doNothing() {}
void GLAPIENTRY clearDepthfARB(GLfloat) {}
void GLAPIENTRY genVertexArraysAPPLE(GLsizei, GLuint*) {}
void GLAPIENTRY clearDepthDouble(GLdouble) {}

const GLubyte* GLAPIENTRY fakeGetString(GLenum name)
{
    static std::string joined;
    if (name == GL_VERSION)
        return reinterpret_cast<const GLubyte*>(g_fake->version.c_str());
    if (name == GL_EXTENSIONS) {
        joined.clear();
        for (const std::string& e : g_fake->extensions)
            joined += e + " ";
        return reinterpret_cast<const GLubyte*>(joined.c_str());
    }
    return nullptr;
}

const GLubyte* GLAPIENTRY fakeGetStringi(GLenum, GLuint index)
{
    return reinterpret_cast<const GLubyte*>(g_fake->extensions.at(index).c_str());
}

void GLAPIENTRY fakeGetIntegerv(GLenum name, GLint* value)
{
    if (name == GL_NUM_EXTENSIONS)
        *value = static_cast<GLint>(g_fake->extensions.size());
}

GLenum GLAPIENTRY fakeGetError()
{
    if (g_fake->pendingErrors.empty())
        return GL_NO_ERROR;
    const GLenum error = g_fake->pendingErrors.front();
    g_fake->pendingErrors.erase(g_fake->pendingErrors.begin());
    return error;
}

class FakeLoader final : public IDynamicGLFunctionsLoader {
public:
    void* getCoreFunctionAddress(const char* name) const override { return find(name); }
    void* getExtensionFunctionAddress(const char* name) const override { return find(name); }

private:
    static void* find(const char* name)
    {
        const std::string n = name;
        if (g_fake->missing.count(n))
            return nullptr;
        static const std::map<std::string, void*> special = {
            {"glGetString", reinterpret_cast<void*>(fakeGetString)},
            {"glGetStringi", reinterpret_cast<void*>(fakeGetStringi)},
            {"glGetIntegerv", reinterpret_cast<void*>(fakeGetIntegerv)},
            {"glGetError", reinterpret_cast<void*>(fakeGetError)},
            {"glClearDepthfARB", reinterpret_cast<void*>(clearDepthfARB)},
            {"glDepthRangefARB", reinterpret_cast<void*>(doNothing)},
            {"glShaderBinaryARB", reinterpret_cast<void*>(doNothing)},
            {"glGenVertexArraysAPPLE", reinterpret_cast<void*>(genVertexArraysAPPLE)},
            {"glClearDepth", reinterpret_cast<void*>(clearDepthDouble)},
        };
        auto found = special.find(n);
        if (found != special.end())
            return found->second;
        // Suffixed extension names exist only when a test lists the extension.
        const bool suffixed = n.ends_with("ARB") || n.ends_with("EXT") || n.ends_with("APPLE");
        return suffixed ? nullptr : reinterpret_cast<void*>(doNothing);
    }
};

class GLFunctionsLoadTest : public ::testing::Test {
protected:
    void SetUp() override { g_fake = &fake; }
    void TearDown() override { g_fake = nullptr; }

    bool load(int major, int minor) { return LoadDesktopGL(&functions, std::make_unique<FakeLoader>(), major, minor); }

    FakeGL fake;
    GLFunctions functions;
};

TEST_F(GLFunctionsLoadTest, VersionFourOneLoadsEveryGroup)
{
    fake.version = "4.1 Fake";
    ASSERT_TRUE(load(3, 2));
    EXPECT_NE(functions.glUniformMatrix2x3fv, nullptr); // 2.1
    EXPECT_NE(functions.glGenFramebuffers, nullptr);    // 3.0
    EXPECT_NE(functions.glBindBufferBase, nullptr);     // 3.1
    EXPECT_NE(functions.glFenceSync, nullptr);          // 3.2
    EXPECT_NE(functions.glGenSamplers, nullptr);        // 3.3
    EXPECT_NE(functions.glShaderBinary, nullptr);       // 4.1
    EXPECT_EQ(reinterpret_cast<void*>(functions.glClearDepthf), reinterpret_cast<void*>(doNothing));
    // The two entries no desktop loader fills.
    EXPECT_EQ(functions.glUnusedEntry, nullptr);
    EXPECT_EQ(functions.glResolveMultisampleFramebuffer, nullptr);
}

TEST_F(GLFunctionsLoadTest, VersionThreeThreeTakesDepthFunctionsFromTheExtensionOrWrappers)
{
    fake.version = "3.3.0 Fake";
    fake.extensions = {"GL_ARB_ES2_compatibility"};
    ASSERT_TRUE(load(3, 2));
    EXPECT_NE(functions.glGenSamplers, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(functions.glClearDepthf), reinterpret_cast<void*>(clearDepthfARB));

    fake.extensions.clear();
    GLFunctions other;
    ASSERT_TRUE(LoadDesktopGL(&other, std::make_unique<FakeLoader>(), 3, 2));
    ASSERT_NE(other.glClearDepthf, nullptr);
    ASSERT_NE(other.glDepthRangef, nullptr);
    EXPECT_NE(reinterpret_cast<void*>(other.glClearDepthf), reinterpret_cast<void*>(doNothing));
    EXPECT_EQ(other.glShaderBinary, nullptr);
    other.glClearDepthf(0.5f); // the wrapper widens to double
}

TEST_F(GLFunctionsLoadTest, RefusesTooOldOrUnreadableVersions)
{
    const struct {
        const char* version;
        int major, minor;
        bool loads;
    } cases[] = {
        {"2.1 Mesa", 3, 2, false}, {"2.1 Mesa", 2, 0, true}, {"3.1", 3, 2, false}, {"3.2", 3, 2, true},
        {"4", 2, 0, false},        {"", 2, 0, false},        {".5", 2, 0, false}, {"x.y", 2, 0, false},
    };
    for (const auto& c : cases) {
        fake.version = c.version;
        GLFunctions table;
        EXPECT_EQ(LoadDesktopGL(&table, std::make_unique<FakeLoader>(), c.major, c.minor), c.loads) << c.version;
        if (!c.loads && std::string(c.version) == "2.1 Mesa") {
            EXPECT_EQ(table.glClear, nullptr) << "no group may load before the version check";
        }
    }
}

TEST_F(GLFunctionsLoadTest, MissingCoreEntryFailsTheWholeLoad)
{
    fake.version = "3.3";
    fake.missing = {"glBindSampler"};
    EXPECT_FALSE(load(3, 2));
    fake.missing.clear();
    EXPECT_TRUE(load(3, 2));
}

TEST_F(GLFunctionsLoadTest, ConcatenatedExtensionNamesAreStillFound)
{
    fake.version = "3.0";
    fake.extensions = {"GL_EXT_foo", "GL_ARB_ES2_compatibility", "GL_ARB_bar"};
    ASSERT_TRUE(load(2, 0));
    EXPECT_EQ(ReadGLExtensions(functions), "GL_EXT_fooGL_ARB_ES2_compatibilityGL_ARB_bar");
    EXPECT_EQ(reinterpret_cast<void*>(functions.glClearDepthf), reinterpret_cast<void*>(clearDepthfARB));
}

TEST_F(GLFunctionsLoadTest, LegacyContextTakesAppleVertexArrays)
{
    fake.version = "2.1 APPLE";
    fake.extensions = {"GL_APPLE_vertex_array_object"};
    fake.missing = {"glGetStringi"};
    ASSERT_TRUE(load(2, 0));
    EXPECT_EQ(reinterpret_cast<void*>(functions.glGenVertexArrays), reinterpret_cast<void*>(genVertexArraysAPPLE));
    EXPECT_EQ(functions.glGenFramebuffers, nullptr);
}

TEST_F(GLFunctionsLoadTest, OnlyDesktopApisLoad)
{
    fake.version = "4.5";
    EXPECT_FALSE(functions.SetupFunctionPointers(APIES2));
    EXPECT_FALSE(functions.SetupFunctionPointers(APIES3));
}

TEST_F(GLFunctionsLoadTest, CheckGLErrorsLogsEachPendingError)
{
    fake.version = "3.2";
    ASSERT_TRUE(load(3, 2));
    fake.pendingErrors = {GL_INVALID_ENUM, GL_STACK_OVERFLOW};
    functions.checkGLErrors("file.cpp", 12, "glDraw");
    const std::string log = F2::GetLastLoggedMessages();
    EXPECT_NE(log.find("OpenGL error occurred at file.cpp:12 while calling glDraw: invalid enum"), std::string::npos)
        << log;
    EXPECT_NE(log.find("OpenGL error occurred at file.cpp:12 while calling glDraw: unknown error"), std::string::npos)
        << log;
    EXPECT_TRUE(fake.pendingErrors.empty());
}

TEST(GLVersionText, ShadingLanguageVersions)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"4.10 NVIDIA", 410}, {"1.20", 120}, {"4.50", 450}, {"no digits", 0},  {"OpenGL ES GLSL ES 3.00", 300},
        {"0.5 2x3", 52},      {"7\n1 4.2", 14}, {nullptr, 0},  {"9.999999999999999999", 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseShadingLanguageVersion(c.text), c.value) << (c.text ? c.text : "null");
}

} // namespace
} // namespace F2::renderer::GL
