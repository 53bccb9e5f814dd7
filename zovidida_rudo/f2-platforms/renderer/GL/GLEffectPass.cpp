#include "f2-platforms/renderer/GL/GLEffectPass.h"

#include <algorithm>
#include <array>

#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2-platforms/renderer/GL/GLBuffer.h"
#include "f2-platforms/renderer/GL/GLContext.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::GL {

namespace {

const GLfloat* floatsAt(const std::uint8_t* bytes, std::uint32_t offset)
{
    return reinterpret_cast<const GLfloat*>(bytes + offset);
}

const GLint* intsAt(const std::uint8_t* bytes, std::uint32_t offset)
{
    return reinterpret_cast<const GLint*>(bytes + offset);
}

void setInt(const GLFunctions& gl, GLint l, GLsizei n, const std::uint8_t* b, std::uint32_t o)
{
    gl.glUniform1iv(l, n, intsAt(b, o));
}
void setIVec2(const GLFunctions& gl, GLint l, GLsizei n, const std::uint8_t* b, std::uint32_t o)
{
    gl.glUniform2iv(l, n, intsAt(b, o));
}
void setIVec3(const GLFunctions& gl, GLint l, GLsizei n, const std::uint8_t* b, std::uint32_t o)
{
    gl.glUniform3iv(l, n, intsAt(b, o));
}
void setIVec4(const GLFunctions& gl, GLint l, GLsizei n, const std::uint8_t* b, std::uint32_t o)
{
    gl.glUniform4iv(l, n, intsAt(b, o));
}
void setFloat(const GLFunctions& gl, GLint l, GLsizei n, const std::uint8_t* b, std::uint32_t o)
{
    gl.glUniform1fv(l, n, floatsAt(b, o));
}
void setVec2(const GLFunctions& gl, GLint l, GLsizei n, const std::uint8_t* b, std::uint32_t o)
{
    gl.glUniform2fv(l, n, floatsAt(b, o));
}
void setVec3(const GLFunctions& gl, GLint l, GLsizei n, const std::uint8_t* b, std::uint32_t o)
{
    gl.glUniform3fv(l, n, floatsAt(b, o));
}
void setVec4(const GLFunctions& gl, GLint l, GLsizei n, const std::uint8_t* b, std::uint32_t o)
{
    gl.glUniform4fv(l, n, floatsAt(b, o));
}
void setMat2(const GLFunctions& gl, GLint l, GLsizei n, const std::uint8_t* b, std::uint32_t o)
{
    gl.glUniformMatrix2fv(l, n, GL_FALSE, floatsAt(b, o));
}
void setMat4(const GLFunctions& gl, GLint l, GLsizei n, const std::uint8_t* b, std::uint32_t o)
{
    gl.glUniformMatrix4fv(l, n, GL_FALSE, floatsAt(b, o));
}

// Items sit Mat3ItemBytes apart with their nine floats packed at the start, so an array is
// gathered into GL's tightly packed form before the upload.
void setMat3(const GLFunctions& gl, GLint l, GLsizei n, const std::uint8_t* b, std::uint32_t o)
{
    constexpr std::uint32_t stride = shared::Mat3ItemBytes;
    if (n == 1) {
        gl.glUniformMatrix3fv(l, 1, GL_FALSE, floatsAt(b, o));
        return;
    }
    std::vector<GLfloat> packed(static_cast<std::size_t>(n) * shared::Mat3ItemFloats);
    for (GLsizei i = 0; i < n; ++i) {
        const GLfloat* item = floatsAt(b, o + static_cast<std::uint32_t>(i) * stride);
        std::copy(item, item + shared::Mat3ItemFloats, packed.begin() + i * shared::Mat3ItemFloats);
    }
    gl.glUniformMatrix3fv(l, n, GL_FALSE, packed.data());
}

// Non-square matrices where the entry point is missing: each item becomes a square matrix with
// its floats placed column by column (rows per column of the source, columns of the source),
// the rest zero. Only the item's own bytes are read.
template <int Columns, int Rows, int Square>
void setExpanded(const GLFunctions& gl, GLint l, GLsizei n, const std::uint8_t* b, std::uint32_t o)
{
    constexpr std::uint32_t itemBytes = Columns * Rows * sizeof(GLfloat);
    std::vector<GLfloat> square(static_cast<std::size_t>(n) * Square * Square, 0.0f);
    for (GLsizei i = 0; i < n; ++i) {
        const GLfloat* item = floatsAt(b, o + static_cast<std::uint32_t>(i) * itemBytes);
        GLfloat* out = square.data() + static_cast<std::size_t>(i) * Square * Square;
        for (int c = 0; c < Columns; ++c) {
            for (int r = 0; r < Rows; ++r)
                out[c * Square + r] = item[c * Rows + r];
        }
    }
    if constexpr (Square == 3)
        gl.glUniformMatrix3fv(l, n, GL_FALSE, square.data());
    else
        gl.glUniformMatrix4fv(l, n, GL_FALSE, square.data());
}

#define KESTREL_NONSQUARE_SETTER(fname, entry, C, R, S)                                                               \
    void fname(const GLFunctions& gl, GLint l, GLsizei n, const std::uint8_t* b, std::uint32_t o)                      \
    {                                                                                                                  \
        if (gl.entry)                                                                                                  \
            gl.entry(l, n, GL_FALSE, floatsAt(b, o));                                                                  \
        else                                                                                                           \
            setExpanded<C, R, S>(gl, l, n, b, o);                                                                      \
    }

// matCxR: C columns of R rows, as GLSL names them.
KESTREL_NONSQUARE_SETTER(setMat23, glUniformMatrix2x3fv, 2, 3, 3)
KESTREL_NONSQUARE_SETTER(setMat24, glUniformMatrix2x4fv, 2, 4, 4)
KESTREL_NONSQUARE_SETTER(setMat32, glUniformMatrix3x2fv, 3, 2, 3)
KESTREL_NONSQUARE_SETTER(setMat34, glUniformMatrix3x4fv, 3, 4, 4)
KESTREL_NONSQUARE_SETTER(setMat42, glUniformMatrix4x2fv, 4, 2, 4)
KESTREL_NONSQUARE_SETTER(setMat43, glUniformMatrix4x3fv, 4, 3, 4)
#undef KESTREL_NONSQUARE_SETTER

constexpr std::array<GLEffectPass::Setter, shared::ConstantTypeCount> setters = {
    setInt,  setIVec2, setIVec3, setIVec4, setFloat, setVec2,  setVec3,  setVec4,  setMat2,
    setMat23, setMat24, setMat3, setMat32, setMat34, setMat4, setMat42, setMat43, setInt,
};

} // namespace

std::vector<std::string> buildPreferredShaderVersion(const BaseGLDevice* device)
{
    switch (device->getAPI()) {
    case APIOpenGL2:
        return {"glsl120", "glsl110"};
    case APIOpenGL3:
        if (device->getDeviceCapabilities().shadingLanguage330)
            return {"glsl330", "glsl150", "glsl140", "glsl130"};
        return {"glsl150", "glsl140", "glsl130", "glsl120"};
    case APIES2:
    case APIES2Alternate:
        return {"glsl100es"};
    case APIES3:
        return {"glsl300es", "glsl100es"};
    default:
        return {};
    }
}

std::vector<std::string> AssembleShaderSource(const std::string& source, const api::EffectDefinitions& definitions)
{
    std::vector<std::string> pieces;
    std::size_t bodyStart = 0;
    std::size_t line = 1;
    const std::size_t version = source.find("#version ");
    if (version != std::string::npos) {
        const std::size_t feed = source.find('\n', version);
        bodyStart = feed == std::string::npos ? source.size() : feed + 1;
        pieces.push_back(source.substr(version, bodyStart - version));
        line = 1 + static_cast<std::size_t>(std::count(source.begin(), source.begin() + bodyStart, '\n'));
    }
    for (const auto& [name, value] : definitions.entries())
        pieces.push_back(value.empty() ? "#define " + name + "\n" : "#define " + name + " " + value + "\n");
    if (!pieces.empty())
        pieces.push_back("#line " + std::to_string(line) + "\n");
    pieces.push_back(source.substr(bodyStart));
    return pieces;
}

GLEffectPass::GLEffectPass(BaseGLDevice* device, const std::string& name, const api::EffectDefinitions& definitions)
    : shared::EffectPass(name, definitions),
      m_device(device),
      m_blendState(device->getGLBlendState(api::BlendStateDescription{})),
      m_rasterizerState(device->getGLRasterizerState(api::RasterizerStateDescription{})),
      m_depthStencilState(device->getGLDepthStencilState(api::DepthStencilStateDescription{})),
      m_preferredVersions(buildPreferredShaderVersion(device))
{
}

GLEffectPass::~GLEffectPass()
{
    deleteProgram();
}

void GLEffectPass::deleteProgram()
{
    if (m_program == 0)
        return;
    if (GLContext* context = m_device->getImmediateContext())
        context->programWasDeleted(m_program);
    m_device->gl().glDeleteProgram(m_program);
    m_program = 0;
}

api::IBlendState* GLEffectPass::getBlendState() const
{
    return m_blendState;
}

api::IDepthStencilState* GLEffectPass::getDepthStencilState() const
{
    return m_depthStencilState;
}

api::IRasterizerState* GLEffectPass::getRasterizerState() const
{
    return m_rasterizerState;
}

api::ISamplerState* GLEffectPass::getSamplerState(unsigned slot) const
{
    if (slot < m_samplerStates.size())
        return m_samplerStates[slot];
    return m_device->getGLSamplerState(api::SamplerStateDescription{});
}

void GLEffectPass::setInputLayout(const std::vector<shared::InputLayoutElement>& layout)
{
    m_inputLayout = layout;
}

void GLEffectPass::setConstantBufferLayout(unsigned slot, const shared::ConstantBufferLayout& layout)
{
    if (m_constantBufferLayouts.size() < slot + 1u)
        m_constantBufferLayouts.resize(slot + 1u);
    if (m_glBufferLayouts.size() < slot + 1u)
        m_glBufferLayouts.resize(slot + 1u);
    m_constantBufferLayouts[slot] = layout;
}

void GLEffectPass::setSamplerState(unsigned slot, api::ISamplerState* state)
{
    if (m_samplerStates.size() < slot + 1u)
        m_samplerStates.resize(slot + 1u, m_device->getGLSamplerState(api::SamplerStateDescription{}));
    m_samplerStates[slot] = state;
}

void GLEffectPass::setBlendState(api::IBlendState* state)
{
    m_blendState = state;
}

void GLEffectPass::setRasterizerState(api::IRasterizerState* state)
{
    m_rasterizerState = state;
}

void GLEffectPass::setDepthStencilState(api::IDepthStencilState* state)
{
    m_depthStencilState = state;
}

void GLEffectPass::setPassDefinitions(const api::EffectDefinitions& definitions)
{
    m_passDefinitions = definitions;
}

bool GLEffectPass::addShaderFromSource(const std::string&, shared::ShaderType type,
                                       const api::EffectDefinitions& definitions, const std::string& source)
{
    const GLFunctions& gl = m_device->gl();
    const GLuint shader = gl.glCreateShader(type == shared::ShaderTypeVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    if (shader == 0)
        return false;
    const api::EffectDefinitions merged =
        api::EffectDefinitions::merge(api::EffectDefinitions(getEffectDefinitions()), m_passDefinitions, definitions);
    const std::vector<std::string> pieces = AssembleShaderSource(source, merged);
    std::vector<const GLchar*> texts;
    std::vector<GLint> lengths;
    for (const std::string& piece : pieces) {
        texts.push_back(piece.data());
        lengths.push_back(static_cast<GLint>(piece.size()));
    }
    gl.glShaderSource(shader, static_cast<GLsizei>(pieces.size()), texts.data(), lengths.data());
    gl.glCompileShader(shader);

    GLint compiled = GL_FALSE;
    GLint logLength = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0) {
        std::string log(static_cast<std::size_t>(logLength) + 1, '\0');
        gl.glGetShaderInfoLog(shader, logLength + 1, nullptr, log.data());
        log.resize(std::char_traits<char>::length(log.c_str()));
        if (compiled)
            F2::GetLogger()->warn("{}", log);
        else
            F2::GetLogger()->error("{}", log);
        if (!compiled && gl.glGetShaderSource) {
            GLint sourceLength = 0;
            gl.glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &sourceLength);
            std::string full(static_cast<std::size_t>(std::max(sourceLength, 0)) + 1, '\0');
            gl.glGetShaderSource(shader, sourceLength + 1, nullptr, full.data());
            full.resize(std::char_traits<char>::length(full.c_str()));
            F2::GetLogger()->trace("{}", full);
        }
    }
    if (!compiled) {
        gl.glDeleteShader(shader);
        return false;
    }
    m_shaders.push_back(shader);
    return true;
}

bool GLEffectPass::addShaderFromFile(const std::string& name, shared::ShaderType type,
                                     const api::EffectDefinitions& definitions, const std::string& path)
{
    const api::EffectDefinitions merged =
        api::EffectDefinitions::merge(api::EffectDefinitions(getEffectDefinitions()), m_passDefinitions, definitions);
    const unsigned cached = m_device->getCachedShader(path, merged);
    if (cached != BaseGLDevice::ShaderNotFound) {
        m_shaders.push_back(cached);
        return true;
    }
    std::optional<std::string> text = m_device->loadShaderSource(path);
    if (!text) {
        F2::GetLogger()->error("Failed to load '" + name + "' from '" + path + "'");
        return false;
    }
    if (!addShaderFromSource(name, type, definitions, *text)) {
        F2::GetLogger()->critical("Failed to compile shader '{}' {}", path, merged.toString());
        return false;
    }
    m_device->addCachedShader(path, merged, m_shaders.back());
    return true;
}

bool GLEffectPass::finalizePass()
{
    const GLFunctions& gl = m_device->gl();
    if (m_shaders.size() < 2) {
        F2::GetLogger()->error("Not enough shaders provided. Linking will fail");
        return false;
    }
    m_program = gl.glCreateProgram();
    if (m_program == 0) {
        F2::GetLogger()->error("Failed to create OpenGL program");
        return false;
    }
    for (const shared::InputLayoutElement& element : m_inputLayout)
        gl.glBindAttribLocation(m_program, element.index, element.name.c_str());
    for (unsigned shader : m_shaders)
        gl.glAttachShader(m_program, shader);
    gl.glLinkProgram(m_program);

    GLint linked = GL_FALSE;
    GLint logLength = 0;
    gl.glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    gl.glGetProgramiv(m_program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0) {
        std::string log(static_cast<std::size_t>(logLength) + 1, '\0');
        gl.glGetProgramInfoLog(m_program, logLength + 1, nullptr, log.data());
        log.resize(std::char_traits<char>::length(log.c_str()));
        if (linked)
            F2::GetLogger()->trace("{}", log);
        else
            F2::GetLogger()->error("{}", log);
    }
    if (!linked) {
        gl.glDeleteProgram(m_program);
        m_program = 0;
        return false;
    }
    buildUniformsLayout();
    return true;
}

void GLEffectPass::resetPass()
{
    m_passDefinitions = api::EffectDefinitions();
    m_inputLayout.clear();
    m_constantBufferLayouts.clear();
    m_samplerStates.clear();
    m_blendState = m_device->getGLBlendState(api::BlendStateDescription{});
    m_rasterizerState = m_device->getGLRasterizerState(api::RasterizerStateDescription{});
    m_depthStencilState = m_device->getGLDepthStencilState(api::DepthStencilStateDescription{});
    m_shaders.clear();
    deleteProgram();
    m_glBufferLayouts.clear();
}

unsigned GLEffectPass::getAttributeLocation(const std::string& name) const
{
    for (const shared::InputLayoutElement& element : m_inputLayout) {
        if (element.name == name)
            return element.index;
    }
    return IGLAttributeSource::NotFound;
}

void GLEffectPass::buildUniformsLayout()
{
    const GLFunctions& gl = m_device->gl();
    m_glBufferLayouts.resize(m_constantBufferLayouts.size());
    if (gl.glGetUniformBlockIndex) {
        // Some drivers resolve the entry point for contexts without uniform blocks and answer
        // garbage: an index counts only below the program's number of active blocks.
        GLint activeBlocks = 0;
        gl.glGetProgramiv(m_program, GL_ACTIVE_UNIFORM_BLOCKS, &activeBlocks);
        if (gl.glGetError && gl.glGetError() != GL_NO_ERROR)
            activeBlocks = 0;
        for (std::size_t i = 0; i < m_constantBufferLayouts.size(); ++i) {
            GLuint index = gl.glGetUniformBlockIndex(m_program, m_constantBufferLayouts[i].name.c_str());
            if (index >= static_cast<GLuint>(std::max(activeBlocks, 0)))
                index = GL_INVALID_INDEX;
            m_glBufferLayouts[i].blockIndex = index;
            if (index != GL_INVALID_INDEX && gl.glUniformBlockBinding)
                gl.glUniformBlockBinding(m_program, index, static_cast<GLuint>(i));
        }
    }
    for (std::size_t i = 0; i < m_glBufferLayouts.size(); ++i) {
        GLBufferLayout& layout = m_glBufferLayouts[i];
        if (layout.blockIndex != InvalidIndex)
            continue;
        std::uint32_t offset = 0;
        for (const shared::ConstantBufferLayoutElement& element : m_constantBufferLayouts[i].elements) {
            const GLint location = gl.glGetUniformLocation(m_program, element.name.c_str());
            // An unknown type reads nothing and takes no room.
            const Setter setter = element.type < shared::ConstantTypeCount ? setters[element.type] : nullptr;
            const std::uint64_t bytes = std::uint64_t{element.count} * shared::ConstantTypeByteSize(element.type);
            layout.elements.push_back(
                GLLayoutElement{setter ? location : -1, element.count, offset, setter, bytes});
            if (location < 0)
                F2::GetLogger()->trace("Failed to resolve uniform named '" + element.name +
                                       "'. Updates for this uniform will be silently ignored");
            offset = static_cast<std::uint32_t>(std::min<std::uint64_t>(offset + bytes, 0xFFFFFFFFu));
        }
    }
}

void GLEffectPass::setConstantBuffer(unsigned slot, GLBuffer* buffer)
{
    if (!buffer || slot >= m_glBufferLayouts.size())
        return;
    GLBufferLayout& layout = m_glBufferLayouts[slot];
    GLContext* context = m_device->getImmediateContext();
    if (layout.blockIndex != InvalidIndex && buffer->getName() != 0) {
        context->bindUniformBuffer(slot, buffer->getName());
        return;
    }
    // Another buffer whose counter happens to match still holds other data.
    if (layout.lastUploadedVersion == buffer->getModificationCounter() &&
        layout.lastUploadedBuffer == buffer->getSerial())
        return;
    const std::uint64_t size = buffer->getBufferDescription().size;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer->mapMemory(0, size, api::BufferMapRead));
    if (!bytes)
        return;
    context->bindProgram(m_program);
    const GLFunctions& gl = m_device->gl();
    for (const GLLayoutElement& element : layout.elements) {
        // Elements the buffer is too short for are skipped rather than read past its end.
        if (element.location < 0 || std::uint64_t{element.offset} + element.bytes > size)
            continue;
        element.setter(gl, element.location, static_cast<GLsizei>(element.count), bytes, element.offset);
    }
    buffer->unmapMemory(const_cast<std::uint8_t*>(bytes));
    layout.lastUploadedVersion = buffer->getModificationCounter();
    layout.lastUploadedBuffer = buffer->getSerial();
}

} // namespace F2::renderer::GL
