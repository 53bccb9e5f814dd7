#include "f2/media/audio/AudioDecoderFactory.h"

#include "f2/media/audio/OpusDecoder.h"
#include "f2/media/audio/VorbisDecoder.h"

namespace F2::media::audio {

namespace {
constexpr const char* kOpusId = "A_OPUS";
constexpr const char* kVorbisId = "A_VORBIS";
} // namespace

std::size_t AudioDecoderFactory::GetAvailableDecodersCount() { return 2; }

bool AudioDecoderFactory::DecoderIsSupported(const std::string& codecId)
{
    return codecId == kOpusId || codecId == kVorbisId;
}

std::unique_ptr<IAudioDecoder> AudioDecoderFactory::CreateDecoder(const std::string& codecId,
                                                                  const std::vector<std::uint8_t>& codecPrivate)
{
    if (codecId == kOpusId)
        return std::make_unique<OpusDecoder>(codecPrivate);
    if (codecId == kVorbisId)
        return std::make_unique<VorbisDecoder>(codecPrivate);
    return nullptr;
}

const std::vector<std::string>& AudioDecoderFactory::GetDecodersList()
{
    static const std::vector<std::string> list{kOpusId, kVorbisId};
    return list;
}

} // namespace F2::media::audio
