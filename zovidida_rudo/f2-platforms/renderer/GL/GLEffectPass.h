#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "f2-platforms/renderer/GL/GLTokens.h"
#include "f2-platforms/renderer/GL/GLVertexLayout.h"
#include "f2/renderer/shared/EffectPass.h"

namespace F2::renderer::GL {

class BaseGLDevice;
class GLBuffer;
class GLBlendState;
class GLDepthStencilState;
class GLRasterizerState;
class GLSamplerState;
struct GLFunctions;

// The shading-language versions a device's effects are written for, most preferred first.
std::vector<std::string> buildPreferredShaderVersion(const BaseGLDevice* device);

// The pieces handed to glShaderSource: the source's version line, a define per definition,
// a line directive that keeps the compiler's line numbers those of the given source, then the
// rest of the source. Text before the version line is dropped.
std::vector<std::string> AssembleShaderSource(const std::string& source, const api::EffectDefinitions& definitions);

// One GL program with its fixed-function states and how its constant buffers reach the
// program's uniforms: as uniform blocks where the program declares them, else element by
// element, uploaded only when the buffer changed since the last upload.
//
// Threads: the render thread with the device's context current.
class GLEffectPass final : public shared::EffectPass, public IGLAttributeSource {
public:
    static constexpr unsigned InvalidIndex = 0xFFFFFFFFu;

    using Setter = void (*)(const GLFunctions& gl, GLint location, GLsizei count, const std::uint8_t* bytes,
                            std::uint32_t offset);

    struct GLLayoutElement {
        GLint location = -1;
        std::uint32_t count = 0;
        std::uint32_t offset = 0;
        Setter setter = nullptr;
        std::uint64_t bytes = 0; // what the setter reads from offset on
    };

    struct GLBufferLayout {
        unsigned blockIndex = InvalidIndex;
        std::vector<GLLayoutElement> elements;
        std::uint32_t lastUploadedVersion = 0xFFFFFFFFu;
        std::uint64_t lastUploadedBuffer = 0; // serial of the buffer uploaded last; 0 none
    };

    GLEffectPass(BaseGLDevice* device, const std::string& name, const api::EffectDefinitions& definitions);
    ~GLEffectPass() override;
    GLEffectPass(const GLEffectPass&) = delete;
    GLEffectPass& operator=(const GLEffectPass&) = delete;

    api::IBlendState* getBlendState() const override;
    api::IDepthStencilState* getDepthStencilState() const override;
    api::IRasterizerState* getRasterizerState() const override;
    api::ISamplerState* getSamplerState(unsigned slot) const override;
    void setInputLayout(const std::vector<shared::InputLayoutElement>& layout) override;
    void setConstantBufferLayout(unsigned slot, const shared::ConstantBufferLayout& layout) override;
    void setSamplerState(unsigned slot, api::ISamplerState* state) override;
    void setBlendState(api::IBlendState* state) override;
    void setRasterizerState(api::IRasterizerState* state) override;
    void setDepthStencilState(api::IDepthStencilState* state) override;
    void setPassDefinitions(const api::EffectDefinitions& definitions) override;
    const std::vector<std::string>& getPreferredShaderVersion() const override { return m_preferredVersions; }
    bool addShaderFromSource(const std::string& name, shared::ShaderType type,
                             const api::EffectDefinitions& definitions, const std::string& source) override;
    bool addShaderFromFile(const std::string& name, shared::ShaderType type,
                           const api::EffectDefinitions& definitions, const std::string& path) override;
    bool finalizePass() override;
    void resetPass() override;

    // IGLAttributeSource
    unsigned getAttributeLocation(const std::string& name) const override;

    void updateAttributesLayout() {}
    void setConstantBuffer(unsigned slot, GLBuffer* buffer);
    void buildUniformsLayout();

    unsigned getProgram() const { return m_program; }
    // The program died with the context: forget it without GL calls.
    void forgetProgram() { m_program = 0; }
    std::size_t getSamplerStatesCount() const { return m_samplerStates.size(); }
    const std::vector<GLBufferLayout>& getGLBufferLayouts() const { return m_glBufferLayouts; }
    const std::deque<unsigned>& getShaders() const { return m_shaders; }
    const api::EffectDefinitions& getPassDefinitions() const { return m_passDefinitions; }

private:
    void deleteProgram();

    BaseGLDevice* m_device;
    api::EffectDefinitions m_passDefinitions;
    std::vector<shared::InputLayoutElement> m_inputLayout;
    std::vector<shared::ConstantBufferLayout> m_constantBufferLayouts;
    std::vector<api::ISamplerState*> m_samplerStates;
    api::IBlendState* m_blendState;
    api::IRasterizerState* m_rasterizerState;
    api::IDepthStencilState* m_depthStencilState;
    std::deque<unsigned> m_shaders;
    unsigned m_program = 0;
    std::vector<GLBufferLayout> m_glBufferLayouts;
    std::vector<std::string> m_preferredVersions;
};

} // namespace F2::renderer::GL
