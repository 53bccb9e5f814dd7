#include "f2-platforms/renderer/GL/GLDevices.h"

#include <algorithm>
#include <cstring>

#include "f2-platforms/renderer/GL/GLContext.h"
#include "f2-platforms/renderer/GL/GLEffectPass.h"
#include "f2-platforms/renderer/GL/GLFramebuffer.h"
#include "f2-platforms/renderer/GL/GLTexture2D.h"

namespace F2::renderer::GL {

namespace {

const char* const CaptureVertexShader = R"(#version 100
precision highp float;
attribute vec2 a_position;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = vec4(a_position.x, a_position.y, 0.0, 1.0);
    v_texCoord = vec2((a_position.x + 1.0) / 2.0, (1.0 - a_position.y) / 2.0);
}
)";

const char* const CaptureFragmentShader = R"(#version 100
precision mediump float;
varying mediump vec2 v_texCoord;
uniform sampler2D s_texture;
void main()
{
    gl_FragColor = texture2D(s_texture, v_texCoord);
}
)";

GLint queryInt(const GLFunctions& gl, GLenum name)
{
    GLint value = 0;
    gl.glGetIntegerv(name, &value);
    if (gl.glGetError && gl.glGetError() != GL_NO_ERROR)
        value = 0;
    return value;
}

void readDesktopUniformLimits(const GLFunctions& gl, api::DeviceCapabilities& capabilities)
{
    capabilities.maxVertexUniformVectors = queryInt(gl, GL_MAX_VERTEX_UNIFORM_COMPONENTS) / 4;
    capabilities.maxFragmentUniformVectors = queryInt(gl, GL_MAX_FRAGMENT_UNIFORM_COMPONENTS) / 4;
}

void readESUniformLimits(const GLFunctions& gl, api::DeviceCapabilities& capabilities)
{
    capabilities.maxVertexUniformVectors = queryInt(gl, GL_MAX_VERTEX_UNIFORM_VECTORS);
    capabilities.maxFragmentUniformVectors = queryInt(gl, GL_MAX_FRAGMENT_UNIFORM_VECTORS);
}

// Reads width x height x bytes through a pixel-pack buffer; read issues the GL read into it.
template <typename Read>
bool readThroughPackBuffer(const GLFunctions& gl, std::size_t size, std::vector<std::uint8_t>& out, Read read)
{
    if (!gl.glMapBuffer)
        return false;
    GLuint buffer = 0;
    gl.glGenBuffers(1, &buffer);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    gl.glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_STREAM_READ);
    read(nullptr);
    bool mapped = false;
    if (const void* bytes = gl.glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY)) {
        out.assign(static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + size);
        gl.glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        mapped = true;
    }
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    gl.glDeleteBuffers(1, &buffer);
    return mapped;
}

// Rows are read tightly packed; the context's pack state is put back afterwards.
class PackAlignment {
public:
    explicit PackAlignment(const GLFunctions& gl) : m_gl(gl)
    {
        m_gl.glGetIntegerv(GL_PACK_ALIGNMENT, &m_previous);
        m_gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }
    ~PackAlignment() { m_gl.glPixelStorei(GL_PACK_ALIGNMENT, m_previous > 0 ? m_previous : 4); }

private:
    const GLFunctions& m_gl;
    GLint m_previous = 4;
};

} // namespace

BaseGLDevice::ImageData ReadFramebufferPixels(const BaseGLDevice* device, const api::IFramebuffer* framebuffer,
                                              bool usePackBuffer)
{
    BaseGLDevice::ImageData result;
    const auto* glFramebuffer = dynamic_cast<const GLFramebuffer*>(framebuffer);
    GLContext* context = device->getImmediateContext();
    if (!glFramebuffer || !context)
        return result;
    const GLFunctions& gl = device->gl();
    GLFramebuffer* previous = context->getBindedFrameBuffer();
    if (glFramebuffer->getName() != 0)
        context->bindDrawFramebuffer(const_cast<GLFramebuffer*>(glFramebuffer));
    const std::uint32_t w = glFramebuffer->getDescription().width;
    const std::uint32_t h = glFramebuffer->getDescription().height;
    const std::size_t size = std::size_t{w} * h * 4;
    {
        PackAlignment alignment(gl);
        const auto read = [&](void* target) {
            gl.glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE,
                            target);
        };
        if (usePackBuffer) {
            if (size > 0 && readThroughPackBuffer(gl, size, result.pixels, read)) {
                result.width = w;
                result.height = h;
                result.format = api::TextureFormatRGBA8;
            }
        } else {
            result.width = w;
            result.height = h;
            result.format = api::TextureFormatRGBA8;
            result.pixels.assign(size, 0);
            read(result.pixels.data());
        }
    }
    context->bindDrawFramebuffer(previous);
    if (h > 1 && !result.pixels.empty()) {
        const std::size_t row = std::size_t{w} * 4;
        std::vector<std::uint8_t> temporary(row);
        for (std::uint32_t r = 0; r < h / 2; ++r) {
            std::uint8_t* a = result.pixels.data() + r * row;
            std::uint8_t* b = result.pixels.data() + (h - 1 - r) * row;
            std::memcpy(temporary.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, temporary.data(), row);
        }
    }
    return result;
}

BaseGLDevice::ImageData ReadTexturePixels(const BaseGLDevice* device, const api::ITexture2D* texture,
                                          bool usePackBuffer)
{
    BaseGLDevice::ImageData result;
    const auto* glTexture = dynamic_cast<const GLTexture2D*>(texture);
    GLContext* context = device->getImmediateContext();
    if (!glTexture || !context)
        return result;
    const GLTextureFormat& format = glTexture->getFormat();
    // Block-compressed formats have no pixel format GL could read into.
    if (format.pixelFormat == 0 || format.dataType == 0)
        return result;
    const GLFunctions& gl = device->gl();
    const std::uint32_t w = glTexture->getDescription().width;
    const std::uint32_t h = glTexture->getDescription().height;
    const std::size_t size = std::size_t{format.bitsPerPixel} / 8 * w * h;
    context->bindTexture(0, const_cast<GLTexture2D*>(glTexture));
    PackAlignment alignment(gl);
    const auto read = [&](void* target) {
        gl.glGetTexImage(GL_TEXTURE_2D, 0, format.pixelFormat, format.dataType, target);
    };
    if (usePackBuffer) {
        if (size > 0 && readThroughPackBuffer(gl, size, result.pixels, read)) {
            result.width = w;
            result.height = h;
            result.format = glTexture->getDescription().format;
        }
    } else {
        result.width = w;
        result.height = h;
        result.format = glTexture->getDescription().format;
        result.pixels.assign(size, 0);
        read(result.pixels.data());
    }
    return result;
}

OpenGL2Device::OpenGL2Device(GLFunctions&& functions) : BaseGLDevice(APIOpenGL2, std::move(functions))
{
    readDesktopUniformLimits(gl(), m_capabilities);
    m_features.fullTextureUploads = false;
    m_features.fullBufferUploads = false;
    m_features.nonPowerOfTwoTextures = true;
}

BaseGLDevice::ImageData OpenGL2Device::readImageData(const api::ITexture2D* texture) const
{
    return ReadTexturePixels(this, texture, m_features.pixelBufferObjects);
}

BaseGLDevice::ImageData OpenGL2Device::readFramebufferData(const api::IFramebuffer* framebuffer) const
{
    return ReadFramebufferPixels(this, framebuffer, m_features.pixelBufferObjects);
}

OpenGL3Device::OpenGL3Device(GLFunctions&& functions) : BaseGLDevice(APIOpenGL3, std::move(functions))
{
    readDesktopUniformLimits(gl(), m_capabilities);
    m_features.fullTextureUploads = false;
    m_features.fullBufferUploads = false;
    m_features.nonPowerOfTwoTextures = true;
}

BaseGLDevice::ImageData OpenGL3Device::readImageData(const api::ITexture2D* texture) const
{
    return ReadTexturePixels(this, texture, true);
}

BaseGLDevice::ImageData OpenGL3Device::readFramebufferData(const api::IFramebuffer* framebuffer) const
{
    return ReadFramebufferPixels(this, framebuffer, true);
}

ESTextureCapture::~ESTextureCapture() = default;

BaseGLDevice::ImageData ESTextureCapture::read(BaseGLDevice* device, const api::ITexture2D* texture)
{
    const auto* glTexture = dynamic_cast<const GLTexture2D*>(texture);
    GLContext* context = device->getImmediateContext();
    if (!glTexture || !context)
        return {};
    const GLFunctions& gl = device->gl();
    const std::uint32_t w = glTexture->getDescription().width;
    const std::uint32_t h = glTexture->getDescription().height;

    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glGenRenderbuffers(1, &renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);

    if (!m_pass) {
        m_pass = std::make_unique<GLEffectPass>(device, "capture_pass", api::EffectDefinitions());
        m_pass->setInputLayout({shared::InputLayoutElement{"a_position", 0, 1}});
        m_pass->addShaderFromSource("vertex_capture", shared::ShaderTypeVertex, {}, CaptureVertexShader);
        m_pass->addShaderFromSource("fragment_capture", shared::ShaderTypeFragment, {}, CaptureFragmentShader);
        m_pass->finalizePass();
    }
    context->bindProgram(m_pass->getProgram());
    context->setViewport({0, 0, w, h});
    context->setScissorsRect({0, 0, w, h});
    if (m_quadBuffer == 0) {
        // Extremes of the byte range: GL 2 and ES 2 normalise signed bytes as (2c + 1) / 255,
        // which takes 1 and -1 nearly to 0; 127 and -128 give 1.0 and -1.0 under that rule and
        // under the later c / 127 one alike.
        static const GLbyte corners[8] = {-128, 127, -128, -128, 127, 127, 127, -128};
        gl.glGenBuffers(1, &m_quadBuffer);
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffer);
        gl.glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    } else {
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffer);
    }
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 2, GL_BYTE, GL_TRUE, 2, nullptr);
    context->bindTexture(0, const_cast<GLTexture2D*>(glTexture));
    gl.glBindTexture(GL_TEXTURE_2D, glTexture->getName());
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);

    GLFramebuffer target(device);
    target.updateDefaultFramebufferGeometry(w, h);
    BaseGLDevice::ImageData result = device->readFramebufferData(&target);

    gl.glDeleteRenderbuffers(1, &renderbuffer);
    gl.glDeleteFramebuffers(1, &framebuffer);
    return result;
}

ES2Device::ES2Device(GLFunctions&& functions) : BaseGLDevice(APIES2, std::move(functions))
{
    readESUniformLimits(gl(), m_capabilities);
    m_features.nonPowerOfTwoTextures = false;
    m_capabilities.sizedTextureFormats = false;
    m_features.reservedB = false;
    if (HasGLExtension(getExtensions(), "GL_OES_standard_derivatives"))
        m_definitions.add("SHADER_DERIVATIVES_SUPPORTED");
}

BaseGLDevice::ImageData ES2Device::readImageData(const api::ITexture2D* texture) const
{
    return m_capture.read(const_cast<ES2Device*>(this), texture);
}

BaseGLDevice::ImageData ES2Device::readFramebufferData(const api::IFramebuffer* framebuffer) const
{
    return ReadFramebufferPixels(this, framebuffer, m_features.pixelBufferObjects);
}

std::unique_ptr<shared::EffectPass> ES2Device::createEffectPass(const std::string& name,
                                                                const api::EffectDefinitions& definitions)
{
    return BaseGLDevice::createEffectPass(name,
                                          api::EffectDefinitions::merge(api::EffectDefinitions(definitions), m_definitions));
}

ES3Device::ES3Device(GLFunctions&& functions) : BaseGLDevice(APIES3, std::move(functions))
{
    readESUniformLimits(gl(), m_capabilities);
    m_features.fullTextureUploads = false;
    m_features.fullBufferUploads = false;
    m_features.nonPowerOfTwoTextures = true;
}

BaseGLDevice::ImageData ES3Device::readImageData(const api::ITexture2D* texture) const
{
    return m_capture.read(const_cast<ES3Device*>(this), texture);
}

BaseGLDevice::ImageData ES3Device::readFramebufferData(const api::IFramebuffer* framebuffer) const
{
    return ReadFramebufferPixels(this, framebuffer, true);
}

} // namespace F2::renderer::GL
