#include "f2-platforms/renderer/GL/GLTokenLookups.h"

namespace F2::renderer::GL {

const std::uint32_t GLTokenLookups::topology[api::TopologyCount] = {
    GL_POINTS,         GL_LINES,          GL_LINE_STRIP,           GL_TRIANGLES,
    GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN,   GL_LINES_ADJACENCY,      GL_LINE_STRIP_ADJACENCY,
    GL_TRIANGLES_ADJACENCY, GL_TRIANGLE_STRIP_ADJACENCY,
};

const std::uint64_t GLTokenLookups::dataType[api::DataTypeCount] = {
    GL_BYTE,
    GL_UNSIGNED_BYTE,
    GL_SHORT,
    GL_UNSIGNED_SHORT,
    GL_UNSIGNED_SHORT_5_6_5,
    GL_UNSIGNED_SHORT_4_4_4_4,
    GL_UNSIGNED_SHORT_5_5_5_1,
    GL_INT,
    GL_UNSIGNED_INT,
    GL_UNSIGNED_INT_24_8,
    GL_HALF_FLOAT,
    GL_FLOAT,
};

const std::uint64_t GLTokenLookups::dataElementSize[api::DataTypeCount] = {1, 1, 2, 2, 2, 2, 2, 4, 4, 4, 2, 4};

const std::uint64_t GLTokenLookups::textureFilter[6] = {
    GL_NEAREST,
    GL_LINEAR,
    GL_NEAREST_MIPMAP_NEAREST,
    GL_NEAREST_MIPMAP_LINEAR,
    GL_LINEAR_MIPMAP_NEAREST,
    GL_LINEAR_MIPMAP_LINEAR,
};

const std::uint64_t GLTokenLookups::textureWrapMode[4] = {GL_CLAMP_TO_EDGE, GL_REPEAT, GL_MIRRORED_REPEAT, 0};

const std::uint64_t GLTokenLookups::blendFunc[10] = {
    GL_ZERO,      GL_ONE,       GL_SRC_COLOR,           GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR,
    GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
};

const std::uint64_t GLTokenLookups::blendOp[4] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, 0};

const std::uint64_t GLTokenLookups::comparisionFunc[8] = {
    GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS,
};

const std::uint64_t GLTokenLookups::stencilOp[8] = {
    GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP, GL_INVERT,
};

const std::uint64_t GLTokenLookups::face[4] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK, 0};

const std::uint64_t GLTokenLookups::fillMode[4] = {GL_POINT, GL_LINE, GL_FILL, 0};

const std::uint64_t GLTokenLookups::bufferMapMode[4] = {GL_READ_ONLY, GL_WRITE_ONLY, GL_READ_WRITE, GL_WRITE_ONLY};

const std::uint32_t GLTokenLookups::bufferRangeFlags[4] = {
    GL_MAP_READ_BIT,
    GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT,
    GL_MAP_READ_BIT | GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT,
    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT,
};

} // namespace F2::renderer::GL
