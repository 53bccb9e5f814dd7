#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "f2-platforms/renderer/GL/GLResource.h"
#include "f2-platforms/renderer/GL/GLTokens.h"
#include "f2/renderer/api/Descriptions.h"
#include "f2/renderer/api/Effects.h"

namespace F2::renderer::GL {

class BaseGLDevice;

// What a vertex layout needs of the pass whose shaders read it. The GL effect pass implements
// it; a pass that does not leaves every attribute unknown.
class IGLAttributeSource {
public:
    static constexpr unsigned NotFound = 0xFFFFFFFFu;
    virtual unsigned getAttributeLocation(const std::string& name) const = 0;

protected:
    ~IGLAttributeSource() = default;
};

struct GLVertexLayoutElement {
    unsigned location = IGLAttributeSource::NotFound;
    std::uint32_t components = 0;
    GLenum type = 0;
    std::uint32_t offset = 0;
    std::uint32_t stride = 0;
    bool normalized = false;

    friend bool operator==(const GLVertexLayoutElement&, const GLVertexLayoutElement&) = default;
};

// Vertex attributes per buffer slot, with the attribute locations resolved against a pass.
class GLVertexLayout final : public api::IVertexLayout {
public:
    using Locator = std::function<unsigned(const std::string& name)>;

    GLVertexLayout(const api::VertexLayoutElement* elements, std::size_t count, const api::IEffectPass* pass);
    GLVertexLayout(const api::VertexLayoutElement* elements, std::size_t count, const Locator& locator);

    // Binds each slot's buffer and points its attributes into it. Slots without a buffer or
    // whose buffer has no GL object are skipped.
    void applyGLState(const BaseGLDevice* device, const std::vector<const api::IBuffer*>& buffers) const;

    const std::vector<std::vector<GLVertexLayoutElement>>& getSlots() const { return m_slots; }
    const std::vector<bool>& getEnabledAttributes() const { return m_enabled; }

    // Slot by slot the same elements, in any order.
    friend bool operator==(const GLVertexLayout& a, const GLVertexLayout& b);

private:
    void build(const api::VertexLayoutElement* elements, std::size_t count, const Locator& locator);

    std::vector<std::vector<GLVertexLayoutElement>> m_slots;
    std::vector<bool> m_enabled;
};

// A stream source: a layout bound to buffers, as a GL vertex array object where the context
// has them, else re-applied attribute by attribute at every bind.
class GLVertexArrayObject final : public GLResourceBase<api::IStreamSource> {
public:
    GLVertexArrayObject(const BaseGLDevice* device, const GLVertexLayout* layout,
                        std::vector<const api::IBuffer*>&& buffers);
    ~GLVertexArrayObject() override;

    std::uint32_t getResourceType() const override { return 0; }
    bool isFullyManaged() const override { return true; }
    void labelResource(const GLDebugInterface&, const std::string&) const override {}
    bool isDirty() const override { return false; }
    void flush() override {}
    void onContextLost() override;
    void onContextRestored() override { createVAO(); }

    void createVAO();

    const GLVertexLayout* getLayout() const { return m_layout; }
    const std::vector<const api::IBuffer*>& getBuffers() const { return m_buffers; }
    unsigned getName() const { return m_name; }
    unsigned getElementBuffer() const { return m_elementBuffer; }
    void setElementBuffer(unsigned name) { m_elementBuffer = name; }

private:
    void forget();

    const GLVertexLayout* m_layout;
    std::vector<const api::IBuffer*> m_buffers;
    unsigned m_name = 0;
    unsigned m_elementBuffer = 0;
};

} // namespace F2::renderer::GL
