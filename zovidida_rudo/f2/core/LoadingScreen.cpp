#include "f2/core/LoadingScreen.h"

#include <cstring>
#include <string>

#include "f2/core/IApplication.h"
#include "f2/core/MVRenderer.h"
#include "f2/renderer/api/CommandBuffers.h"
#include "f2/renderer/api/Effects.h"
#include "f2/renderer/api/IDevice.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace api = renderer::api;

namespace {

struct Vertex {
    float x;
    float y;
    std::uint8_t color[4];
    std::int16_t u;
    std::int16_t v;
};
static_assert(sizeof(Vertex) == 16);

const char* const EffectFile = "canvas_effects.lua";

} // namespace

LoadingScreen::LoadingScreen(api::IDevice* device) : m_device(device)
{
    builder = device->createCommandBufferBuilder();
    if (!builder)
        GetLogger()->error("m_LoadingScreen->CommandBufferBuilder is null!");

    api::BufferDescription description;
    description.size = 64;
    description.usage = static_cast<api::BufferUsage>(2);
    description.cpuAccessFlags = 2;
    description.bufferType = api::BufferTypeVertex;
    vertexBuffer = device->createBuffer(description);
    if (!vertexBuffer)
        GetLogger()->error("m_LoadingScreen->VertexBuffer is null!");

    m_effect = device->createEffect(EffectFile, api::EffectDefinitions());
    const api::IEffectTechnique* technique = m_effect ? m_effect->getDefaultTechnique() : nullptr;
    const api::IEffectPass* pass = technique ? technique->getDefaultPass() : nullptr;
    const api::VertexLayoutElement elements[] = {
        {"a_position", api::DataTypeFloat, 2, 0, 16, 0, false, false},
        {"a_color", api::DataTypeUnsignedByte, 4, 8, 16, 0, true, false},
        {"a_texCoord", api::DataTypeShort, 2, 12, 16, 0, true, false},
    };
    api::IVertexLayout* layout = pass ? device->createVertexLayout(elements, 3, pass) : nullptr;
    if (layout && vertexBuffer) {
        const api::IBuffer* buffers[] = {vertexBuffer};
        streamSource = device->createStreamSource(layout, buffers, 1);
    }
    if (!streamSource)
        GetLogger()->error("m_LoadingScreen->StreamSource is null!");
}

LoadingScreen::~LoadingScreen()
{
    m_device->destroyStreamSource(streamSource);
    m_device->destroyEffect(m_effect);
    m_device->destroyBuffer(vertexBuffer);
    m_device->destroyCommandBufferBuilder(builder);
}

void LoadingScreen::updateForSize(IApplication* app, unsigned width, unsigned height, unsigned bufferIndex,
                                  const api::IFramebuffer* framebuffer)
{
    std::string image;
    float scale = 1.0f;
    Color background(255, 255, 255, 255);
    if (app)
        app->getLoadingThemeData(image, scale, background);
    if (!builder || width == 0 || height == 0)
        return;

    builder->startNewBuffer(false);
    builder->bindFramebuffer(framebuffer);
    builder->setViewport(0, 0, width, height);
    builder->setScissorsRect(0, 0, width, height);
    builder->clearColorBuffer(Color(background.r, background.g, background.b, 255));

    auto& renderer = GetRenderer();
    const TextureEntry* texture = nullptr;
    if (!image.empty() && scale > 0.0f && renderer.getTextureManager())
        texture = renderer.getTextureManager()->getTexture(image, "");
    api::IEffectTechnique* technique = m_effect ? m_effect->getDefaultTechnique() : nullptr;
    const api::IEffectPass* pass = technique ? technique->getEffectPass("multiplicative") : nullptr;
    if (texture && vertexBuffer && streamSource && pass) {
        const float hx = scale * static_cast<float>(texture->width) / static_cast<float>(width);
        const float hy = scale * static_cast<float>(texture->height) / static_cast<float>(height);
        const auto ua = static_cast<std::int16_t>(texture->coords[0]);
        const auto va = static_cast<std::int16_t>(texture->coords[1]);
        const auto ub = static_cast<std::int16_t>(texture->coords[2]);
        const auto vb = static_cast<std::int16_t>(texture->coords[3]);
        const Vertex vertices[4] = {
            {-hx, +hy, {255, 255, 255, 255}, ua, va},
            {-hx, -hy, {255, 255, 255, 255}, ua, vb},
            {+hx, +hy, {255, 255, 255, 255}, ub, va},
            {+hx, -hy, {255, 255, 255, 255}, ub, vb},
        };
        vertexBuffer->updateSubresource(0, sizeof(vertices), vertices);
        builder->bindConstantBuffer(0, renderer.matrixBuffer);
        builder->bindConstantBuffer(1, renderer.indicesBuffer);
        builder->bindConstantBuffer(2, renderer.screenSizeBuffer);
        builder->setEffectPass(pass);
        builder->bindImage(0, texture->image, api::ImageSubresourceRange{});
        builder->setTopology(api::TopologyTriangleStrip);
        builder->setStreamSource(streamSource);
        builder->draw(0, 4);
    }
    if (bufferIndex >= commandBuffers.size())
        commandBuffers.resize(bufferIndex + 1, nullptr);
    commandBuffers[bufferIndex] = builder->buildBuffer(true);
}

} // namespace F2
