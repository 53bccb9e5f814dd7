#include "f2/media/audio/OpusDecoder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <opus/opus_multistream.h>

#include "f2/media/audio/ChannelDownmixer.h"
#include "mv/utils/log/Logger.h"

namespace F2::media::audio {

namespace {
// More than eight channels has no downmix, and the player's output takes at most two.
constexpr std::uint32_t kMaxChannels = 8;
} // namespace

OpusDecoder::OpusDecoder(const std::vector<std::uint8_t>& codecPrivate)
{
    std::string error;
    if (!ParseOpusHeader(codecPrivate.data(), codecPrivate.size(), m_header, error)) {
        F2::GetLogger()->error("Invalid Opus header: {}", error);
        return;
    }
    m_channels = m_header.channels;
    if (m_channels > kMaxChannels) {
        F2::GetLogger()->error("Unsupported Opus channel count: {}", m_channels);
        return;
    }
    int err = OPUS_OK;
    m_decoder = opus_multistream_decoder_create(static_cast<opus_int32>(SampleRate), static_cast<int>(m_channels),
                                                m_header.streamCount, m_header.coupledCount,
                                                m_header.mapping.data(), &err);
    if (err != OPUS_OK || m_decoder == nullptr) {
        F2::GetLogger()->error("opus_multistream_decoder_create failed: {}", opus_strerror(err));
        if (m_decoder != nullptr)
            opus_multistream_decoder_destroy(m_decoder);
        m_decoder = nullptr;
        return;
    }
    if (!applyGain()) {
        opus_multistream_decoder_destroy(m_decoder);
        m_decoder = nullptr;
        return;
    }
    m_skip = m_header.preSkip;
    m_pcm.resize(static_cast<std::size_t>(m_channels) * kMaxFrameSamples);
    F2::GetLogger()->trace("Opus initialized: {} {}", m_channels, SampleRate);
}

bool OpusDecoder::applyGain()
{
    // The header's output gain (Q7.8 dB) is part of the stream's loudness; the decoder applies it.
    const int err = opus_multistream_decoder_ctl(m_decoder, OPUS_SET_GAIN(m_header.outputGain));
    if (err != OPUS_OK)
        F2::GetLogger()->error("Invalid Opus output gain {}: {}", m_header.outputGain, opus_strerror(err));
    return err == OPUS_OK;
}

OpusDecoder::~OpusDecoder()
{
    if (m_decoder != nullptr)
        opus_multistream_decoder_destroy(m_decoder);
}

AudioDecodeResult OpusDecoder::decode(const IMediaStream* stream, std::uint64_t offset, std::uint64_t size,
                                      ISoundSink* sink)
{
    if (m_decoder == nullptr || stream == nullptr || sink == nullptr)
        return AudioDecodeResult::Failed;

    const std::uint64_t periodBytes = sink->getPeriodSize();
    if (periodBytes < 2) {
        // A period must hold at least one sample, or nothing could ever be handed over.
        F2::GetLogger()->error("Sound output period of {} bytes is too small", periodBytes);
        return AudioDecodeResult::Failed;
    }
    const std::uint64_t periodSamples = periodBytes / 2;
    if (m_period.size() < periodSamples)
        m_period.resize(periodSamples);
    std::uint64_t space = periodSamples - m_periodFill;

    if (m_waiting == 0) {
        if (size > kMaxAudioPacketSize) {
            F2::GetLogger()->error("Audio packet of {} bytes exceeds the limit of {}", size, kMaxAudioPacketSize);
            return AudioDecodeResult::Failed;
        }
        if (m_packet.size() < size)
            m_packet.resize(size);
        const std::uint64_t got = stream->read(offset, size, m_packet.data());
        if (got != size) {
            F2::GetLogger()->error("Short read of audio packet at {}: {} of {} bytes", offset, got, size);
            return AudioDecodeResult::Failed;
        }
        const int decoded = opus_multistream_decode(m_decoder, m_packet.data(), static_cast<opus_int32>(size),
                                                    m_pcm.data(), kMaxFrameSamples, 0);
        if (decoded <= 0) {
            F2::GetLogger()->error("opus_multistream_decode failed: {}", opus_strerror(decoded));
            return AudioDecodeResult::Failed;
        }
        // Drop the decoder delay at the start and the padding past the track's end.
        std::uint64_t frames = static_cast<std::uint64_t>(decoded);
        const std::uint64_t skipped = std::min(m_skip, frames);
        m_skip -= skipped;
        frames = std::min(frames - skipped, m_framesLeft);
        if (m_framesLeft != UINT64_MAX)
            m_framesLeft -= frames;
        if (frames == 0)
            return AudioDecodeResult::Continue;
        const std::int16_t* first = m_pcm.data() + skipped * m_channels;
        if (m_downmix && m_channels > 2) {
            m_waiting = ChannelDownmixer::Donwmix(first, frames, m_channels, m_pcm.data());
            m_readPos = 0;
        } else {
            m_readPos = skipped * m_channels;
            m_waiting = m_readPos + frames * m_channels;
        }
    }

    // Samples stay here until the sink has room; dropping them would lose audio.
    if (sink->getAvailableSize() < periodBytes)
        return AudioDecodeResult::Pending;

    for (;;) {
        const std::uint64_t remaining = m_waiting - m_readPos;
        if (remaining <= space) {
            std::copy_n(m_pcm.data() + m_readPos, remaining, m_period.data() + m_periodFill);
            m_periodFill += remaining;
            m_readPos = 0;
            m_waiting = 0;
            if (m_periodFill == periodSamples) {
                sink->writeData(reinterpret_cast<const std::uint8_t*>(m_period.data()), periodBytes);
                m_periodFill = 0;
            }
            return sink->getAvailableSize() > periodBytes ? AudioDecodeResult::Continue : AudioDecodeResult::Wait;
        }
        std::copy_n(m_pcm.data() + m_readPos, space, m_period.data() + m_periodFill);
        sink->writeData(reinterpret_cast<const std::uint8_t*>(m_period.data()), periodBytes);
        m_periodFill = 0;
        m_readPos += space;
        if (sink->getAvailableSize() < periodBytes)
            return AudioDecodeResult::Pending;
        space = periodSamples;
    }
}

void OpusDecoder::flush(ISoundSink* sink)
{
    if (m_periodFill == 0 || sink == nullptr)
        return;
    sink->writeData(reinterpret_cast<const std::uint8_t*>(m_period.data()), m_periodFill * 2);
    m_periodFill = 0;
}

void OpusDecoder::reset()
{
    m_periodFill = 0;
    m_waiting = 0;
    m_readPos = 0;
    m_skip = m_header.preSkip;
    m_framesLeft = UINT64_MAX;
    if (m_decoder == nullptr)
        return;
    const int err = opus_multistream_decoder_init(m_decoder, static_cast<opus_int32>(SampleRate),
                                                  static_cast<int>(m_channels), m_header.streamCount,
                                                  m_header.coupledCount, m_header.mapping.data());
    if (err != OPUS_OK)
        F2::GetLogger()->error("opus_multistream_decoder_init failed: {}", opus_strerror(err));
    else
        applyGain();
}

} // namespace F2::media::audio
