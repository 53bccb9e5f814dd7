#include "f2-platforms/renderer/GL/GLRenderStates.h"

#include <cfloat>
#include <cmath>

#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2-platforms/renderer/GL/GLDebugInterface.h"
#include "f2-platforms/renderer/GL/GLTokenLookups.h"

namespace F2::renderer::GL {

namespace {

GLenum blendFactor(api::BlendFunc value)
{
    return static_cast<GLenum>(lookUpToken(GLTokenLookups::blendFunc, value));
}

GLenum blendOperation(api::BlendOp value)
{
    return static_cast<GLenum>(lookUpToken(GLTokenLookups::blendOp, value));
}

GLenum comparision(api::ComparisionFunc value)
{
    return static_cast<GLenum>(lookUpToken(GLTokenLookups::comparisionFunc, value));
}

GLenum stencilOperation(api::StencilOp value)
{
    return static_cast<GLenum>(lookUpToken(GLTokenLookups::stencilOp, value));
}

void toggle(const GLFunctions& gl, GLenum capability, bool on)
{
    if (on)
        gl.glEnable(capability);
    else
        gl.glDisable(capability);
}

bool usesPolygonOffset(const api::RasterizerStateDescription& d)
{
    return d.depthBias != 0 || std::fabs(d.slopeScale) >= FLT_EPSILON;
}

} // namespace

GLBlendState::GLBlendState(const api::BlendStateDescription& description, const BaseGLDevice* device)
    : m_description(description), m_device(const_cast<BaseGLDevice*>(device))
{
    m_device->updateMetrics([](api::DeviceMetrics& m) { ++m.blendStates; });
}

GLBlendState::~GLBlendState()
{
    m_device->updateMetrics([](api::DeviceMetrics& m) { --m.blendStates; });
}

void GLBlendState::mergeStates(const GLBlendState* previous) const
{
    if (previous == this)
        return;
    const GLFunctions& gl = m_device->gl();
    const api::BlendStateDescription& now = m_description;
    const api::BlendStateDescription before = previous ? previous->m_description : api::BlendStateDescription{};
    if (now.enabled != before.enabled)
        toggle(gl, GL_BLEND, now.enabled);
    if (m_device->getDeviceFeatures().separateBlend) {
        if (now.colorSource != before.colorSource || now.colorDest != before.colorDest ||
            now.alphaSource != before.alphaSource || now.alphaDest != before.alphaDest)
            gl.glBlendFuncSeparate(blendFactor(now.colorSource), blendFactor(now.colorDest),
                                   blendFactor(now.alphaSource), blendFactor(now.alphaDest));
        if (now.colorOp != before.colorOp || now.alphaOp != before.alphaOp)
            gl.glBlendEquationSeparate(blendOperation(now.colorOp), blendOperation(now.alphaOp));
    } else {
        if (now.colorSource != before.colorSource || now.colorDest != before.colorDest)
            gl.glBlendFunc(blendFactor(now.colorSource), blendFactor(now.colorDest));
        if (now.colorOp != before.colorOp)
            gl.glBlendEquation(blendOperation(now.colorOp));
    }
    if (now.colorMask != before.colorMask)
        gl.glColorMask((now.colorMask & 1) != 0, (now.colorMask & 2) != 0, (now.colorMask & 4) != 0,
                       (now.colorMask & 8) != 0);
}

GLDepthStencilState::GLDepthStencilState(const api::DepthStencilStateDescription& description,
                                         const BaseGLDevice* device)
    : m_description(description), m_device(const_cast<BaseGLDevice*>(device))
{
    m_device->updateMetrics([](api::DeviceMetrics& m) { ++m.depthStencilStates; });
}

GLDepthStencilState::~GLDepthStencilState()
{
    m_device->updateMetrics([](api::DeviceMetrics& m) { --m.depthStencilStates; });
}

void GLDepthStencilState::setReferenceValue(unsigned value, api::Face face)
{
    if (face == api::FaceFront)
        m_frontReference = value;
    else
        m_backReference = value;
}

void GLDepthStencilState::applyStencilReferences() const
{
    const GLFunctions& gl = m_device->gl();
    const api::DepthStencilStateDescription& now = m_description;
    if (m_device->getDeviceFeatures().separateStencil) {
        gl.glStencilFuncSeparate(GL_FRONT, comparision(now.frontFace.func), static_cast<GLint>(m_frontReference),
                                 now.readMask);
        gl.glStencilFuncSeparate(GL_BACK, comparision(now.backFace.func), static_cast<GLint>(m_backReference),
                                 now.readMask);
    } else {
        gl.glStencilFunc(comparision(now.frontFace.func), static_cast<GLint>(m_frontReference), now.readMask);
    }
}

void GLDepthStencilState::mergeStates(const GLDepthStencilState* previous) const
{
    if (previous == this)
        return;
    const GLFunctions& gl = m_device->gl();
    const api::DepthStencilStateDescription& now = m_description;
    const api::DepthStencilStateDescription before =
        previous ? previous->m_description : api::DepthStencilStateDescription{};
    const unsigned beforeFront = previous ? previous->m_frontReference : 0;
    const unsigned beforeBack = previous ? previous->m_backReference : 0;
    const auto opsDiffer = [](const api::StencilFaceDescription& a, const api::StencilFaceDescription& b) {
        return a.failOp != b.failOp || a.depthFailOp != b.depthFailOp || a.depthPassOp != b.depthPassOp;
    };

    if (now.stencilEnabled != before.stencilEnabled)
        toggle(gl, GL_STENCIL_TEST, now.stencilEnabled);
    if (m_device->getDeviceFeatures().separateStencil) {
        if (now.writeMask != before.writeMask)
            gl.glStencilMaskSeparate(GL_FRONT_AND_BACK, now.writeMask);
        if (now.readMask != before.readMask || m_frontReference != beforeFront ||
            now.frontFace.func != before.frontFace.func)
            gl.glStencilFuncSeparate(GL_FRONT, comparision(now.frontFace.func), static_cast<GLint>(m_frontReference),
                                     now.readMask);
        if (opsDiffer(now.frontFace, before.frontFace))
            gl.glStencilOpSeparate(GL_FRONT, stencilOperation(now.frontFace.failOp),
                                   stencilOperation(now.frontFace.depthFailOp),
                                   stencilOperation(now.frontFace.depthPassOp));
        if (now.readMask != before.readMask || m_backReference != beforeBack ||
            now.backFace.func != before.backFace.func)
            gl.glStencilFuncSeparate(GL_BACK, comparision(now.backFace.func), static_cast<GLint>(m_backReference),
                                     now.readMask);
        if (opsDiffer(now.backFace, before.backFace))
            gl.glStencilOpSeparate(GL_BACK, stencilOperation(now.backFace.failOp),
                                   stencilOperation(now.backFace.depthFailOp),
                                   stencilOperation(now.backFace.depthPassOp));
    } else {
        if (now.writeMask != before.writeMask)
            gl.glStencilMask(now.writeMask);
        if (now.readMask != before.readMask || m_frontReference != beforeFront ||
            now.frontFace.func != before.frontFace.func)
            gl.glStencilFunc(comparision(now.frontFace.func), static_cast<GLint>(m_frontReference), now.readMask);
        if (opsDiffer(now.frontFace, before.frontFace))
            gl.glStencilOp(stencilOperation(now.frontFace.failOp), stencilOperation(now.frontFace.depthFailOp),
                           stencilOperation(now.frontFace.depthPassOp));
    }
    if (now.depthEnabled != before.depthEnabled)
        toggle(gl, GL_DEPTH_TEST, now.depthEnabled);
    if (now.depthWriteEnabled != before.depthWriteEnabled)
        gl.glDepthMask(now.depthWriteEnabled ? GL_TRUE : GL_FALSE);
    if (now.depthFunc != before.depthFunc)
        gl.glDepthFunc(comparision(now.depthFunc));
}

GLRasterizerState::GLRasterizerState(const api::RasterizerStateDescription& description, const BaseGLDevice* device)
    : m_description(description), m_device(const_cast<BaseGLDevice*>(device))
{
    m_device->updateMetrics([](api::DeviceMetrics& m) { ++m.rasterizerStates; });
}

GLRasterizerState::~GLRasterizerState()
{
    m_device->updateMetrics([](api::DeviceMetrics& m) { --m.rasterizerStates; });
}

void GLRasterizerState::mergeStates(const GLRasterizerState* previous) const
{
    if (previous == this)
        return;
    const GLFunctions& gl = m_device->gl();
    const api::RasterizerStateDescription& now = m_description;
    const api::RasterizerStateDescription before =
        previous ? previous->m_description : api::RasterizerStateDescription{};

    if (gl.glPolygonMode && now.fillMode != before.fillMode)
        gl.glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(lookUpToken(GLTokenLookups::fillMode, now.fillMode)));
    if (now.cullMode != before.cullMode) {
        if (now.cullMode == api::CullModeNone) {
            gl.glDisable(GL_CULL_FACE);
        } else {
            if (before.cullMode == api::CullModeNone)
                gl.glEnable(GL_CULL_FACE);
            gl.glCullFace(now.cullMode == api::CullModeFront ? GL_FRONT : GL_BACK);
        }
    }
    if (now.depthBias != before.depthBias || std::fabs(now.slopeScale - before.slopeScale) >= FLT_EPSILON) {
        const bool usesNow = usesPolygonOffset(now);
        const bool usedBefore = usesPolygonOffset(before);
        if (usesNow && !usedBefore)
            gl.glEnable(GL_POLYGON_OFFSET_FILL);
        else if (!usesNow && usedBefore)
            gl.glDisable(GL_POLYGON_OFFSET_FILL);
        gl.glPolygonOffset(now.slopeScale, static_cast<float>(now.depthBias));
    }
    const std::uint32_t changed = now.flags ^ before.flags;
    if (changed & api::RasterizerFrontCounterClockwise)
        gl.glFrontFace(GL_CW | (now.flags & api::RasterizerFrontCounterClockwise));
    if (changed & api::RasterizerMultisampling)
        toggle(gl, GL_MULTISAMPLE, (now.flags & api::RasterizerMultisampling) != 0);
    if (changed & api::RasterizerScissors)
        toggle(gl, GL_SCISSOR_TEST, (now.flags & api::RasterizerScissors) != 0);
}

GLSamplerState::GLSamplerState(const api::SamplerStateDescription& description, const BaseGLDevice* device)
    : GLResourceBase(device), m_description(description)
{
    if (gl().glGenSamplers) {
        gl().glGenSamplers(1, &m_sampler);
        if (m_sampler != 0)
            setupSamplerObjectState();
    }
    m_device->updateMetrics([](api::DeviceMetrics& m) { ++m.samplerStates; });
    m_device->registerResource(this, true);
}

GLSamplerState::~GLSamplerState()
{
    if (m_sampler != 0 && gl().glDeleteSamplers)
        gl().glDeleteSamplers(1, &m_sampler);
    m_device->updateMetrics([](api::DeviceMetrics& m) { --m.samplerStates; });
}

void GLSamplerState::labelResource(const GLDebugInterface& debugInterface, const std::string& label) const
{
    debugInterface.labelSampler(m_sampler, label);
}

template <typename IntSetter, typename FloatSetter>
void GLSamplerState::setupSamplerState(IntSetter intSetter, FloatSetter floatSetter) const
{
    const api::DeviceFeatures& features = m_device->getDeviceFeatures();
    const auto filter = [](api::TextureFilter f) {
        return static_cast<GLint>(lookUpToken(GLTokenLookups::textureFilter, f));
    };
    const auto wrap = [](api::TextureWrapMode w) {
        return static_cast<GLint>(lookUpToken(GLTokenLookups::textureWrapMode, w));
    };
    intSetter(GL_TEXTURE_MIN_FILTER, filter(m_description.minFilter));
    intSetter(GL_TEXTURE_MAG_FILTER, filter(m_description.magFilter));
    intSetter(GL_TEXTURE_WRAP_S, wrap(m_description.wrapU));
    intSetter(GL_TEXTURE_WRAP_T, wrap(m_description.wrapV));
    if (features.texture3D)
        intSetter(GL_TEXTURE_WRAP_R, wrap(m_description.wrapW));
    if (features.levelOfDetailParameters) {
        floatSetter(GL_TEXTURE_MIN_LOD, m_description.minLod);
        floatSetter(GL_TEXTURE_MAX_LOD, m_description.maxLod);
        floatSetter(GL_TEXTURE_LOD_BIAS, m_description.lodBias);
    }
    if (features.anisotropicFiltering)
        floatSetter(GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(m_description.anisotropy));
}

void GLSamplerState::setupSamplerObjectState() const
{
    const GLFunctions& f = gl();
    if (m_sampler == 0 || !f.glSamplerParameteri || !f.glSamplerParameterf)
        return;
    setupSamplerState([&](GLenum p, GLint v) { f.glSamplerParameteri(m_sampler, p, v); },
                      [&](GLenum p, GLfloat v) { f.glSamplerParameterf(m_sampler, p, v); });
}

void GLSamplerState::updateTextureStateFrom(const GLSamplerState* previous) const
{
    if (previous == this)
        return;
    const GLFunctions& f = gl();
    setupSamplerState([&](GLenum p, GLint v) { f.glTexParameteri(GL_TEXTURE_2D, p, v); },
                      [&](GLenum p, GLfloat v) { f.glTexParameterf(GL_TEXTURE_2D, p, v); });
}

void GLSamplerState::restoreSamplerObject()
{
    if (!gl().glGenSamplers)
        return;
    m_sampler = 0;
    gl().glGenSamplers(1, &m_sampler);
    if (m_sampler != 0)
        setupSamplerObjectState();
}

} // namespace F2::renderer::GL
