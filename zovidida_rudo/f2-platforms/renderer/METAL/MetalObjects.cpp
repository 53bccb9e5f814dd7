#include "f2-platforms/renderer/METAL/MetalObjects.h"

#include <algorithm>

#include "f2-platforms/renderer/METAL/MetalContext.h"
#include "f2-platforms/renderer/METAL/MetalDevice.h"
#include "f2-platforms/renderer/METAL/MetalRenderStates.h"
#include "f2-platforms/renderer/METAL/MetalTextureFormat.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::Metal {

void MetalResource::release() const
{
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_device->destroyResource(this);
}

namespace {

// Bytes per pixel of the formats stored pixel by pixel; 0 for block-compressed ones.
std::uint64_t PixelBytes(api::TextureFormat format)
{
    const MetalTextureFormat& entry = MetalTextureFormat::GetFormat(format);
    return entry.compressed || !entry.dataSize ? 0 : entry.dataSize(1, 1);
}

} // namespace

bool MetalTexture2D::update(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                            std::uint32_t height, const void* data, std::uint32_t rowPitch)
{
    const std::uint64_t bytes = PixelBytes(m_description.format);
    const std::uint32_t levels = m_description.mipLevels;
    if (!m_native || !data || bytes == 0 || level >= levels || level >= 32)
        return false;
    // Sizes in 64 bits: x + width cannot wrap.
    const std::uint64_t levelWidth = std::max<std::uint64_t>(1, std::uint64_t{m_description.width} >> level);
    const std::uint64_t levelHeight = std::max<std::uint64_t>(1, std::uint64_t{m_description.height} >> level);
    if (width == 0 || height == 0 || std::uint64_t{x} + width > levelWidth ||
        std::uint64_t{y} + height > levelHeight)
        return false;
    const std::uint64_t pitch = rowPitch ? rowPitch : std::uint64_t{width} * bytes;
    if (pitch < std::uint64_t{width} * bytes)
        return false;
    m_native->replaceRegion(x, y, width, height, level, data, pitch, bytes);
    return true;
}

MetalTexture2D::~MetalTexture2D()
{
    if (m_native) {
        const std::uint64_t bytes = m_byteSize;
        device()->changeMetrics([bytes](api::DeviceMetrics& metrics) {
            --metrics.textures;
            metrics.totalMemory -= std::min(metrics.totalMemory, bytes);
            metrics.managedMemory -= std::min(metrics.managedMemory, bytes);
        });
    }
    if (MetalContext* context = device()->getImmediateContext())
        context->textureDeleted(this);
}

MetalTexture2D::MetalTexture2D(const MetalDevice* device, const api::Texture2DDescription& description)
    : MetalResourceBase(device), m_description(description)
{
    m_description.initialData = nullptr;
    m_description.mipLevels = ClampedMipLevels(description.width, description.height, description.mipLevels);
    const MetalTextureFormat& format = MetalTextureFormat::GetFormat(description.format);
    if (const auto& native = device->getNative()) {
        mtl::TextureDescriptor descriptor;
        descriptor.pixelFormat = static_cast<mtl::PixelFormat>(format.pixelFormat);
        descriptor.width = description.width;
        descriptor.height = description.height;
        descriptor.mipmapLevelCount = m_description.mipLevels;
        m_native = native->newTexture(descriptor);
    }
    if (m_native && format.dataSize) {
        // Level 0 with one sample, as the texture keeps a copy the CPU can reach.
        m_byteSize = format.dataSize(description.width, description.height);
        const std::uint64_t bytes = m_byteSize;
        device->changeMetrics([bytes](api::DeviceMetrics& metrics) {
            ++metrics.textures;
            metrics.totalMemory += bytes;
            metrics.managedMemory += bytes;
        });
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

MetalEffectPass::MetalEffectPass(MetalDevice* device, const std::string& name,
                                 const api::EffectDefinitions& effectDefinitions)
    : shared::EffectPass(name, effectDefinitions), m_device(device)
{
    setDefaultStates();
}

MetalEffectPass::~MetalEffectPass()
{
    if ((!m_program.vertexFunction.empty() || !m_program.fragmentFunction.empty()) && m_device->getImmediateContext())
        m_device->getImmediateContext()->programWasDeleted(m_program);
}

void MetalEffectPass::setDefaultStates()
{
    m_blendState = m_device->getBlendState(api::BlendStateDescription{});
    m_rasterizerState = m_device->getRasterizerState(api::RasterizerStateDescription{});
    m_depthStencilState = m_device->getDepthStencilState(api::DepthStencilStateDescription{});
}

api::IBlendState* MetalEffectPass::getBlendState() const
{
    return m_blendState;
}

api::IDepthStencilState* MetalEffectPass::getDepthStencilState() const
{
    return m_depthStencilState;
}

api::IRasterizerState* MetalEffectPass::getRasterizerState() const
{
    return m_rasterizerState;
}

api::ISamplerState* MetalEffectPass::getSamplerState(unsigned slot) const
{
    if (slot < m_samplerStates.size())
        return m_samplerStates[slot];
    return m_device->getSamplerState(api::SamplerStateDescription{});
}

void MetalEffectPass::setInputLayout(const std::vector<shared::InputLayoutElement>& layout)
{
    m_inputLayout = layout;
}

void MetalEffectPass::setConstantBufferLayout(unsigned slot, const shared::ConstantBufferLayout& layout)
{
    if (m_constantBufferLayouts.size() <= slot) {
        shared::ConstantBufferLayout empty;
        empty.name.clear();
        m_constantBufferLayouts.resize(slot + 1u, empty);
    }
    m_constantBufferLayouts[slot] = layout;
}

void MetalEffectPass::setSamplerState(unsigned slot, api::ISamplerState* state)
{
    if (m_samplerStates.size() <= slot)
        m_samplerStates.resize(slot + 1u, m_device->getSamplerState(api::SamplerStateDescription{}));
    m_samplerStates[slot] = state;
}

void MetalEffectPass::setBlendState(api::IBlendState* state)
{
    m_blendState = state;
}

void MetalEffectPass::setRasterizerState(api::IRasterizerState* state)
{
    m_rasterizerState = state;
}

void MetalEffectPass::setDepthStencilState(api::IDepthStencilState* state)
{
    m_depthStencilState = state;
}

void MetalEffectPass::setPassDefinitions(const api::EffectDefinitions& definitions)
{
    m_passDefinitions = definitions;
}

bool MetalEffectPass::addShaderFromSource(const std::string&, shared::ShaderType, const api::EffectDefinitions&,
                                          const std::string&)
{
    return false;
}

bool MetalEffectPass::addShaderFromFile(const std::string& name, shared::ShaderType type,
                                        const api::EffectDefinitions& definitions, const std::string& path)
{
    const api::EffectDefinitions merged =
        api::EffectDefinitions::merge(api::EffectDefinitions(getEffectDefinitions()), m_passDefinitions, definitions);
    std::string function = m_device->getShaderFunction(path, merged);
    if (function.empty()) {
        std::optional<std::string> source = m_device->loadResourceText(path);
        if (!source) {
            F2::GetLogger()->error("Failed to load {} ' from ' {} '", name, path);
            return false;
        }
        function = m_device->loadShaderFunction(path, *source, merged);
        if (function.empty()) {
            F2::GetLogger()->error("Failed to compile shader '{}' {}", path, merged.toString());
            return false;
        }
    }
    if (type == shared::ShaderTypeVertex)
        m_program.vertexFunction = function;
    else if (type == shared::ShaderTypeFragment)
        m_program.fragmentFunction = function;
    return true;
}

bool MetalEffectPass::finalizePass()
{
    if (m_program.vertexFunction.empty() || m_program.fragmentFunction.empty()) {
        F2::GetLogger()->error("Not enough shaders provided. Linking will fail");
        return false;
    }
    return true;
}

void MetalEffectPass::resetPass()
{
    m_passDefinitions = api::EffectDefinitions();
    m_inputLayout.clear();
    m_constantBufferLayouts.clear();
    m_samplerStates.clear();
    setDefaultStates();
}

MetalEffect::MetalEffect(const MetalDevice* device, std::string name, const api::EffectDefinitions& definitions)
    : MetalResource(device), m_name(std::move(name)), m_definitions(definitions)
{
    device->registerResource(this, false);
    loadEffect();
}

MetalEffect::~MetalEffect()
{
    this->device()->effectDestroyed(this);
    m_proxy.reset();
}

void MetalEffect::loadEffect()
{
    shared::IEffectLoader* loader = this->device()->getEffectLoader();
    m_proxy = loader ? loader->createEffect(m_name, m_definitions) : nullptr;
}

MetalVertexLayout::MetalVertexLayout(const api::VertexLayoutElement* elements, std::size_t count)
    : m_elements(elements, elements + (elements ? count : 0))
{
}

bool MetalVertexLayout::equals(const api::VertexLayoutElement* elements, std::size_t count) const
{
    if (count != m_elements.size() || (count && !elements))
        return false;
    // Each stored element is matched by one given element not matched before.
    std::vector<bool> used(count, false);
    for (const api::VertexLayoutElement& element : m_elements) {
        bool matched = false;
        for (std::size_t index = 0; index < count && !matched; ++index) {
            if (!used[index] && elements[index] == element)
                used[index] = matched = true;
        }
        if (!matched)
            return false;
    }
    return true;
}

MetalVertexArrayObject::MetalVertexArrayObject(const MetalDevice* device, const MetalVertexLayout* layout,
                                               std::vector<const api::IBuffer*> buffers)
    : MetalResource(device), m_layout(layout), m_buffers(std::move(buffers))
{
    device->registerResource(this, false);
}

MetalVertexArrayObject::~MetalVertexArrayObject()
{
    if (MetalContext* context = device()->getImmediateContext())
        context->streamSourceDeleted(this);
    device()->streamSourceDestroyed(this);
}

bool MetalVertexArrayObject::equals(const MetalVertexLayout* layout, const api::IBuffer* const* buffers,
                                    std::size_t count) const
{
    if (!layout || !m_layout || !(*layout == *m_layout) || count != m_buffers.size())
        return false;
    for (std::size_t index = 0; index < count; ++index) {
        if (!buffers || buffers[index] != m_buffers[index])
            return false;
    }
    return true;
}

} // namespace F2::renderer::Metal
