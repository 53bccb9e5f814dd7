#include "f2-platforms/renderer/GL/GLEffect.h"

#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2-platforms/renderer/GL/GLEffectPass.h"

namespace F2::renderer::GL {

GLEffect::GLEffect(const BaseGLDevice* device, std::string fileName, const api::EffectDefinitions& definitions)
    : GLResource(device), m_fileName(std::move(fileName)), m_definitions(definitions)
{
    device->registerResource(this, true);
    loadEffect();
}

GLEffect::~GLEffect()
{
    m_device->effectDestroyed(this);
}

std::size_t GLEffect::getTechniquesCount() const
{
    return m_effect ? m_effect->getTechniquesCount() : 0;
}

api::IEffectTechnique* GLEffect::getEffectTechnique(std::size_t index) const
{
    return m_effect ? m_effect->getEffectTechnique(index) : nullptr;
}

api::IEffectTechnique* GLEffect::getEffectTechnique(const std::string& name) const
{
    return m_effect ? m_effect->getEffectTechnique(name) : nullptr;
}

api::IEffectTechnique* GLEffect::getDefaultTechnique() const
{
    return m_effect ? m_effect->getDefaultTechnique() : nullptr;
}

void GLEffect::loadEffect()
{
    shared::IEffectLoader* loader = m_device->getEffectLoader();
    if (!loader)
        return;
    if (m_effect)
        loader->reloadEffect(m_effect.get());
    else
        m_effect = loader->createEffect(m_fileName, m_definitions);
}

void GLEffect::onContextLost()
{
    if (!m_effect)
        return;
    for (std::size_t t = 0; t < m_effect->getTechniquesCount(); ++t) {
        shared::EffectTechnique* technique = m_effect->getEffectTechnique(t);
        for (std::size_t p = 0; p < technique->getNumPasses(); ++p) {
            if (auto* pass = dynamic_cast<GLEffectPass*>(technique->getEffectPass(p)))
                pass->forgetProgram();
        }
    }
}

void GLEffect::onContextRestored()
{
    loadEffect();
}

} // namespace F2::renderer::GL
