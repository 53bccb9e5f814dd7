#include "f2/renderer/shared/testing/RecordingEffectPass.h"

#include <algorithm>
#include <cstring>

#include "mv/data/MVDataSource.h"

namespace F2::renderer::shared::testing {

RecordingEffectPass::RecordingEffectPass(RecordingPassFactory* factory, const std::string& name,
                                         const api::EffectDefinitions& definitions)
    : EffectPass(name, definitions), m_factory(factory)
{
    ++m_factory->created;
}

RecordingEffectPass::~RecordingEffectPass()
{
    ++m_factory->destroyed;
}

void RecordingEffectPass::note(const std::string& line)
{
    m_factory->journal.push_back(getName() + ": " + line);
}

void RecordingEffectPass::setInputLayout(const std::vector<InputLayoutElement>& layout)
{
    inputLayout = layout;
    note("setInputLayout " + std::to_string(layout.size()));
}

void RecordingEffectPass::setConstantBufferLayout(unsigned slot, const ConstantBufferLayout& layout)
{
    if (constantLayouts.size() <= slot)
        constantLayouts.resize(slot + 1);
    constantLayouts[slot] = layout;
    note("setConstantBufferLayout " + std::to_string(slot) + " " + layout.name);
}

void RecordingEffectPass::setSamplerState(unsigned slot, api::ISamplerState* state)
{
    if (samplers.size() <= slot)
        samplers.resize(slot + 1, nullptr);
    samplers[slot] = state;
    note("setSamplerState " + std::to_string(slot));
}

void RecordingEffectPass::setBlendState(api::IBlendState* state)
{
    blend = state;
    note("setBlendState");
}

void RecordingEffectPass::setRasterizerState(api::IRasterizerState* state)
{
    rasterizer = state;
    note("setRasterizerState");
}

void RecordingEffectPass::setDepthStencilState(api::IDepthStencilState* state)
{
    depthStencil = state;
    note("setDepthStencilState");
}

void RecordingEffectPass::setPassDefinitions(const api::EffectDefinitions& definitions)
{
    passDefinitions = definitions;
    note("setPassDefinitions " + definitions.toString());
}

const std::vector<std::string>& RecordingEffectPass::getPreferredShaderVersion() const
{
    return m_factory->versions;
}

bool RecordingEffectPass::addShaderFromSource(const std::string& name, ShaderType type,
                                              const api::EffectDefinitions& definitions, const std::string& source)
{
    shaders.push_back({name, type, definitions, source, false});
    note("addShaderFromSource " + name);
    return true;
}

bool RecordingEffectPass::addShaderFromFile(const std::string& name, ShaderType type,
                                            const api::EffectDefinitions& definitions, const std::string& path)
{
    note("addShaderFromFile " + name + " " + path + " " + definitions.toString());
    if (!m_factory->fileExists(path))
        return false;
    shaders.push_back({name, type, definitions, path, true});
    return true;
}

bool RecordingEffectPass::finalizePass()
{
    note("finalizePass");
    return m_factory->finalizeResult;
}

void RecordingEffectPass::resetPass()
{
    inputLayout.clear();
    constantLayouts.clear();
    samplers.clear();
    blend = nullptr;
    rasterizer = nullptr;
    depthStencil = nullptr;
    passDefinitions = api::EffectDefinitions();
    shaders.clear();
    ++resets;
    note("resetPass");
}

std::unique_ptr<EffectPass> RecordingPassFactory::createEffectPass(const std::string& name,
                                                                   const api::EffectDefinitions& definitions)
{
    return std::make_unique<RecordingEffectPass>(this, name, definitions);
}

namespace {

class LimitedSource final : public MVDataSource {
public:
    LimitedSource(std::string text, std::uint64_t limit) : m_text(std::move(text)), m_limit(limit) {}

    std::uint64_t read(void* destination, std::uint64_t count) override
    {
        std::uint64_t n = std::min<std::uint64_t>(count, m_text.size() - m_position);
        if (m_limit)
            n = std::min(n, m_limit);
        std::memcpy(destination, m_text.data() + m_position, n);
        m_position += n;
        return n;
    }
    std::uint64_t peek(void*, std::uint64_t) override { return 0; }
    bool mark(std::uint64_t) override { return false; }
    bool reset() override { return false; }
    void close() override {}

private:
    std::string m_text;
    std::uint64_t m_limit;
    std::uint64_t m_position = 0;
};

} // namespace

EffectLoader::ResourceOpener MemoryArchive::opener()
{
    return [this](const std::string& name) -> std::shared_ptr<MVDataSource> {
        auto found = files.find(name);
        if (found == files.end())
            return nullptr;
        ++opens;
        return std::make_shared<LimitedSource>(found->second, readLimit);
    };
}

} // namespace F2::renderer::shared::testing
