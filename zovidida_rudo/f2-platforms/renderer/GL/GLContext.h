#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "f2-platforms/renderer/GL/GLTokens.h"
#include "f2/core/Color.h"
#include "f2/renderer/api/Enums.h"
#include "mv/utils/MVGeometry.h"

namespace F2::renderer::GL {

class BaseGLDevice;
class GLBlendState;
class GLBuffer;
class GLDepthStencilState;
class GLFramebuffer;
class GLRasterizerState;
class GLSamplerState;
class GLTexture2D;
class GLVertexArrayObject;
struct GLFunctions;
struct GLTextureFormat;

// What the context did during the frame; the render queue reads and zeroes it at each present.
struct GLFrameStatistics {
    std::uint32_t drawCalls = 0;
    std::uint32_t programBinds = 0;
    std::uint32_t blendStateChanges = 0;
    std::uint32_t depthStencilStateChanges = 0;
    std::uint32_t rasterizerStateChanges = 0;
    std::uint32_t samplerStateChanges = 0;
    std::uint32_t streamSourceChanges = 0;
    std::uint32_t bufferBinds = 0;
    std::uint32_t textureBinds = 0;
    std::uint32_t framebufferBinds = 0;
    std::uint64_t vertices = 0;
    std::uint64_t primitives = 0;
};

// The one way the GL back end changes GL state. It mirrors what it has set and calls GL only
// for values that differ, so redundant changes cost no driver call. Resources report their
// deletion so that a deleted (and maybe reused) name is never taken for still bound.
//
// Threads: the render thread, with the context current; no locking.
class GLContext {
public:
    static constexpr unsigned MaxUnits = 32;

    explicit GLContext(BaseGLDevice* device);
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    void setBlendState(GLBlendState* state);
    void setDepthStencilState(GLDepthStencilState* state);
    void setRasterizerState(GLRasterizerState* state);
    void setSamplerState(unsigned unit, GLSamplerState* state);

    // The active unit is 0 again when these return.
    void bindTexture(unsigned unit, GLTexture2D* texture);
    void pushBoundTexture();
    void popBoundTexture();
    void textureDeleted(GLTexture2D* texture);

    void bindVertexBuffer(unsigned name);
    void bindElementsBuffer(unsigned name);
    void bindUniformBuffer(unsigned name);
    void bindBuffer(const GLBuffer* buffer);
    void bindUniformBuffer(unsigned index, unsigned name);
    void bufferWasDeleted(unsigned name);

    void bindProgram(unsigned program);
    void programWasDeleted(unsigned program);
    void setStreamSource(GLVertexArrayObject* streamSource);
    void streamSourceDeleted(GLVertexArrayObject* streamSource);
    void bindDrawFramebuffer(GLFramebuffer* framebuffer);
    GLFramebuffer* getBindedFrameBuffer() const { return m_framebuffer; }
    void resolveMultisampleFramebuffer(const GLFramebuffer* source, const GLFramebuffer* target, bool colorOnly);

    void clearRenderTargets(F2::Color color, float depth, int stencil, bool clearColor, bool clearDepthStencil);
    void setViewport(const F2::rect_t<unsigned>& rect);
    void setScissorsRect(const F2::rect_t<unsigned>& rect);
    void draw(api::Topology topology, unsigned first, unsigned count);
    void drawIndexed(api::Topology topology, api::DataType type, unsigned startIndex, unsigned indexCount);
    void updateDrawStats(unsigned count, api::Topology topology);

    void setPixelUnpackAlignment(int alignment);
    // Alignment from the byte size of one row of width pixels; row length in pixels.
    void setPixelUnpackAlignment(unsigned width, const GLTextureFormat& format, unsigned rowLength);

    GLFrameStatistics& statistics() { return m_statistics; }
    GLBlendState* getBlendState() const { return m_blendState; }
    GLDepthStencilState* getDepthStencilState() const { return m_depthStencilState; }
    GLRasterizerState* getRasterizerState() const { return m_rasterizerState; }
    GLSamplerState* getSamplerState(unsigned unit) const { return unit < MaxUnits ? m_samplers[unit] : nullptr; }
    GLTexture2D* getBoundTexture(unsigned unit) const { return unit < MaxUnits ? m_textures[unit] : nullptr; }
    unsigned getBoundVertexBuffer() const { return m_arrayBuffer; }
    unsigned getBoundElementsBuffer() const { return m_elementBuffer; }
    unsigned getBoundUniformBuffer() const { return m_uniformBuffer; }
    unsigned getCurrentProgram() const { return m_program; }
    GLVertexArrayObject* getStreamSource() const { return m_streamSource; }

private:
    const GLFunctions& gl() const;
    void bindOnCurrentUnit(GLTexture2D* texture, GLSamplerState* unitSampler);

    BaseGLDevice* m_device;
    GLBlendState* m_blendState = nullptr;
    GLDepthStencilState* m_depthStencilState = nullptr;
    GLRasterizerState* m_rasterizerState = nullptr;
    std::array<GLSamplerState*, MaxUnits> m_samplers{};
    std::array<GLTexture2D*, MaxUnits> m_textures{};
    std::deque<GLTexture2D*> m_textureStack;
    unsigned m_arrayBuffer = 0;
    unsigned m_elementBuffer = 0;
    unsigned m_uniformBuffer = 0;
    GLFramebuffer* m_framebuffer = nullptr;
    unsigned m_program = 0;
    std::vector<unsigned> m_uniformBindings;
    GLVertexArrayObject* m_streamSource = nullptr;
    std::vector<bool> m_enabledAttributes;
    std::uint32_t m_clearColor = 0;
    float m_clearDepth = 1.0f;
    int m_clearStencil = 0;
    F2::rect_t<unsigned> m_scissor{0, 0, 0, 0};
    GLFrameStatistics m_statistics;
    // Unreachable start values so the first setViewport always reaches GL.
    F2::rect_t<unsigned> m_viewport{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};
    int m_unpackAlignment = 4;
    unsigned m_unpackRowLength = 0;
};

} // namespace F2::renderer::GL
