#include "f2/media/audio/VorbisDecoder.h"

#include <cmath>

#include "f2/media/audio/AudioHeaders.h"
#include "f2/media/audio/ChannelDownmixer.h"
#include "mv/utils/log/Logger.h"

namespace F2::media::audio {

namespace {
// More than eight channels has no downmix, and the player's output takes at most two.
constexpr std::uint32_t kMaxChannels = 8;
constexpr std::size_t kHeaderPackets = 3;
} // namespace

VorbisDecoder::VorbisState::VorbisState(const std::vector<std::uint8_t>& codecPrivate)
{
    std::vector<LacedPacket> packets;
    if (!SplitXiphLacing(codecPrivate.data(), codecPrivate.size(), packets) || packets.size() != kHeaderPackets) {
        F2::GetLogger()->error("Invalid Vorbis header configuration");
        return;
    }
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    m_infoInit = true;
    for (std::size_t i = 0; i < kHeaderPackets; ++i) {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(codecPrivate.data() + packets[i].offset);
        packet.bytes = static_cast<long>(packets[i].size);
        packet.b_o_s = i == 0 ? 1 : 0;
        packet.packetno = static_cast<ogg_int64_t>(i);
        const int result = vorbis_synthesis_headerin(&info, &comment, &packet);
        if (result != 0) {
            F2::GetLogger()->error("Failed to initialize Vorbis: {}", VorbisErrorName(result));
            return;
        }
    }
    if (info.channels < 1 || static_cast<std::uint32_t>(info.channels) > kMaxChannels) {
        F2::GetLogger()->error("Unsupported Vorbis channel count: {}", info.channels);
        return;
    }
    if (vorbis_synthesis_init(&dsp, &info) != 0) {
        F2::GetLogger()->error("Failed to initialize Vorbis: {}", VorbisErrorName(OV_EINVAL));
        return;
    }
    m_dspInit = true;
    vorbis_block_init(&dsp, &block);
    m_blockInit = true;
    channels = static_cast<std::uint32_t>(info.channels);
    rate = static_cast<std::uint32_t>(info.rate);
    ready = true;
    F2::GetLogger()->trace("Initialized Vorbis: {} {} {}", channels, rate, vorbis_synthesis_halfrate_p(&info));
}

VorbisDecoder::VorbisState::~VorbisState()
{
    if (m_dspInit)
        vorbis_dsp_clear(&dsp);
    if (m_blockInit)
        vorbis_block_clear(&block);
    if (m_infoInit) {
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
}

VorbisDecoder::VorbisDecoder(const std::vector<std::uint8_t>& codecPrivate) : m_state(codecPrivate) {}

std::int16_t VorbisDecoder::convertSample(float x)
{
    const float scaled = x / 1.5f;
    const float y = std::floor(scaled * 32767.0f + 0.5f);
    if (y < -32768.0f || y > 32767.0f) {
        if (m_clipLog.allow())
            F2::GetLogger()->error("Clipped value: {}", scaled);
        return y < 0.0f ? std::int16_t{-32768} : std::int16_t{32767};
    }
    return static_cast<std::int16_t>(y);
}

AudioDecodeResult VorbisDecoder::decode(const IMediaStream* stream, std::uint64_t offset, std::uint64_t size,
                                        ISoundSink* sink)
{
    if (!m_state.ready || stream == nullptr || sink == nullptr)
        return AudioDecodeResult::Failed;

    const std::uint64_t periodBytes = sink->getPeriodSize();
    const std::uint32_t outChannels = m_downmix && m_state.channels > 2 ? 2 : m_state.channels;
    // Whole frames per period, so a period never ends inside a frame.
    const std::uint64_t periodSamples = periodBytes / 2 / outChannels * outChannels;
    if (periodSamples == 0) {
        F2::GetLogger()->error("Sound output period of {} bytes is too small", periodBytes);
        return AudioDecodeResult::Failed;
    }
    if (m_period.capacity() < periodSamples)
        m_period.reserve(periodSamples);

    if (vorbis_synthesis_pcmout(&m_state.dsp, nullptr) == 0) {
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
        ogg_packet packet{};
        packet.packet = m_packet.data();
        packet.bytes = static_cast<long>(size);
        int result = vorbis_synthesis(&m_state.block, &packet);
        if (result != 0) {
            F2::GetLogger()->error("vorbis_synthesis failed: {}", VorbisErrorName(result));
            return AudioDecodeResult::Failed;
        }
        result = vorbis_synthesis_blockin(&m_state.dsp, &m_state.block);
        if (result != 0) {
            F2::GetLogger()->error("vorbis_synthesis_blockin failed: {}", VorbisErrorName(result));
            return AudioDecodeResult::Failed;
        }
    }

    float** pcm = nullptr;
    const int frames = vorbis_synthesis_pcmout(&m_state.dsp, &pcm);
    if (frames <= 0)
        return AudioDecodeResult::Continue;

    auto markRead = [this](int count) {
        const int result = vorbis_synthesis_read(&m_state.dsp, count);
        if (result != 0)
            F2::GetLogger()->error("vorbis_synthesis_read failed: {}", VorbisErrorName(result));
        return result == 0;
    };

    std::int16_t frame[kMaxChannels];
    for (int i = 0; i < frames; ++i) {
        for (std::uint32_t c = 0; c < m_state.channels; ++c)
            frame[c] = convertSample(pcm[c][i]);
        if (outChannels != m_state.channels)
            ChannelDownmixer::Donwmix(frame, 1, m_state.channels, frame);
        m_period.insert(m_period.end(), frame, frame + outChannels);
        if (m_period.size() == periodSamples) {
            sink->writeData(reinterpret_cast<const std::uint8_t*>(m_period.data()), m_period.size() * 2);
            m_period.clear();
            if (sink->getAvailableSize() < periodBytes) {
                if (!markRead(i + 1))
                    return AudioDecodeResult::Failed;
                return i + 1 < frames ? AudioDecodeResult::Pending : AudioDecodeResult::Wait;
            }
        }
    }
    if (!markRead(frames))
        return AudioDecodeResult::Failed;
    return sink->getAvailableSize() >= periodBytes ? AudioDecodeResult::Continue : AudioDecodeResult::Wait;
}

void VorbisDecoder::flush(ISoundSink* sink)
{
    if (m_period.empty() || sink == nullptr)
        return;
    sink->writeData(reinterpret_cast<const std::uint8_t*>(m_period.data()), m_period.size() * 2);
    m_period.clear();
}

void VorbisDecoder::reset()
{
    if (m_state.ready)
        vorbis_synthesis_restart(&m_state.dsp);
}

} // namespace F2::media::audio
