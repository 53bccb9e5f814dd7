#pragma once

#include <cstdint>

#include "f2-platforms/renderer/GL/GLTokens.h"
#include "f2/renderer/api/Enums.h"

namespace F2::renderer::GL {

// Renderer enumerations to GL values, indexed by the enumeration's number.
struct GLTokenLookups {
    static const std::uint32_t topology[api::TopologyCount];
    static const std::uint64_t dataType[api::DataTypeCount];
    static const std::uint64_t dataElementSize[api::DataTypeCount];
    static const std::uint64_t textureFilter[6];
    static const std::uint64_t textureWrapMode[4];
    static const std::uint64_t blendFunc[10];
    static const std::uint64_t blendOp[4];
    static const std::uint64_t comparisionFunc[8];
    static const std::uint64_t stencilOp[8];
    static const std::uint64_t face[4];
    static const std::uint64_t fillMode[4];
    static const std::uint64_t bufferMapMode[4];
    static const std::uint32_t bufferRangeFlags[4];
};

// Table lookups that tolerate values outside the table (they answer the fallback) so a corrupt
// description never indexes past the end.
template <typename T, std::size_t N>
T lookUpToken(const T (&table)[N], std::uint32_t index, T fallback = 0)
{
    return index < N ? table[index] : fallback;
}

} // namespace F2::renderer::GL
