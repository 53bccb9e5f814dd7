#pragma once

#include <cstddef>
#include <string>

namespace F2::renderer::api {

class IBlendState;
class IDepthStencilState;
class IRasterizerState;
class ISamplerState;

// A pass of an effect technique: the states its effect file gave it.
class IEffectPass {
public:
    virtual ~IEffectPass() = default;
    virtual IBlendState* getBlendState() const = 0;
    virtual IDepthStencilState* getDepthStencilState() const = 0;
    virtual IRasterizerState* getRasterizerState() const = 0;
    virtual ISamplerState* getSamplerState(unsigned slot) const = 0;
};

class IEffectTechnique {
public:
    virtual ~IEffectTechnique() = default;
    virtual std::size_t getNumPasses() const = 0;
    virtual IEffectPass* getEffectPass(std::size_t index) const = 0;
    virtual IEffectPass* getEffectPass(const std::string& name) const = 0;
    virtual IEffectPass* getDefaultPass() const = 0;
};

class IEffect {
public:
    virtual ~IEffect() = default;
    virtual std::size_t getTechniquesCount() const = 0;
    virtual IEffectTechnique* getEffectTechnique(std::size_t index) const = 0;
    virtual IEffectTechnique* getEffectTechnique(const std::string& name) const = 0;
    virtual IEffectTechnique* getDefaultTechnique() const = 0;
};

} // namespace F2::renderer::api
