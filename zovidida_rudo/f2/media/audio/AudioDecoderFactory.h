#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "f2/media/audio/IAudioDecoder.h"

namespace F2::media::audio {

class AudioDecoderFactory {
public:
    static std::size_t GetAvailableDecodersCount();
    static bool DecoderIsSupported(const std::string& codecId);
    // Returned even when set-up failed; callers check isDecoderReady(). Null for unknown ids.
    static std::unique_ptr<IAudioDecoder> CreateDecoder(const std::string& codecId,
                                                        const std::vector<std::uint8_t>& codecPrivate);
    static const std::vector<std::string>& GetDecodersList();
};

} // namespace F2::media::audio
