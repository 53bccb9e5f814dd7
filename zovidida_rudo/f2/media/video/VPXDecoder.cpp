#include "f2/media/video/VPXDecoder.h"

#include <vpx/vp8dx.h>

#include "mv/utils/log/Logger.h"

namespace F2::media::video {

namespace {
constexpr unsigned kDecoderThreads = 4;

std::uint32_t ChromaSize(std::uint32_t size, unsigned shift)
{
    return shift == 0 ? size : (size + 1) >> shift;
}
} // namespace

VPXDecoder::VPXDecoder(const std::string& codecId)
{
    if (codecId == "V_VP8")
        m_iface = vpx_codec_vp8_dx();
    else if (codecId == "V_VP9")
        m_iface = vpx_codec_vp9_dx();
    else
        return;

    m_context = std::make_unique<vpx_codec_ctx_t>();
    vpx_codec_dec_cfg_t config{};
    config.threads = kDecoderThreads;
    config.w = 0;
    config.h = 0;
    const vpx_codec_err_t result = vpx_codec_dec_init(m_context.get(), m_iface, &config, 0);
    if (result != VPX_CODEC_OK) {
        m_iface = nullptr;
        F2::GetLogger()->error("Failed to initialize VPX: {}", vpx_codec_err_to_string(result));
        return;
    }
    m_contextInitialised = true;
}

VPXDecoder::~VPXDecoder()
{
    if (m_contextInitialised)
        vpx_codec_destroy(m_context.get());
}

void VPXDecoder::decode(const IMediaStream* stream, std::uint64_t offset, std::uint64_t size,
                        const std::function<void(const VideoFrame&)>& onFrame)
{
    if (m_iface == nullptr || stream == nullptr)
        return;
    if (size > kMaxVideoFrameSize) {
        F2::GetLogger()->error("Video frame of {} bytes exceeds the limit of {}", size, kMaxVideoFrameSize);
        return;
    }
    if (m_buffer.size() < size)
        m_buffer.resize(size);
    const std::uint64_t got = stream->read(offset, size, m_buffer.data());
    if (got != size) {
        // Decoding stale bytes would corrupt the picture and every picture predicted from it.
        F2::GetLogger()->error("Short read of video frame at {}: {} of {} bytes", offset, got, size);
        return;
    }

    const vpx_codec_err_t result =
        vpx_codec_decode(m_context.get(), m_buffer.data(), static_cast<unsigned int>(size), nullptr, 0);
    if (result != VPX_CODEC_OK) {
        m_iface = nullptr;
        F2::GetLogger()->error("Failed to decode frame: {}", vpx_codec_err_to_string(result));
        return;
    }

    vpx_codec_iter_t iter = nullptr;
    while (const vpx_image_t* image = vpx_codec_get_frame(m_context.get(), &iter)) {
        if (image->fmt != VPX_IMG_FMT_I420 || image->bit_depth != 8)
            return;
        if (image->d_w != m_width || image->d_h != m_height) {
            if (m_width != 0)
                F2::GetLogger()->info("Video size changed from {}x{} to {}x{}", m_width, m_height, image->d_w,
                                      image->d_h);
            m_width = image->d_w;
            m_height = image->d_h;
            if (m_sizeChanged)
                m_sizeChanged(m_width, m_height);
        }
        VideoFrame frame;
        frame.format = 0;
        frame.width = image->d_w;
        frame.height = image->d_h;
        for (int p = 0; p < 3; ++p) {
            frame.planes[p] = image->planes[p];
            frame.strides[p] = image->stride[p];
        }
        frame.planeWidths[0] = image->d_w;
        frame.planeHeights[0] = image->d_h;
        frame.planeWidths[1] = frame.planeWidths[2] = ChromaSize(image->d_w, image->x_chroma_shift);
        frame.planeHeights[1] = frame.planeHeights[2] = ChromaSize(image->d_h, image->y_chroma_shift);
        if (onFrame)
            onFrame(frame);
    }
}

} // namespace F2::media::video
