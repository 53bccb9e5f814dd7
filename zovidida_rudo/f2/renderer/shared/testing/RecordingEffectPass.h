#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "f2/renderer/api/IEffectPassFactory.h"
#include "f2/renderer/shared/EffectLoader.h"
#include "f2/renderer/shared/EffectPass.h"

namespace F2 {
class MVDataSource;
}

namespace F2::renderer::shared::testing {

// A pass that keeps what the loader gave it and answers shader requests from a set of known
// file paths; every call is written to the factory's journal as one line.
class RecordingEffectPass final : public EffectPass {
public:
    struct Shader {
        std::string name;
        ShaderType type;
        api::EffectDefinitions definitions;
        std::string location; // the path, or the inline source
        bool fromFile;
    };

    RecordingEffectPass(class RecordingPassFactory* factory, const std::string& name,
                        const api::EffectDefinitions& definitions);
    ~RecordingEffectPass() override;

    api::IBlendState* getBlendState() const override { return blend; }
    api::IDepthStencilState* getDepthStencilState() const override { return depthStencil; }
    api::IRasterizerState* getRasterizerState() const override { return rasterizer; }
    api::ISamplerState* getSamplerState(unsigned slot) const override
    {
        return slot < samplers.size() ? samplers[slot] : nullptr;
    }
    void setInputLayout(const std::vector<InputLayoutElement>& layout) override;
    void setConstantBufferLayout(unsigned slot, const ConstantBufferLayout& layout) override;
    void setSamplerState(unsigned slot, api::ISamplerState* state) override;
    void setBlendState(api::IBlendState* state) override;
    void setRasterizerState(api::IRasterizerState* state) override;
    void setDepthStencilState(api::IDepthStencilState* state) override;
    void setPassDefinitions(const api::EffectDefinitions& definitions) override;
    const std::vector<std::string>& getPreferredShaderVersion() const override;
    bool addShaderFromSource(const std::string& name, ShaderType type, const api::EffectDefinitions& definitions,
                             const std::string& source) override;
    bool addShaderFromFile(const std::string& name, ShaderType type, const api::EffectDefinitions& definitions,
                           const std::string& path) override;
    bool finalizePass() override;
    void resetPass() override;

    std::vector<InputLayoutElement> inputLayout;
    std::vector<ConstantBufferLayout> constantLayouts;
    std::vector<api::ISamplerState*> samplers;
    api::IBlendState* blend = nullptr;
    api::IRasterizerState* rasterizer = nullptr;
    api::IDepthStencilState* depthStencil = nullptr;
    api::EffectDefinitions passDefinitions;
    std::vector<Shader> shaders;
    int resets = 0;

private:
    void note(const std::string& line);

    RecordingPassFactory* m_factory;
};

// Makes recording passes. Shader files "exist" when the file predicate says so (all by default).
class RecordingPassFactory final : public IEffectPassFactory {
public:
    std::unique_ptr<EffectPass> createEffectPass(const std::string& name,
                                                 const api::EffectDefinitions& definitions) override;

    std::vector<std::string> versions = {"glsl150", "glsl140", "glsl130", "glsl120"};
    std::function<bool(const std::string& path)> fileExists = [](const std::string&) { return true; };
    bool finalizeResult = true;
    std::vector<std::string> journal;
    int created = 0;
    int destroyed = 0;
};

// Effect files held in memory, served to a loader as archive entries.
class MemoryArchive {
public:
    std::map<std::string, std::string> files;
    int opens = 0;
    // Serves each file in reads of at most this many bytes (to show short reads are not the end).
    std::uint64_t readLimit = 0;

    EffectLoader::ResourceOpener opener();
};

} // namespace F2::renderer::shared::testing
