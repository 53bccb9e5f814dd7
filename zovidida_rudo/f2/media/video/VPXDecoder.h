#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vpx/vpx_decoder.h>

#include "f2/media/IVideoDecoder.h"

namespace F2::media::video {

// Largest compressed picture read from a file; anything bigger is refused, not allocated.
constexpr std::uint64_t kMaxVideoFrameSize = 32u << 20;

// VP8 and VP9 through libvpx. Broken for good after the first decoding error.
class VPXDecoder : public IVideoDecoder {
public:
    using SizeChangedCallback = std::function<void(std::uint32_t width, std::uint32_t height)>;

    explicit VPXDecoder(const std::string& codecId);
    ~VPXDecoder() override;
    VPXDecoder(const VPXDecoder&) = delete;
    VPXDecoder& operator=(const VPXDecoder&) = delete;

    bool isDecoderReady() const override { return m_iface != nullptr; }
    void decode(const IMediaStream* stream, std::uint64_t offset, std::uint64_t size,
                const std::function<void(const VideoFrame&)>& onFrame) override;

    // Called before the first picture of a new displayed size is handed out (also for the very
    // first picture), so the owner can recreate what depends on the size.
    void setSizeChangedCallback(SizeChangedCallback callback) { m_sizeChanged = std::move(callback); }
    std::uint32_t getFrameWidth() const { return m_width; }
    std::uint32_t getFrameHeight() const { return m_height; }
    std::size_t bufferCapacity() const { return m_buffer.size(); }

private:
    vpx_codec_iface_t* m_iface = nullptr;
    std::unique_ptr<vpx_codec_ctx_t> m_context;
    bool m_contextInitialised = false;
    std::vector<std::uint8_t> m_buffer;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    SizeChangedCallback m_sizeChanged;
};

} // namespace F2::media::video
