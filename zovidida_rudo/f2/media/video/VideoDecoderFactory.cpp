#include "f2/media/video/VideoDecoderFactory.h"

#include "f2/media/video/VPXDecoder.h"

namespace F2::media::video {

std::size_t VideoDecoderFactory::GetAvailableDecodersCount() { return 2; }

bool VideoDecoderFactory::DecoderIsSupported(const std::string& codecId)
{
    return codecId == "V_VP8" || codecId == "V_VP9";
}

std::unique_ptr<IVideoDecoder> VideoDecoderFactory::CreateDecoder(const std::string& codecId,
                                                                  const std::vector<std::uint8_t>&)
{
    if (!DecoderIsSupported(codecId))
        return nullptr;
    return std::make_unique<VPXDecoder>(codecId);
}

const std::vector<std::string>& VideoDecoderFactory::GetDecodersList()
{
    static const std::vector<std::string> list{"V_VP8", "V_VP9"};
    return list;
}

} // namespace F2::media::video
