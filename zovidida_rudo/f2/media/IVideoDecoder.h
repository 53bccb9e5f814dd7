#pragma once

#include <cstdint>
#include <functional>

#include "f2/media/IMediaStream.h"

namespace F2::media {

// One decoded picture; the pixel memory belongs to the decoder and lives for the callback only.
struct VideoFrame {
    std::uint32_t format = 0; // 0: planar YUV 4:2:0, 8-bit samples
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    std::int64_t strides[3] = {0, 0, 0};
    std::uint32_t planeWidths[3] = {0, 0, 0};
    std::uint32_t planeHeights[3] = {0, 0, 0};
};

class IVideoDecoder {
public:
    virtual ~IVideoDecoder() = default;
    virtual bool isDecoderReady() const = 0;
    virtual void decode(const IMediaStream* stream, std::uint64_t offset, std::uint64_t size,
                        const std::function<void(const VideoFrame&)>& onFrame) = 0;
};

} // namespace F2::media
