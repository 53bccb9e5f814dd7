// Recording and submitting a frame of 10,000 draws that alternate blend states and constant
// buffers, on a Mesa context through EGL. GL calls go through the recording table, which
// counts them per frame: the lazy recording and the context mirror should keep them near one
// draw call plus the calls for each real change.
#include <benchmark/benchmark.h>

#include <memory>

#include "f2-platforms/renderer/GL/GLBuffer.h"
#include "f2-platforms/renderer/GL/GLCommandBufferBuilder.h"
#include "f2-platforms/renderer/GL/GLDevices.h"
#include "f2-platforms/renderer/GL/GLEffectPass.h"
#include "f2-platforms/renderer/GL/testing/EGLTestContext.h"
#include "f2-platforms/renderer/GL/testing/RecordingGLFunctions.h"

namespace {

using namespace F2::renderer;
using namespace F2::renderer::GL;

constexpr unsigned Draws = 10000;

const char* const VertexSource = "#version 140\nin vec2 a_position;\n"
                                 "void main() { gl_Position = vec4(a_position, 0.0, 1.0); }\n";
const char* const FragmentSource = "#version 140\nuniform vec4 u_color;\nout vec4 fragColor;\n"
                                   "void main() { fragColor = u_color; }\n";

struct Scene {
    std::unique_ptr<testing::EGLTestContext> egl;
    GLFunctions real;
    std::unique_ptr<testing::RecordingGLFunctions> recorder;
    std::unique_ptr<OpenGL3Device> device;
    std::unique_ptr<GLEffectPass> pass;
    api::IFramebuffer* framebuffer = nullptr;
    api::IStreamSource* source = nullptr;
    api::IBuffer* constants[2] = {};
    api::IBlendState* blend[2] = {};
    api::ICommandBufferBuilder* builder = nullptr;
    api::IDeviceQueue* queue = nullptr;

    bool make(std::string* reason)
    {
        egl = testing::EGLTestContext::Create(testing::EGLTestContext::Profile::Core, reason);
        if (!egl || !egl->loadFunctions(APIOpenGL3, &real))
            return false;
        recorder = std::make_unique<testing::RecordingGLFunctions>(real);
        device = std::make_unique<OpenGL3Device>(recorder->makeTable());
        pass = std::make_unique<GLEffectPass>(device.get(), "bench", api::EffectDefinitions());
        pass->setInputLayout({{"a_position", 0, 0}});
        shared::ConstantBufferLayout layout;
        layout.name = "Constants";
        layout.elements = {{"u_color", shared::ConstantVec4, 1}};
        pass->setConstantBufferLayout(0, layout);
        if (!pass->addShaderFromSource("v", shared::ShaderTypeVertex, {}, VertexSource) ||
            !pass->addShaderFromSource("f", shared::ShaderTypeFragment, {}, FragmentSource) || !pass->finalizePass()) {
            *reason = "the bench shaders did not build";
            return false;
        }

        api::Texture2DDescription color;
        color.width = color.height = 64;
        color.format = api::TextureFormatRGBA8;
        api::ITexture2D* target = device->createTexture2D(color);
        framebuffer = device->createFramebuffer(api::FramebufferDescription{64, 64, {target}});
        const float corners[] = {-1, -1, -1, 1, 1, -1, 1, 1};
        api::BufferDescription vertices;
        vertices.size = sizeof(corners);
        vertices.initialData = corners;
        api::IBuffer* vertexBuffer = device->createBuffer(vertices);
        api::VertexLayoutElement position{"a_position", api::DataTypeFloat, 2, 0, 8, 0, false};
        source = device->createStreamSource(device->createVertexLayout(&position, 1, pass.get()), &vertexBuffer, 1);
        for (int i = 0; i < 2; ++i) {
            const float rgba[4] = {float(i), 0.5f, 0.25f, 1.0f};
            api::BufferDescription description;
            description.size = sizeof(rgba);
            description.usage = api::BufferUsageDynamic;
            description.cpuAccessFlags = api::CpuAccessRead | api::CpuAccessWrite;
            description.bufferType = api::BufferTypeConstant;
            description.initialData = rgba;
            constants[i] = device->createBuffer(description);
            api::BlendStateDescription blendDescription;
            blendDescription.enabled = i == 1;
            blend[i] = device->getBlendState(blendDescription);
        }
        builder = device->createCommandBufferBuilder();
        queue = device->createRenderQueue();
        return framebuffer && source && constants[0] && constants[1];
    }

    api::ICommandBuffer* record()
    {
        builder->startNewBuffer(false);
        builder->bindFramebuffer(framebuffer).setViewport(framebuffer).clearColorBuffer(F2::Color{0, 0, 0, 255});
        builder->setEffectPass(pass.get()).setStreamSource(source).setTopology(api::TopologyTriangleStrip);
        for (unsigned i = 0; i < Draws; ++i) {
            // A state change every draw, a constant-buffer change every other draw.
            builder->setBlendState(blend[i & 1]).bindConstantBuffer(0, constants[(i >> 1) & 1]).draw(0, 4);
        }
        return builder->buildBuffer(true);
    }

    ~Scene()
    {
        if (device) {
            device->destroyCommandBufferBuilder(builder);
            pass.reset();
            device.reset();
        }
        recorder.reset();
        real = GLFunctions();
        egl.reset();
    }
};

void BM_RecordFrame(benchmark::State& state)
{
    Scene scene;
    std::string reason;
    if (!scene.make(&reason)) {
        state.SkipWithError(("no EGL context: " + reason).c_str());
        return;
    }
    for (auto _ : state) {
        api::ICommandBuffer* buffer = scene.record();
        benchmark::DoNotOptimize(buffer);
        buffer->reset();
    }
    state.SetItemsProcessed(state.iterations() * Draws);
}
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kMillisecond);

void BM_RecordAndSubmitFrame(benchmark::State& state)
{
    Scene scene;
    std::string reason;
    if (!scene.make(&reason)) {
        state.SkipWithError(("no EGL context: " + reason).c_str());
        return;
    }
    std::size_t calls = 0;
    for (auto _ : state) {
        scene.recorder->clear();
        scene.queue->submit({scene.record()});
        calls = scene.recorder->calls().size();
    }
    scene.device->gl().glFinish();
    state.counters["gl_calls_per_frame"] = static_cast<double>(calls);
    state.counters["draw_calls_per_frame"] = static_cast<double>(scene.recorder->count("glDrawArrays"));
    state.counters["uniform_uploads_per_frame"] = static_cast<double>(scene.recorder->count("glUniform4fv"));
    state.SetItemsProcessed(state.iterations() * Draws);
}
BENCHMARK(BM_RecordAndSubmitFrame)->Unit(benchmark::kMillisecond);

} // namespace
