#include "f2-platforms/renderer/METAL/MetalObjects.h"

#include "f2-platforms/renderer/METAL/MetalContext.h"
#include "f2-platforms/renderer/METAL/MetalDevice.h"
#include "f2-platforms/renderer/METAL/MetalRenderStates.h"

namespace F2::renderer::Metal {

void MetalResource::release() const
{
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_device->destroyResource(this);
}

MetalTexture2D::MetalTexture2D(const MetalDevice* device, const api::Texture2DDescription& description)
    : MetalResourceBase(device), m_description(description)
{
    m_description.initialData = nullptr;
    if (const auto& native = device->getNative()) {
        mtl::TextureDescriptor descriptor;
        descriptor.width = description.width;
        descriptor.height = description.height;
        descriptor.mipmapLevelCount = description.mipLevels ? description.mipLevels : 1;
        m_native = native->newTexture(descriptor);
    }
    device->registerResource(this, true);
}

bool MetalTexture2D::bindAsReadTarget(unsigned slot) const
{
    device()->getImmediateContext()->bindTexture(slot, this);
    return true;
}

MetalFramebuffer::MetalFramebuffer(const MetalDevice* device, mtl::MetalLayer* layer)
    : MetalResource(device), m_layer(layer)
{
}

void MetalFramebuffer::updateDefaultFramebufferGeometry(unsigned width, unsigned height, unsigned samples)
{
    if (!m_layer)
        return;
    m_description.width = width;
    m_description.height = height;
    m_layer->setDrawableSize(width, height);
    m_multisample.reset();
    const auto& native = device()->getNative();
    if (samples >= 2 && width && height && native) {
        mtl::TextureDescriptor descriptor;
        descriptor.pixelFormat = mtl::PixelFormatBGRA8Unorm;
        descriptor.width = width;
        descriptor.height = height;
        descriptor.sampleCount = samples;
        descriptor.storageMode = mtl::StorageModePrivate;
        descriptor.usage = mtl::TextureUsageRenderTarget;
        m_multisample = native->newTexture(descriptor);
    }
}

MetalEffectPass::MetalEffectPass(MetalProgram program, std::vector<MetalSamplerState*> samplers,
                                 MetalBlendState* blend, MetalDepthStencilState* depthStencil,
                                 MetalRasterizerState* rasterizer)
    : m_program(std::move(program)), m_samplers(std::move(samplers)), m_blend(blend), m_depthStencil(depthStencil),
      m_rasterizer(rasterizer)
{
}

api::IBlendState* MetalEffectPass::getBlendState() const
{
    return m_blend;
}

api::IDepthStencilState* MetalEffectPass::getDepthStencilState() const
{
    return m_depthStencil;
}

api::IRasterizerState* MetalEffectPass::getRasterizerState() const
{
    return m_rasterizer;
}

api::ISamplerState* MetalEffectPass::getSamplerState(unsigned slot) const
{
    return slot < m_samplers.size() ? m_samplers[slot] : nullptr;
}

MetalVertexArrayObject::MetalVertexArrayObject(const MetalDevice* device, std::vector<const api::IBuffer*> buffers)
    : MetalResource(device), m_buffers(std::move(buffers))
{
    device->registerResource(this, false);
}

} // namespace F2::renderer::Metal
