// 10,000 draws of one frame through the Metal immediate context on the recording layer, beside
// the same draw calls made straight on the layer's encoder: what the context's state tracking
// costs per draw, and how many pipeline and state calls reach the encoder per frame.
#include <memory>

#include <benchmark/benchmark.h>

#include "f2-platforms/linux/metal/Metal.h"
#include "f2-platforms/renderer/METAL/MetalContext.h"
#include "f2-platforms/renderer/METAL/MetalDevice.h"
#include "f2-platforms/renderer/METAL/MetalObjects.h"
#include "f2-platforms/renderer/METAL/MetalRenderStates.h"

namespace {

using namespace F2::renderer;

constexpr int Draws = 10'000;

std::size_t CountCalls(const mtl::RenderCommandEncoder& encoder, mtl::EncoderCall::Kind kind)
{
    std::size_t count = 0;
    for (const mtl::EncoderCall& call : encoder.calls())
        count += call.kind == kind ? 1 : 0;
    return count;
}

void BM_MetalContextDraws(benchmark::State& state)
{
    auto native = std::make_shared<mtl::Device>();
    mtl::MetalLayer layer;
    layer.setDevice(native);
    Metal::MetalDevice device(&layer);
    Metal::MetalFramebuffer framebuffer(&device, &layer);
    framebuffer.updateDefaultFramebufferGeometry(256, 256, 1);
    Metal::MetalContext* context = device.getImmediateContext();
    api::BlendStateDescription alpha;
    alpha.enabled = true;
    auto* blend = dynamic_cast<Metal::MetalBlendState*>(device.getBlendState(alpha));
    std::size_t pipelineSets = 0;
    std::size_t encoderCalls = 0;
    for (auto _ : state) {
        context->bindDrawFramebuffer(&framebuffer);
        context->bindProgram({"vertex", "fragment"});
        context->setBlendState(blend);
        for (int i = 0; i < Draws; ++i)
            context->draw(api::TopologyTriangleList, 0, 6);
        pipelineSets = CountCalls(*context->currentEncoder(), mtl::EncoderCall::SetRenderPipelineState);
        encoderCalls = context->currentEncoder()->calls().size();
        context->presentDrawable();
        context->waitForIdle();
        context->statistics() = api::FrameStatistics{};
    }
    state.counters["pipelineSetsPerFrame"] = static_cast<double>(pipelineSets);
    state.counters["encoderCallsPerFrame"] = static_cast<double>(encoderCalls);
    state.counters["pipelinesMade"] = static_cast<double>(native->pipelineStatesMade());
}
BENCHMARK(BM_MetalContextDraws)->Unit(benchmark::kMillisecond);

void BM_MetalEncoderDraws(benchmark::State& state)
{
    auto native = std::make_shared<mtl::Device>();
    std::shared_ptr<mtl::CommandQueue> queue = native->newCommandQueue();
    mtl::RenderPipelineDescriptor descriptor;
    descriptor.vertexFunction = "vertex";
    descriptor.fragmentFunction = "fragment";
    std::shared_ptr<mtl::RenderPipelineState> pipeline = native->newRenderPipelineState(descriptor);
    for (auto _ : state) {
        std::shared_ptr<mtl::CommandBuffer> commands = queue->commandBuffer();
        std::shared_ptr<mtl::RenderCommandEncoder> encoder = commands->renderCommandEncoder(mtl::RenderPassDescriptor{});
        encoder->setRenderPipelineState(pipeline);
        for (int i = 0; i < Draws; ++i)
            encoder->drawPrimitives(mtl::PrimitiveTypeTriangle, 0, 6);
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
    }
}
BENCHMARK(BM_MetalEncoderDraws)->Unit(benchmark::kMillisecond);

} // namespace
