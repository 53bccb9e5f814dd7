#pragma once

#include <cstdint>

#include "f2-platforms/renderer/GL/GLFunctions.h"
#include "f2/renderer/api/Enums.h"

namespace F2::renderer::GL {

// Byte size of an image of one format; unsigned 32-bit like GL's own size arguments.
using AreaSizeFunction = std::uint32_t (*)(std::uint32_t width, std::uint32_t height);

// How one renderer texture format is uploaded.
struct GLTextureFormat {
    GLenum internalFormat = 0;
    GLenum pixelFormat = 0; // 0 for compressed formats
    GLenum dataType = 0;    // 0 for compressed formats
    std::uint32_t bitsPerPixel = 0;
    AreaSizeFunction areaSize = nullptr;
    bool compressed = false;

    // The record from the table of the device's API: sized or unsized internal formats on ES 2,
    // single- and two-channel formats as red/red-green on OpenGL 3 and ES 3. Values outside
    // the table give the record of value 0.
    static const GLTextureFormat& GetGLFormat(api::TextureFormat format, API api, bool explicitFormats);

    // Byte size in 64 bits, for callers that must not let a huge image wrap around.
    std::uint64_t areaSize64(std::uint32_t width, std::uint32_t height) const;
};

namespace area_size {
extern const AreaSizeFunction area_size_functions[api::TextureFormatCount];
}

const GLTextureFormat* getES2ExplicitLookup();
const GLTextureFormat* getES2ImplicitLookup();
const GLTextureFormat* getExplicitLookup2();
const GLTextureFormat* getExplicitLookup3();

} // namespace F2::renderer::GL
