#pragma once

#include <cstdint>
#include <vector>

#include <vorbis/codec.h>

#include "f2/media/audio/IAudioDecoder.h"
#include "f2/media/codecs/LogRateLimiter.h"

namespace F2::media::audio {

class VorbisDecoder : public IAudioDecoder {
public:
    // The libvorbis records of one stream, set up from the three laced header packets.
    class VorbisState {
    public:
        explicit VorbisState(const std::vector<std::uint8_t>& codecPrivate);
        ~VorbisState();
        VorbisState(const VorbisState&) = delete;
        VorbisState& operator=(const VorbisState&) = delete;

        vorbis_info info{};
        vorbis_comment comment{};
        vorbis_dsp_state dsp{};
        vorbis_block block{};
        std::uint32_t channels = 0;
        std::uint32_t rate = 0;
        bool ready = false;

    private:
        bool m_infoInit = false;
        bool m_dspInit = false;
        bool m_blockInit = false;
    };

    explicit VorbisDecoder(const std::vector<std::uint8_t>& codecPrivate);

    bool isDecoderReady() const override { return m_state.ready; }
    std::uint32_t getChannelsCount() const override { return m_state.channels; }
    std::uint32_t getSamplesRate() const override { return m_state.rate; }
    AudioDecodeResult decode(const IMediaStream* stream, std::uint64_t offset, std::uint64_t size,
                             ISoundSink* sink) override;
    void flush(ISoundSink* sink) override;
    void reset() override;
    // Three to eight channels are folded into stereo when enabled, as for Opus.
    void downmixToStereo(bool enable) override { m_downmix = enable; }

    // Float sample to 16 bits, leaving headroom for peaks up to about 1.5; clamps what still
    // overflows and logs it (rate-limited).
    std::int16_t convertSample(float x);

private:
    VorbisState m_state;
    std::vector<std::int16_t> m_period;
    std::vector<std::uint8_t> m_packet;
    LogRateLimiter m_clipLog;
    bool m_downmix = false;
};

} // namespace F2::media::audio
