#include "f2-platforms/renderer/GL/testing/TestEffectLoader.h"

#include "mv/utils/log/Logger.h"

namespace F2::renderer::GL::testing {

std::string TestEffectLoader::pathFor(const shared::EffectPass& pass, const std::string& file) const
{
    for (const std::string& version : pass.getPreferredShaderVersion()) {
        std::string path = "shaders/" + version + "/" + file;
        if (m_device->loadShaderSource(path))
            return path;
    }
    return "shaders/" + file;
}

bool TestEffectLoader::drive(shared::EffectPass& pass, const Pass& recipe)
{
    pass.setInputLayout(recipe.inputs);
    for (std::size_t slot = 0; slot < recipe.constantBuffers.size(); ++slot)
        pass.setConstantBufferLayout(static_cast<unsigned>(slot), recipe.constantBuffers[slot]);
    pass.setPassDefinitions(recipe.passDefinitions);
    const bool added = pass.addShaderFromFile(recipe.vertexShader, shared::ShaderTypeVertex, recipe.shaderDefinitions,
                                              pathFor(pass, recipe.vertexShader)) &&
                       pass.addShaderFromFile(recipe.fragmentShader, shared::ShaderTypeFragment,
                                              recipe.shaderDefinitions, pathFor(pass, recipe.fragmentShader));
    return added && pass.finalizePass();
}

std::unique_ptr<shared::EffectProxy> TestEffectLoader::createEffect(const std::string& fileName,
                                                                    const api::EffectDefinitions& definitions)
{
    auto found = m_recipes.find(fileName);
    if (found == m_recipes.end()) {
        F2::GetLogger()->critical("Failed to load effect '{}': resource not found", fileName);
        return nullptr;
    }
    ++m_loads;
    auto effect = std::make_unique<shared::EffectProxy>(fileName, definitions);
    for (const Pass& recipe : found->second) {
        shared::EffectTechnique* technique = effect->getEffectTechnique(recipe.technique);
        if (!technique)
            technique = effect->addNewTechnique(recipe.technique);
        shared::EffectPass* pass = technique->addPass(m_device->createEffectPass(recipe.name, definitions));
        if (!drive(*pass, recipe)) {
            F2::GetLogger()->critical("Failed to load effect: {}", "pass '" + recipe.name + "' failed");
            return nullptr;
        }
    }
    return effect;
}

bool TestEffectLoader::reloadEffect(shared::EffectProxy* effect)
{
    auto found = m_recipes.find(effect->getName());
    if (found == m_recipes.end()) {
        F2::GetLogger()->critical("Failed to load effect '{}': resource not found", effect->getName());
        return false;
    }
    ++m_loads;
    bool ok = true;
    for (const Pass& recipe : found->second) {
        shared::EffectTechnique* technique = effect->getEffectTechnique(recipe.technique);
        shared::EffectPass* pass = technique ? technique->getEffectPass(recipe.name) : nullptr;
        if (!pass)
            continue;
        pass->resetPass();
        ok = drive(*pass, recipe) && ok;
    }
    return ok;
}

} // namespace F2::renderer::GL::testing
