#include "f2-platforms/renderer/METAL/MetalRenderStates.h"

#include <array>

#include "f2-platforms/renderer/METAL/MetalDevice.h"

namespace F2::renderer::Metal {

MetalBlendState::MetalBlendState(const api::BlendStateDescription& description, const MetalDevice* device)
    : m_description(description), m_device(device)
{
    m_device->changeMetrics([](api::DeviceMetrics& metrics) { ++metrics.blendStates; });
}

MetalBlendState::~MetalBlendState()
{
    m_device->changeMetrics([](api::DeviceMetrics& metrics) { --metrics.blendStates; });
}

MetalDepthStencilState::MetalDepthStencilState(const api::DepthStencilStateDescription& description,
                                               const MetalDevice* device)
    : m_description(description), m_device(device)
{
    m_device->changeMetrics([](api::DeviceMetrics& metrics) { ++metrics.depthStencilStates; });
}

MetalDepthStencilState::~MetalDepthStencilState()
{
    m_device->changeMetrics([](api::DeviceMetrics& metrics) { --metrics.depthStencilStates; });
}

MetalRasterizerState::MetalRasterizerState(const api::RasterizerStateDescription& description,
                                           const MetalDevice* device)
    : m_description(description), m_device(device)
{
    m_device->changeMetrics([](api::DeviceMetrics& metrics) { ++metrics.rasterizerStates; });
}

MetalRasterizerState::~MetalRasterizerState()
{
    m_device->changeMetrics([](api::DeviceMetrics& metrics) { --metrics.rasterizerStates; });
}

MetalSamplerState::MetalSamplerState(const api::SamplerStateDescription& description, const MetalDevice* device)
    : m_description(description), m_device(device)
{
    m_device->changeMetrics([](api::DeviceMetrics& metrics) { ++metrics.samplerStates; });
}

MetalSamplerState::~MetalSamplerState()
{
    m_device->changeMetrics([](api::DeviceMetrics& metrics) { --metrics.samplerStates; });
}

mtl::BlendFactor MetalBlendState::toBlendFactor(api::BlendFunc func)
{
    static constexpr std::array<mtl::BlendFactor, 10> Factors{
        mtl::BlendFactorZero,
        mtl::BlendFactorOne,
        mtl::BlendFactorSourceColor,
        mtl::BlendFactorOneMinusSourceColor,
        mtl::BlendFactorDestinationColor,
        mtl::BlendFactorOneMinusDestinationColor,
        mtl::BlendFactorSourceAlpha,
        mtl::BlendFactorOneMinusSourceAlpha,
        mtl::BlendFactorDestinationAlpha,
        mtl::BlendFactorOneMinusDestinationAlpha,
    };
    return func < Factors.size() ? Factors[func] : mtl::BlendFactorOne;
}

std::uint32_t MetalBlendState::toWriteMask(std::uint32_t colorMask)
{
    // The renderer counts red from bit 0, Metal from bit 3.
    std::uint32_t mask = 0;
    for (unsigned bit = 0; bit < 4; ++bit) {
        if (colorMask & (1u << bit))
            mask |= 1u << (3 - bit);
    }
    return mask;
}

void MetalBlendState::applyState(mtl::RenderPipelineDescriptor* descriptor) const
{
    mtl::RenderPipelineColorAttachmentDescriptor& attachment = descriptor->colorAttachment(0);
    attachment.blendingEnabled = m_description.enabled;
    attachment.rgbBlendOperation = static_cast<mtl::BlendOperation>(m_description.colorOp);
    attachment.alphaBlendOperation = static_cast<mtl::BlendOperation>(m_description.alphaOp);
    attachment.sourceRGBBlendFactor = toBlendFactor(m_description.colorSource);
    attachment.sourceAlphaBlendFactor = toBlendFactor(m_description.alphaSource);
    attachment.destinationRGBBlendFactor = toBlendFactor(m_description.colorDest);
    attachment.destinationAlphaBlendFactor = toBlendFactor(m_description.alphaDest);
    attachment.writeMask = toWriteMask(m_description.colorMask);
}

void MetalDepthStencilState::setReferenceValue(unsigned value, api::Face face)
{
    if (face == api::FaceFront)
        m_frontReference = value;
    else
        m_backReference = value;
}

void MetalDepthStencilState::applyState(mtl::RenderCommandEncoder& encoder) const
{
    encoder.setStencilReferenceValues(m_frontReference, m_backReference);
}

} // namespace F2::renderer::Metal
