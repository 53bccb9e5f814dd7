#pragma once

#include <map>
#include <string>
#include <vector>

#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2/renderer/shared/EffectPass.h"

namespace F2::renderer::GL::testing {

// An effect loader whose effect "files" are recipes given in code: each pass names its shader
// files, which are looked up under "shaders/<version>/" in the device's shader source for the
// first preferred version that has them, as effect files do.
class TestEffectLoader final : public shared::IEffectLoader {
public:
    struct Pass {
        std::string technique = "main";
        std::string name = "pass0";
        std::vector<shared::InputLayoutElement> inputs;
        std::vector<shared::ConstantBufferLayout> constantBuffers;
        api::EffectDefinitions passDefinitions;
        api::EffectDefinitions shaderDefinitions;
        std::string vertexShader;   // file name, e.g. "quad.vshader"
        std::string fragmentShader;
    };

    explicit TestEffectLoader(BaseGLDevice* device) : m_device(device) {}

    void addEffect(const std::string& fileName, std::vector<Pass> passes) { m_recipes[fileName] = std::move(passes); }
    int loads() const { return m_loads; }

    std::unique_ptr<shared::EffectProxy> createEffect(const std::string& fileName,
                                                      const api::EffectDefinitions& definitions) override;
    bool reloadEffect(shared::EffectProxy* effect) override;

private:
    bool drive(shared::EffectPass& pass, const Pass& recipe);
    std::string pathFor(const shared::EffectPass& pass, const std::string& file) const;

    BaseGLDevice* m_device;
    std::map<std::string, std::vector<Pass>> m_recipes;
    int m_loads = 0;
};

} // namespace F2::renderer::GL::testing
