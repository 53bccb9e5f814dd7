#pragma once

#include <cstdint>
#include <vector>

#include "f2/media/audio/AudioHeaders.h"
#include "f2/media/audio/IAudioDecoder.h"

struct OpusMSDecoder;

namespace F2::media::audio {

class OpusDecoder : public IAudioDecoder {
public:
    explicit OpusDecoder(const std::vector<std::uint8_t>& codecPrivate);
    ~OpusDecoder() override;
    OpusDecoder(const OpusDecoder&) = delete;
    OpusDecoder& operator=(const OpusDecoder&) = delete;

    bool isDecoderReady() const override { return m_decoder != nullptr; }
    std::uint32_t getChannelsCount() const override { return m_channels; }
    std::uint32_t getSamplesRate() const override { return SampleRate; }
    AudioDecodeResult decode(const IMediaStream* stream, std::uint64_t offset, std::uint64_t size,
                             ISoundSink* sink) override;
    void flush(ISoundSink* sink) override;
    void reset() override;
    void downmixToStereo(bool enable) override { m_downmix = enable; }
    void setPlayableFrames(std::uint64_t frames) override { m_framesLeft = frames; }

    const OpusHeader& header() const { return m_header; }

private:
    bool applyGain();

    static constexpr int kMaxFrameSamples = 5760; // 120 ms at 48 kHz, per channel

    OpusHeader m_header;
    OpusMSDecoder* m_decoder = nullptr;
    std::uint32_t m_channels = 0;
    std::vector<std::int16_t> m_pcm;
    std::uint64_t m_waiting = 0; // decoded samples of the current packet, after any downmix
    std::uint64_t m_readPos = 0;
    std::vector<std::int16_t> m_period;
    std::uint64_t m_periodFill = 0;
    std::vector<std::uint8_t> m_packet;
    bool m_downmix = false;
    // Decoder delay still to drop: the header's pre-skip, again after every reset.
    std::uint64_t m_skip = 0;
    std::uint64_t m_framesLeft = UINT64_MAX;
};

} // namespace F2::media::audio
