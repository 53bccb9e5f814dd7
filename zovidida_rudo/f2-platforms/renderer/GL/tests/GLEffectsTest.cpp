#include <gtest/gtest.h>

#include "f2-platforms/renderer/GL/tests/GLEffectsFixture.h"

namespace F2::renderer::GL {
namespace {

TEST(ShaderAssemblyTest, PiecesFollowTheVersionLineDefinitionsAndLineDirective)
{
    struct Case {
        const char* what;
        std::string source;
        api::EffectDefinitions definitions;
        std::vector<std::string> pieces;
    } cases[] = {
        {"no version, no definitions: one piece", "void main(){}\n", {}, {"void main(){}\n"}},
        {"version line with a bare and a valued definition",
         "#version 140\nvoid main(){}\n",
         {{"A", ""}, {"B", "2"}},
         {"#version 140\n", "#define A\n", "#define B 2\n", "#line 2\n", "void main(){}\n"}},
        {"comments before the version line are dropped; the line number stays the source's",
         "// one\n// two\n#version 110\nbody\n",
         {},
         {"#version 110\n", "#line 4\n", "body\n"}},
        {"definitions without a version line", "body", {{"X", "1"}}, {"#define X 1\n", "#line 1\n", "body"}},
        {"a version line without a line feed", "#version 100", {}, {"#version 100", "#line 1\n", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssembleShaderSource(c.source, c.definitions), c.pieces) << c.what;
}

TEST(EffectDefinitionsTest, MergeKeepsFirstPositionsAndLaterValues)
{
    api::EffectDefinitions merged = api::EffectDefinitions::merge(api::EffectDefinitions{{"X", "1"}, {"Y", ""}},
                                                                  api::EffectDefinitions{{"Y", "3"}},
                                                                  api::EffectDefinitions{{"X", ""}});
    EXPECT_EQ(merged.entries(), (std::vector<api::EffectDefinitions::Entry>{{"X", ""}, {"Y", "3"}}));
    EXPECT_EQ(merged.toString(), "X;Y=3");
}

using GLEffectTest = GLEffectsFixture;

TEST_F(GLEffectTest, LoadsFromTheArchiveWithUniformOffsetsAndSharesEqualEffects)
{
    OpenGL3Device& device = makeVariant();
    m_loader->addEffect("quad.effect", {quadPass()});
    api::IEffect* effect = device.createEffect("quad.effect", {{"A", "1"}, {"B", ""}});
    ASSERT_NE(effect, nullptr);
    GLEffectPass* pass = firstPass(effect);
    ASSERT_NE(pass, nullptr);
    EXPECT_NE(pass->getProgram(), 0u);
    EXPECT_EQ(pass->getAttributeLocation("a_position"), 0u);
    EXPECT_EQ(pass->getAttributeLocation("a_missing"), 0xFFFFFFFFu);

    // vec4, then float[3] at 16, then mat3[2] right after the floats at 28, 48 bytes an item.
    ASSERT_EQ(pass->getGLBufferLayouts().size(), 1u);
    const auto& layout = pass->getGLBufferLayouts()[0];
    EXPECT_EQ(layout.blockIndex, GLEffectPass::InvalidIndex);
    ASSERT_EQ(layout.elements.size(), 3u);
    EXPECT_EQ(layout.elements[0].offset, 0u);
    EXPECT_EQ(layout.elements[1].offset, 16u);
    EXPECT_EQ(layout.elements[2].offset, 28u);
    EXPECT_EQ(layout.elements[2].bytes, 96u);
    EXPECT_EQ(layout.lastUploadedVersion, 0xFFFFFFFFu);
    // Without USE_TRANSFORM the compiler drops the array uniforms.
    EXPECT_GE(layout.elements[0].location, 0);
    EXPECT_LT(layout.elements[1].location, 0);

    // The same file and definitions in another order: the same effect, one more reference.
    EXPECT_EQ(device.createEffect("quad.effect", {{"B", ""}, {"A", "1"}}), effect);
    EXPECT_EQ(m_loader->loads(), 1);
    device.destroyEffect(effect);
    device.destroyEffect(effect);
    EXPECT_EQ(device.createEffect("missing.effect", {}), nullptr);
}

TEST_F(GLEffectTest, ShaderFilesCompileOncePerDefinitionSetAndReloadRecompiles)
{
    OpenGL3Device& device = makeVariant();
    m_loader->addEffect("a.effect", {quadPass()});
    m_loader->addEffect("b.effect", {quadPass()});
    api::IEffect* a = device.createEffect("a.effect", {});
    api::IEffect* b = device.createEffect("b.effect", {});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(calls().count("glCompileShader"), 2u) << "the second effect reuses the cached shaders";
    EXPECT_EQ(calls().count("glCreateProgram"), 2u);
    EXPECT_EQ(firstPass(a)->getShaders(), firstPass(b)->getShaders());

    calls().clear();
    device.reloadShaders();
    EXPECT_EQ(calls().count("glDeleteShader"), 2u);
    EXPECT_EQ(calls().count("glCompileShader"), 2u);
    EXPECT_NE(firstPass(a)->getProgram(), 0u);
    device.destroyEffect(a);
    device.destroyEffect(b);
}

TEST_F(GLEffectTest, LinkingNeedsTwoShadersAndCompileFailuresDeleteTheShader)
{
    OpenGL3Device& device = makeVariant();
    auto pass = device.createEffectPass("lonely", {});
    auto* glPass = static_cast<GLEffectPass*>(pass.get());
    EXPECT_TRUE(glPass->addShaderFromSource("v", shared::ShaderTypeVertex, {},
                                            "#version 140\nin vec2 p; void main(){ gl_Position = vec4(p, 0, 1); }\n"));
    EXPECT_FALSE(glPass->finalizePass());
    EXPECT_EQ(calls().count("glCreateProgram"), 0u);

    calls().clear();
    EXPECT_FALSE(glPass->addShaderFromSource("f", shared::ShaderTypeFragment, {}, "#version 140\nnot glsl\n"));
    EXPECT_EQ(calls().count("glDeleteShader"), 1u);
    EXPECT_EQ(glPass->getShaders().size(), 1u);
    EXPECT_FALSE(glPass->addShaderFromFile("f", shared::ShaderTypeFragment, {}, "shaders/none/missing.fshader"));
    // A pass deletes only shaders it compiled from source and failed; the one it holds is its own.
    m_variant->gl().glDeleteShader(glPass->getShaders().front());
}

TEST_F(GLEffectTest, ContextLossForgetsProgramsAndRestoreRebuildsThem)
{
    OpenGL3Device& device = makeVariant();
    m_loader->addEffect("quad.effect", {quadPass()});
    api::IEffect* effect = device.createEffect("quad.effect", {});
    ASSERT_NE(effect, nullptr);
    device.processDeviceLost();
    EXPECT_EQ(firstPass(effect)->getProgram(), 0u);
    EXPECT_EQ(device.getCachedShader("shaders/glsl140/quad.vshader", {}), BaseGLDevice::ShaderNotFound);
    device.processDeviceRestored();
    EXPECT_NE(firstPass(effect)->getProgram(), 0u);
    EXPECT_EQ(m_loader->loads(), 2);
    device.destroyEffect(effect);
}

// Core contexts do not list extensions through glGetString; this one answers a fixed list.
const GLubyte* FakeExtensions(GLenum name)
{
    static const char text[] = "GL_OES_standard_derivatives GL_OES_texture_3D";
    if (name == GL_EXTENSIONS)
        return reinterpret_cast<const GLubyte*>(text);
    return testing::RecordingGLFunctions::current()->real().glGetString(name);
}

TEST_F(GLEffectTest, ES2PassesTakeTheDeviceDefinitionsLast)
{
    editTable().glGetStringi = nullptr;
    editTable().glGetString = FakeExtensions;
    ES2Device& device = makeVariant<ES2Device>();
    EXPECT_EQ(device.getDeviceDefinitions().toString(), "SHADER_DERIVATIVES_SUPPORTED");
    EXPECT_FALSE(device.getDeviceFeatures().nonPowerOfTwoTextures);
    EXPECT_TRUE(device.getDeviceFeatures().fullBufferUploads);
    EXPECT_EQ(device.getAPI(), APIES2);

    auto pass = device.createEffectPass("p", {{"X", "1"}, {"SHADER_DERIVATIVES_SUPPORTED", "1"}});
    EXPECT_EQ(pass->getEffectDefinitions().toString(), "X=1;SHADER_DERIVATIVES_SUPPORTED");
    EXPECT_EQ(pass->getPreferredShaderVersion(), (std::vector<std::string>{"glsl100es"}));
}

TEST_F(GLEffectTest, SamplerSlotsFillWithTheDefaultState)
{
    OpenGL3Device& device = makeVariant();
    auto pass = device.createEffectPass("p", {});
    api::SamplerStateDescription linear;
    linear.minFilter = api::TextureFilterLinear;
    api::ISamplerState* state = device.getSamplerState(linear);
    api::ISamplerState* fallback = device.getSamplerState(api::SamplerStateDescription{});
    pass->setSamplerState(1, state);
    EXPECT_EQ(pass->getSamplerState(0), fallback);
    EXPECT_EQ(pass->getSamplerState(1), state);
    EXPECT_EQ(pass->getSamplerState(5), fallback);
}

} // namespace
} // namespace F2::renderer::GL
