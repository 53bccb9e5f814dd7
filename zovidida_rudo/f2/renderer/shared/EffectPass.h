#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "f2/renderer/api/EffectDefinitions.h"
#include "f2/renderer/api/Effects.h"

namespace F2::renderer::api {
class IBlendState;
class IDepthStencilState;
class IRasterizerState;
class ISamplerState;
} // namespace F2::renderer::api

namespace F2::renderer::shared {

enum ShaderType : std::uint32_t {
    ShaderTypeVertex = 0,
    ShaderTypeFragment = 1,
};

// Types of constant-buffer elements. The byte size of each per array item is the one layout
// both the renderer (writing buffers) and the back ends (reading them) follow.
enum ConstantType : std::uint32_t {
    ConstantInt = 0,
    ConstantIVec2,
    ConstantIVec3,
    ConstantIVec4,
    ConstantFloat,
    ConstantVec2,
    ConstantVec3,
    ConstantVec4,
    ConstantMat2,
    ConstantMat23,
    ConstantMat24,
    ConstantMat3,
    ConstantMat32,
    ConstantMat34,
    ConstantMat4,
    ConstantMat42,
    ConstantMat43,
    ConstantSampler,
};
inline constexpr std::uint32_t ConstantTypeCount = 18;

// A mat3 item takes 48 bytes: its nine floats packed at the start of the item, the last 12
// bytes unused. Item i of an array starts at offset + i * 48.
inline constexpr std::uint32_t Mat3ItemBytes = 48;
inline constexpr std::uint32_t Mat3ItemFloats = 9;

// Bytes one array item of the type takes in a constant buffer; 0 for an unknown type.
constexpr std::uint32_t ConstantTypeByteSize(std::uint32_t type)
{
    constexpr std::uint32_t sizes[ConstantTypeCount] = {4, 8, 12, 16, 4, 8, 12, 16, 16, 24, 32, Mat3ItemBytes,
                                                        24, 48, 64, 32, 48, 4};
    return type < ConstantTypeCount ? sizes[type] : 0;
}

struct InputLayoutElement {
    std::string name; // the attribute's name in the shader source (its semantic)
    std::uint32_t index = 0;
    std::uint8_t normalized = 0;
};

struct ConstantBufferLayoutElement {
    std::string name;
    std::uint32_t type = ConstantFloat;
    std::uint32_t count = 1;
};

struct ConstantBufferLayout {
    std::string name;
    std::uint32_t bindPointMask = 1; // 1 vertex, 2 fragment
    std::vector<ConstantBufferLayoutElement> elements;
};

class EffectTechnique;
class EffectProxy;

// A back end's pass: the effect loader drives it through these operations, in this order:
// the setters, getPreferredShaderVersion, one addShader per shader, finalizePass. resetPass
// returns it to the state after construction before a reload drives it again.
class EffectPass : public api::IEffectPass {
public:
    EffectPass(std::string name, api::EffectDefinitions definitions)
        : m_name(std::move(name)), m_effectDefinitions(std::move(definitions))
    {
    }

    virtual void setInputLayout(const std::vector<InputLayoutElement>& layout) = 0;
    virtual void setConstantBufferLayout(unsigned slot, const ConstantBufferLayout& layout) = 0;
    virtual void setSamplerState(unsigned slot, api::ISamplerState* state) = 0;
    virtual void setBlendState(api::IBlendState* state) = 0;
    virtual void setRasterizerState(api::IRasterizerState* state) = 0;
    virtual void setDepthStencilState(api::IDepthStencilState* state) = 0;
    virtual void setPassDefinitions(const api::EffectDefinitions& definitions) = 0;
    // Most preferred first, e.g. "glsl150"; the loader takes the first its file provides.
    virtual const std::vector<std::string>& getPreferredShaderVersion() const = 0;
    virtual bool addShaderFromSource(const std::string& name, ShaderType type,
                                     const api::EffectDefinitions& definitions, const std::string& source) = 0;
    virtual bool addShaderFromFile(const std::string& name, ShaderType type,
                                   const api::EffectDefinitions& definitions, const std::string& path) = 0;
    virtual bool finalizePass() = 0;
    virtual void resetPass() = 0;

    const std::string& getName() const { return m_name; }
    const api::EffectDefinitions& getEffectDefinitions() const { return m_effectDefinitions; }
    EffectTechnique* getOwner() const { return m_owner; }
    bool isDefault() const { return m_default; }

    // Marks the pass as its technique's default (also once it joins a technique later).
    inline void setDefault();
    inline void setOwner(EffectTechnique* technique);
    // Back to the freshly built state; name, owner, definitions and default mark stay. The
    // definitions are those a reload passes; no back end needs them.
    void resetPass(const api::EffectDefinitions& /*definitions*/) { resetPass(); }

private:
    friend class EffectTechnique;

    EffectTechnique* m_owner = nullptr;
    std::string m_name;
    api::EffectDefinitions m_effectDefinitions;
    bool m_default = false;
};

// A named list of passes; the first pass is the default unless one is marked.
class EffectTechnique final : public api::IEffectTechnique {
public:
    EffectTechnique(EffectProxy* owner, std::string name) : m_owner(owner), m_name(std::move(name)) {}
    ~EffectTechnique() override
    {
        // The last added goes first.
        while (!m_passes.empty())
            m_passes.pop_back();
    }
    EffectTechnique(const EffectTechnique&) = delete;
    EffectTechnique& operator=(const EffectTechnique&) = delete;

    std::size_t getNumPasses() const override { return m_passes.size(); }
    EffectPass* getEffectPass(std::size_t index) const override
    {
        return index < m_passes.size() ? m_passes[index].get() : nullptr;
    }
    EffectPass* getEffectPass(const std::string& name) const override
    {
        for (const auto& pass : m_passes) {
            if (pass->getName() == name)
                return pass.get();
        }
        return nullptr;
    }
    EffectPass* getDefaultPass() const override { return getEffectPass(m_defaultPass); }

    const std::string& getName() const { return m_name; }
    EffectProxy* getOwner() const { return m_owner; }
    std::size_t getDefaultPassIndex() const { return m_defaultPass; }
    bool holds(const EffectPass* pass) const { return indexOf(pass) < m_passes.size(); }

    inline void setDefault();

    void setDefaultPass(const EffectPass* pass)
    {
        for (const auto& held : m_passes) {
            if (held.get() != pass)
                held->m_default = false;
        }
        const std::size_t index = indexOf(pass);
        if (index < m_passes.size()) {
            m_defaultPass = index;
            return;
        }
        m_defaultPass = 0;
        if (!m_passes.empty())
            m_passes.front()->m_default = true;
    }

    // Takes the pass. A pass this technique already holds (a reload hands its passes back) keeps
    // its one entry: the pointer given is then not a second owner and is let go of.
    EffectPass* addPass(std::unique_ptr<EffectPass>&& pass)
    {
        if (!pass)
            return nullptr;
        EffectPass* raw = pass.get();
        if (holds(raw)) {
            (void)pass.release();
        } else {
            m_passes.push_back(std::move(pass));
        }
        raw->setOwner(this);
        return raw;
    }

private:
    std::size_t indexOf(const EffectPass* pass) const
    {
        for (std::size_t i = 0; i < m_passes.size(); ++i) {
            if (m_passes[i].get() == pass)
                return i;
        }
        return m_passes.size();
    }

    EffectProxy* m_owner;
    std::vector<std::unique_ptr<EffectPass>> m_passes;
    std::size_t m_defaultPass = 0;
    std::string m_name;
};

// A loaded effect: its techniques, the default one, and what it was loaded from.
class EffectProxy {
public:
    EffectProxy(std::string name, api::EffectDefinitions definitions)
        : m_name(std::move(name)), m_definitions(std::move(definitions))
    {
    }
    ~EffectProxy()
    {
        m_definitions = api::EffectDefinitions();
        m_name.clear();
        // The last created goes first.
        while (!m_techniques.empty())
            m_techniques.pop_back();
    }
    EffectProxy(const EffectProxy&) = delete;
    EffectProxy& operator=(const EffectProxy&) = delete;

    std::size_t getTechniquesCount() const { return m_techniques.size(); }
    EffectTechnique* getEffectTechnique(std::size_t index) const
    {
        return index < m_techniques.size() ? m_techniques[index].get() : nullptr;
    }
    EffectTechnique* getEffectTechnique(const std::string& name) const
    {
        for (const auto& technique : m_techniques) {
            if (technique->getName() == name)
                return technique.get();
        }
        return nullptr;
    }
    EffectTechnique* getDefaultTechnique() const { return getEffectTechnique(m_defaultTechnique); }
    std::size_t getDefaultTechniqueIndex() const { return m_defaultTechnique; }

    // Appends a technique, also when one of that name exists.
    EffectTechnique* addNewTechnique(const std::string& name)
    {
        m_techniques.push_back(std::make_unique<EffectTechnique>(this, name));
        return m_techniques.back().get();
    }
    // A technique of another effect (or null) makes the first one the default.
    void setDefaultTechnique(const EffectTechnique* technique)
    {
        m_defaultTechnique = 0;
        for (std::size_t i = 0; i < m_techniques.size(); ++i) {
            if (m_techniques[i].get() == technique)
                m_defaultTechnique = i;
        }
    }
    const std::string& getName() const { return m_name; }
    const api::EffectDefinitions& getDefinitions() const { return m_definitions; }

private:
    std::vector<std::unique_ptr<EffectTechnique>> m_techniques;
    std::size_t m_defaultTechnique = 0;
    std::string m_name;
    api::EffectDefinitions m_definitions;
};

void EffectPass::setDefault()
{
    m_default = true;
    if (m_owner)
        m_owner->setDefaultPass(this);
}

void EffectPass::setOwner(EffectTechnique* technique)
{
    m_owner = technique;
    if (m_default && m_owner)
        m_owner->setDefaultPass(this);
}

void EffectTechnique::setDefault()
{
    if (m_owner)
        m_owner->setDefaultTechnique(this);
}

// Reads effect files and builds their techniques and passes through the device's pass factory.
// The product's is EffectLoader; tests drive devices with recipe loaders of their own.
class IEffectLoader {
public:
    virtual ~IEffectLoader() = default;
    // None when the file is missing or cannot be run.
    virtual std::unique_ptr<EffectProxy> createEffect(const std::string& fileName,
                                                      const api::EffectDefinitions& definitions) = 0;
    // Runs the handle's file again: existing passes are reset and driven again in place.
    virtual bool reloadEffect(EffectProxy* effect) = 0;
};

} // namespace F2::renderer::shared
