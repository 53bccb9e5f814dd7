#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "f2/media/IVideoDecoder.h"

namespace F2::media::video {

class VideoDecoderFactory {
public:
    static std::size_t GetAvailableDecodersCount();
    static bool DecoderIsSupported(const std::string& codecId);
    // The codec-private bytes are not needed by VP8 or VP9. Returned even when set-up failed.
    static std::unique_ptr<IVideoDecoder> CreateDecoder(const std::string& codecId,
                                                        const std::vector<std::uint8_t>& codecPrivate);
    static const std::vector<std::string>& GetDecodersList();
};

} // namespace F2::media::video
