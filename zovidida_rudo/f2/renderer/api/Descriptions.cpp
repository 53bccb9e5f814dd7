#include "f2/renderer/api/Descriptions.h"

#include <cmath>

namespace F2::renderer::api {

namespace {
bool nearlyEqual(float a, float b)
{
    return a == b || std::fabs(a - b) < FLT_EPSILON;
}
} // namespace

bool operator==(const SamplerStateDescription& a, const SamplerStateDescription& b)
{
    return a.minFilter == b.minFilter && a.magFilter == b.magFilter && a.wrapU == b.wrapU && a.wrapV == b.wrapV &&
           a.wrapW == b.wrapW && nearlyEqual(a.lodBias, b.lodBias) && nearlyEqual(a.minLod, b.minLod) &&
           nearlyEqual(a.maxLod, b.maxLod) && a.anisotropy == b.anisotropy;
}

} // namespace F2::renderer::api
