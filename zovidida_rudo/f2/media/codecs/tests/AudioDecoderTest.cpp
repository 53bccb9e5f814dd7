#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <opus/opus.h>
#include <opus/opus_multistream.h>
#include <vorbis/vorbisenc.h>

#include "CodecTestSupport.h"
#include "f2/media/audio/AudioDecoderFactory.h"
#include "f2/media/audio/AudioHeaders.h"
#include "f2/media/audio/OpusDecoder.h"
#include "f2/media/audio/VorbisDecoder.h"
#include "f2/media/container/WebMContainer.h"
#include "f2/media/streams/MemoryMediaStream.h"
#include "f2/media/tests/EbmlWriter.h"

using namespace F2::media;
using namespace F2::media::audio;
using OpusAudioDecoder = F2::media::audio::OpusDecoder; // libopus has a global OpusDecoder too
using F2::media::codecs_test::LastLogLine;
using F2::media::codecs_test::MarkLog;
using ::testing::HasSubstr;
using F2::media::codecs_test::RecordingSink;
using F2::media::codecs_test::VectorStream;

namespace {

constexpr int kFrame = 960; // 20 ms at 48 kHz

std::vector<std::uint8_t> OpusHead(std::uint8_t channels, std::uint8_t family, std::uint8_t streams = 0,
                                   std::uint8_t coupled = 0, const std::vector<std::uint8_t>& mapping = {})
{
    std::vector<std::uint8_t> h = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, channels, 0x38, 0x01,
                                   0x44, 0xAC, 0x00, 0x00, 0, 0, family};
    if (family != 0) {
        h.push_back(streams);
        h.push_back(coupled);
        h.insert(h.end(), mapping.begin(), mapping.end());
    }
    return h;
}

std::vector<std::uint8_t> WithoutPreSkip(std::vector<std::uint8_t> head)
{
    head[10] = head[11] = 0;
    return head;
}

// 20 ms stereo packets: a loud tone on the left, silence on the right.
std::vector<std::vector<std::uint8_t>> EncodeStereoOpus(int packets)
{
    int err = 0;
    OpusEncoder* enc = opus_encoder_create(48000, 2, OPUS_APPLICATION_AUDIO, &err);
    EXPECT_EQ(err, OPUS_OK);
    std::vector<std::vector<std::uint8_t>> out;
    std::vector<std::int16_t> pcm(kFrame * 2);
    for (int p = 0; p < packets; ++p) {
        for (int i = 0; i < kFrame; ++i) {
            pcm[2 * i] = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * (p * kFrame + i) / 48000.0));
            pcm[2 * i + 1] = 0;
        }
        std::vector<std::uint8_t> packet(4000);
        const int n = opus_encode(enc, pcm.data(), kFrame, packet.data(), static_cast<opus_int32>(packet.size()));
        EXPECT_GT(n, 0);
        packet.resize(static_cast<std::size_t>(n));
        out.push_back(std::move(packet));
    }
    opus_encoder_destroy(enc);
    return out;
}

double Energy(const std::vector<std::int16_t>& pcm, std::size_t channel, std::size_t channels)
{
    double e = 0;
    for (std::size_t i = channel; i < pcm.size(); i += channels)
        e += static_cast<double>(pcm[i]) * pcm[i];
    return e;
}

} // namespace

TEST(AudioDecoderFactory, KnowsExactlyOpusAndVorbis)
{
    EXPECT_EQ(AudioDecoderFactory::GetAvailableDecodersCount(), 2u);
    EXPECT_EQ(AudioDecoderFactory::GetDecodersList(), (std::vector<std::string>{"A_OPUS", "A_VORBIS"}));
    EXPECT_EQ(&AudioDecoderFactory::GetDecodersList(), &AudioDecoderFactory::GetDecodersList());
    for (const char* id : {"a_opus", "A_OPUS ", "V_VP8", "", "a_vorbis"}) {
        EXPECT_FALSE(AudioDecoderFactory::DecoderIsSupported(id)) << id;
        EXPECT_EQ(AudioDecoderFactory::CreateDecoder(id, OpusHead(2, 0)), nullptr) << id;
    }
    EXPECT_TRUE(AudioDecoderFactory::DecoderIsSupported("A_VORBIS"));
    auto opus = AudioDecoderFactory::CreateDecoder("A_OPUS", OpusHead(2, 0));
    ASSERT_NE(opus, nullptr);
    EXPECT_TRUE(opus->isDecoderReady());
    // Returned even though its set-up fails.
    auto vorbis = AudioDecoderFactory::CreateDecoder("A_VORBIS", {});
    ASSERT_NE(vorbis, nullptr);
    EXPECT_FALSE(vorbis->isDecoderReady());
}

TEST(OpusHeader, ParsesFieldsAndRefusesShortData)
{
    OpusHeader h;
    std::string error;
    ASSERT_TRUE(ParseOpusHeader(OpusHead(2, 0).data(), 19, h, error));
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.preSkip, 312);
    EXPECT_EQ(h.inputSampleRate, 44100u);
    EXPECT_EQ(h.streamCount, 1);
    EXPECT_EQ(h.coupledCount, 1);
    EXPECT_EQ(h.mapping[1], 1);

    const auto family1 = OpusHead(6, 1, 4, 2, {0, 4, 1, 2, 3, 5});
    ASSERT_TRUE(ParseOpusHeader(family1.data(), family1.size(), h, error));
    EXPECT_EQ(h.streamCount, 4);
    EXPECT_EQ(h.mapping[5], 5);

    EXPECT_FALSE(ParseOpusHeader(family1.data(), 18, h, error));
    EXPECT_FALSE(ParseOpusHeader(family1.data(), family1.size() - 1, h, error)); // mapping cut short
    EXPECT_FALSE(ParseOpusHeader(nullptr, 0, h, error));
}

TEST(OpusAudioDecoder, BadHeadersLeaveItNotReadyAndSafe)
{
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        std::vector<std::uint8_t>(18, 0),
        OpusHead(6, 1, 4, 2, {0, 4, 1}),          // mapping shorter than the channel count
        OpusHead(2, 1, 1, 1, {0, 7}),             // mapping points past the streams
        OpusHead(9, 255, 9, 0, std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}), // no output for 9 channels
        OpusHead(0, 0),
    };
    VectorStream stream;
    const auto packet = EncodeStereoOpus(1)[0];
    const std::uint64_t offset = stream.add(packet);
    for (const auto& header : bad) {
        OpusAudioDecoder decoder(header);
        EXPECT_FALSE(decoder.isDecoderReady());
        RecordingSink sink(4000);
        EXPECT_EQ(decoder.decode(&stream, offset, packet.size(), &sink), AudioDecodeResult::Failed);
        decoder.flush(&sink);
        decoder.reset();
        EXPECT_TRUE(sink.writes.empty());
    }
}

TEST(OpusAudioDecoder, StereoKeepsChannelsApartAndReports48k)
{
    OpusAudioDecoder decoder(OpusHead(2, 0));
    ASSERT_TRUE(decoder.isDecoderReady());
    EXPECT_EQ(decoder.getSamplesRate(), 48000u);
    decoder.downmixToStereo(true);
    EXPECT_EQ(decoder.getChannelsCount(), 2u);

    VectorStream stream;
    RecordingSink sink(1u << 20);
    for (const auto& packet : EncodeStereoOpus(10)) {
        const std::uint64_t offset = stream.add(packet);
        EXPECT_EQ(decoder.decode(&stream, offset, packet.size(), &sink), AudioDecodeResult::Continue);
    }
    decoder.flush(&sink);
    ASSERT_EQ(sink.pcm.size(), (10u * kFrame - 312u) * 2); // less the header's pre-skip
    EXPECT_GT(Energy(sink.pcm, 0, 2), 100.0 * (Energy(sink.pcm, 1, 2) + 1.0));
    decoder.flush(&sink);
    EXPECT_EQ(sink.writes.size(), 1u); // a second flush writes nothing
}

TEST(OpusAudioDecoder, SurroundIsDownmixedToStereo)
{
    int err = 0, streams = 0, coupled = 0;
    std::uint8_t mapping[8] = {};
    OpusMSEncoder* enc = opus_multistream_surround_encoder_create(48000, 6, 1, &streams, &coupled, mapping,
                                                                  OPUS_APPLICATION_AUDIO, &err);
    ASSERT_EQ(err, OPUS_OK);
    std::vector<std::int16_t> pcm(kFrame * 6, 0);
    for (int i = 0; i < kFrame; ++i)
        pcm[6 * i] = static_cast<std::int16_t>(10000 * std::sin(2 * M_PI * 300 * i / 48000.0)); // front left
    std::vector<std::uint8_t> packet(8000);
    const int n = opus_multistream_encode(enc, pcm.data(), kFrame, packet.data(), static_cast<opus_int32>(packet.size()));
    opus_multistream_encoder_destroy(enc);
    ASSERT_GT(n, 0);
    packet.resize(static_cast<std::size_t>(n));

    OpusAudioDecoder decoder(WithoutPreSkip(OpusHead(6, 1, static_cast<std::uint8_t>(streams),
                                                     static_cast<std::uint8_t>(coupled),
                                                     std::vector<std::uint8_t>(mapping, mapping + 6))));
    ASSERT_TRUE(decoder.isDecoderReady());
    decoder.downmixToStereo(true);
    EXPECT_EQ(decoder.getChannelsCount(), 6u);
    VectorStream stream;
    const std::uint64_t offset = stream.add(packet);
    RecordingSink sink(1u << 20);
    EXPECT_EQ(decoder.decode(&stream, offset, packet.size(), &sink), AudioDecodeResult::Continue);
    decoder.flush(&sink);
    ASSERT_EQ(sink.pcm.size(), 1920u); // 960 stereo frames, not 960 six-channel frames
    EXPECT_GT(Energy(sink.pcm, 0, 2), 4.0 * Energy(sink.pcm, 1, 2));
}

// Decodes every packet into one large sink and returns the samples.
std::vector<std::int16_t> DecodeAll(OpusAudioDecoder& decoder, const std::vector<std::vector<std::uint8_t>>& packets)
{
    VectorStream stream;
    RecordingSink sink(1u << 22);
    for (const auto& packet : packets) {
        const std::uint64_t offset = stream.add(packet);
        EXPECT_EQ(decoder.decode(&stream, offset, packet.size(), &sink), AudioDecodeResult::Continue);
    }
    decoder.flush(&sink);
    return sink.pcm;
}

TEST(OpusAudioDecoder, PreSkipEndTrimAndOutputGainFollowTheHeader)
{
    // 101 packets of 20 ms for a 2 s track: 96,960 frames decoded, of which the pre-skip (312)
    // leads and the end padding trails; exactly 96,000 are heard.
    const auto packets = EncodeStereoOpus(101);
    OpusAudioDecoder trimmed(OpusHead(2, 0));
    trimmed.setPlayableFrames(96'000);
    const std::vector<std::int16_t> pcm = DecodeAll(trimmed, packets);
    EXPECT_EQ(pcm.size(), 96'000u * 2);

    // The pre-skip is dropped again after a reset (a seek starts a fresh decoder).
    trimmed.reset();
    EXPECT_EQ(DecodeAll(trimmed, {packets[0], packets[1]}).size(), (2u * kFrame - 312u) * 2);

    // The same samples as without pre-skip, shifted by it.
    const std::vector<std::uint8_t> noSkip = WithoutPreSkip(OpusHead(2, 0));
    OpusAudioDecoder plain(noSkip);
    const std::vector<std::int16_t> all = DecodeAll(plain, packets);
    ASSERT_EQ(all.size(), 101u * kFrame * 2);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), all.begin() + 312 * 2));

    // +6.02 dB of output gain (Q7.8) doubles the amplitude: four times the energy.
    std::vector<std::uint8_t> louder = noSkip;
    louder[16] = 0x05;
    louder[17] = 0x06;
    OpusAudioDecoder gained(louder);
    ASSERT_TRUE(gained.isDecoderReady());
    const std::vector<std::int16_t> loud = DecodeAll(gained, {packets.begin(), packets.begin() + 20});
    const std::vector<std::int16_t> quiet(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(loud.size()));
    EXPECT_NEAR(Energy(loud, 0, 2) / Energy(quiet, 0, 2), 4.0, 0.2);
}

TEST(OpusAudioDecoder, PeriodTooSmallForOneSampleIsRefused)
{
    const auto packet = EncodeStereoOpus(1)[0];
    for (const std::uint64_t period : {0u, 1u}) {
        OpusAudioDecoder decoder(OpusHead(2, 0));
        VectorStream stream;
        const std::uint64_t offset = stream.add(packet);
        RecordingSink sink(period);
        EXPECT_EQ(decoder.decode(&stream, offset, packet.size(), &sink), AudioDecodeResult::Failed) << period;
        EXPECT_THAT(LastLogLine(), HasSubstr("period of " + std::to_string(period) + " bytes is too small"));
    }
}

TEST(OpusAudioDecoder, FullSinkKeepsTheRestForTheNextCall)
{
    OpusAudioDecoder decoder(WithoutPreSkip(OpusHead(2, 0)));
    VectorStream stream;
    const auto packet = EncodeStereoOpus(1)[0];
    const std::uint64_t offset = stream.add(packet);
    RecordingSink sink(1000); // 500 samples a period; one packet holds 1920

    EXPECT_EQ(decoder.decode(&stream, offset, packet.size(), &sink), AudioDecodeResult::Pending);
    EXPECT_EQ(sink.writes, (std::vector<std::uint64_t>{1000, 1000, 1000}));
    EXPECT_EQ(stream.reads, 1);

    // Still full: nothing is lost, the samples keep waiting.
    EXPECT_EQ(decoder.decode(&stream, offset, packet.size(), &sink), AudioDecodeResult::Pending);

    sink.drain();
    EXPECT_EQ(decoder.decode(&stream, offset, packet.size(), &sink), AudioDecodeResult::Continue);
    EXPECT_EQ(stream.reads, 1); // the same packet was not read or decoded again
    decoder.flush(&sink);
    EXPECT_EQ(sink.writes.back(), (1920u - 1500u) * 2);
    EXPECT_EQ(sink.pcm.size(), 1920u);
}

TEST(OpusAudioDecoder, PeriodBoundaryAndReset)
{
    VectorStream stream;
    const auto packets = EncodeStereoOpus(2);
    const std::uint64_t first = stream.add(packets[0]);
    const std::uint64_t second = stream.add(packets[1]);
    {
        // Exactly one period per packet: Continue only while more than one period stays free.
        OpusAudioDecoder decoder(WithoutPreSkip(OpusHead(2, 0)));
        RecordingSink sink(1920 * 2, 3);
        EXPECT_EQ(decoder.decode(&stream, first, packets[0].size(), &sink), AudioDecodeResult::Continue);
        EXPECT_EQ(decoder.decode(&stream, second, packets[1].size(), &sink), AudioDecodeResult::Wait);
    }
    {
        OpusAudioDecoder decoder(WithoutPreSkip(OpusHead(2, 0)));
        RecordingSink sink(1000);
        const int reads = stream.reads;
        EXPECT_EQ(decoder.decode(&stream, first, packets[0].size(), &sink), AudioDecodeResult::Pending);
        decoder.reset();
        sink.drain();
        EXPECT_EQ(decoder.decode(&stream, second, packets[1].size(), &sink), AudioDecodeResult::Pending);
        EXPECT_EQ(stream.reads, reads + 2); // the second packet is read afresh after the reset
    }
}

TEST(OpusAudioDecoder, ShortReadOversizeAndGarbageFail)
{
    OpusAudioDecoder decoder(WithoutPreSkip(OpusHead(2, 0)));
    VectorStream stream;
    const auto packet = EncodeStereoOpus(1)[0];
    const std::uint64_t offset = stream.add(packet);
    RecordingSink sink(4000);

    stream.limit = offset + packet.size() - 1;
    EXPECT_EQ(decoder.decode(&stream, offset, packet.size(), &sink), AudioDecodeResult::Failed);
    EXPECT_THAT(LastLogLine(), HasSubstr("Short read of audio packet"));
    stream.limit = stream.data.size();

    EXPECT_EQ(decoder.decode(&stream, 0, kMaxAudioPacketSize + 1, &sink), AudioDecodeResult::Failed);
    EXPECT_THAT(LastLogLine(), HasSubstr("exceeds the limit"));

    // After a failure the decoder takes the next packet.
    EXPECT_EQ(decoder.decode(&stream, offset, packet.size(), &sink), AudioDecodeResult::Continue);
}

namespace {

struct VorbisStreamData {
    std::vector<std::uint8_t> codecPrivate;
    std::vector<std::vector<std::uint8_t>> packets;
};

void AppendLace(std::vector<std::uint8_t>& out, std::size_t size)
{
    while (size >= 255) {
        out.push_back(255);
        size -= 255;
    }
    out.push_back(static_cast<std::uint8_t>(size));
}

VorbisStreamData EncodeVorbis(int channels, int frames, float amplitude)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    EXPECT_EQ(vorbis_encode_init_vbr(&vi, channels, 44100, 0.4f), 0);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);

    VorbisStreamData out;
    ogg_packet id, comment, setup;
    vorbis_analysis_headerout(&vd, &vc, &id, &comment, &setup);
    out.codecPrivate.push_back(2);
    AppendLace(out.codecPrivate, static_cast<std::size_t>(id.bytes));
    AppendLace(out.codecPrivate, static_cast<std::size_t>(comment.bytes));
    for (ogg_packet* p : {&id, &comment, &setup})
        out.codecPrivate.insert(out.codecPrivate.end(), p->packet, p->packet + p->bytes);

    auto drainPackets = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) == 1)
                out.packets.emplace_back(op.packet, op.packet + op.bytes);
        }
    };
    float** buffer = vorbis_analysis_buffer(&vd, frames);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            buffer[c][i] = c == 0 ? amplitude * std::sin(2.0f * static_cast<float>(M_PI) * 440.0f * i / 44100.0f) : 0.0f;
    vorbis_analysis_wrote(&vd, frames);
    drainPackets();
    vorbis_analysis_wrote(&vd, 0);
    drainPackets();

    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

} // namespace

TEST(XiphLacing, SplitsAndRefusesOverruns)
{
    std::vector<std::uint8_t> data = {2, 255, 1, 3};
    data.resize(4 + 256 + 3 + 10, 0xAB);
    std::vector<LacedPacket> packets;
    ASSERT_TRUE(SplitXiphLacing(data.data(), data.size(), packets));
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].offset, 4u);
    EXPECT_EQ(packets[0].size, 256u);
    EXPECT_EQ(packets[1].size, 3u);
    EXPECT_EQ(packets[2].size, 10u);

    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {2},
        {2, 255},            // lace runs off the end
        {2, 10, 1, 0, 0, 0}, // sizes add up past the data
        {2, 3, 3, 1, 1, 1, 1, 1},
    };
    for (const auto& b : bad)
        EXPECT_FALSE(SplitXiphLacing(b.data(), b.size(), packets)) << b.size();
}

TEST(VorbisDecoder, DecodesEncodedStream)
{
    const VorbisStreamData encoded = EncodeVorbis(2, 44100, 0.5f);
    VorbisDecoder decoder(encoded.codecPrivate);
    ASSERT_TRUE(decoder.isDecoderReady());
    EXPECT_EQ(decoder.getChannelsCount(), 2u);
    EXPECT_EQ(decoder.getSamplesRate(), 44100u);

    VectorStream stream;
    RecordingSink sink(1u << 22);
    bool first = true;
    for (const auto& packet : encoded.packets) {
        const std::uint64_t offset = stream.add(packet);
        EXPECT_EQ(decoder.decode(&stream, offset, packet.size(), &sink), AudioDecodeResult::Continue);
        if (first) {
            EXPECT_TRUE(sink.writes.empty()); // the first packet only primes the overlap
        }
        first = false;
    }
    decoder.flush(&sink);
    ASSERT_EQ(sink.writes.size(), 1u);
    EXPECT_NEAR(static_cast<double>(sink.pcm.size()), 2 * 44100.0, 2 * 2048.0);
    const auto peak = *std::max_element(sink.pcm.begin(), sink.pcm.end());
    EXPECT_NEAR(peak, 0.5 / 1.5 * 32767, 1500); // headroom of 1.5
    EXPECT_GT(Energy(sink.pcm, 0, 2), 100.0 * (Energy(sink.pcm, 1, 2) + 1.0));
}

TEST(VorbisDecoder, SmallPeriodsGivePendingAndKeepOrder)
{
    const VorbisStreamData encoded = EncodeVorbis(1, 8192, 0.5f);
    VorbisDecoder reference(encoded.codecPrivate);
    VorbisDecoder decoder(encoded.codecPrivate);
    VectorStream stream;
    RecordingSink whole(1u << 22);
    RecordingSink small(512, 1);
    std::vector<std::int16_t> collected;
    for (const auto& packet : encoded.packets) {
        const std::uint64_t offset = stream.add(packet);
        reference.decode(&stream, offset, packet.size(), &whole);
        AudioDecodeResult r;
        do {
            small.drain(1);
            r = decoder.decode(&stream, offset, packet.size(), &small);
            ASSERT_NE(r, AudioDecodeResult::Failed);
        } while (r == AudioDecodeResult::Pending);
    }
    reference.flush(&whole);
    small.drain(1);
    decoder.flush(&small);
    EXPECT_EQ(small.pcm, whole.pcm);
}

TEST(VorbisDecoder, BadHeadersAreRefused)
{
    const VorbisStreamData good = EncodeVorbis(2, 1024, 0.5f);
    std::vector<std::uint8_t> wrongCount = good.codecPrivate;
    wrongCount[0] = 1;
    std::vector<std::uint8_t> garbled = good.codecPrivate;
    garbled[3 + 1] ^= 0xFF; // inside the "vorbis" magic of the first packet
    struct Case {
        std::vector<std::uint8_t> data;
        const char* log;
    };
    const std::vector<Case> cases = {
        {{2, 200, 200, 1, 2, 3}, "Invalid Vorbis header configuration"},
        {{}, "Invalid Vorbis header configuration"},
        {wrongCount, "Invalid Vorbis header configuration"},
        {garbled, "Failed to initialize Vorbis: OV_ENOTVORBIS"},

    };
    for (const Case& c : cases) {
        VorbisDecoder decoder(c.data);
        EXPECT_FALSE(decoder.isDecoderReady()) << c.log;
        EXPECT_THAT(LastLogLine(), HasSubstr(c.log));
        VectorStream stream({1, 2, 3});
        RecordingSink sink(1024);
        EXPECT_EQ(decoder.decode(&stream, 0, 3, &sink), AudioDecodeResult::Failed);
        decoder.reset();
        decoder.flush(&sink);
    }
}

TEST(VorbisDecoder, SurroundIsDownmixedToStereoLikeOpus)
{
    // A 5.1 stream (Vorbis order: front left, centre, front right, ...) with sound on the front left.
    const VorbisStreamData encoded = EncodeVorbis(6, 8192, 0.5f);
    VorbisDecoder decoder(encoded.codecPrivate);
    ASSERT_TRUE(decoder.isDecoderReady());
    EXPECT_EQ(decoder.getChannelsCount(), 6u);
    decoder.downmixToStereo(true);
    VectorStream stream;
    RecordingSink sink(1u << 22);
    for (const auto& packet : encoded.packets) {
        const std::uint64_t offset = stream.add(packet);
        EXPECT_EQ(decoder.decode(&stream, offset, packet.size(), &sink), AudioDecodeResult::Continue);
    }
    decoder.flush(&sink);
    EXPECT_NEAR(static_cast<double>(sink.pcm.size()), 2 * 8192.0, 2 * 2048.0) << "stereo frames, not six";
    EXPECT_GT(Energy(sink.pcm, 0, 2), 1e6);
    EXPECT_GT(Energy(sink.pcm, 0, 2), 4.0 * Energy(sink.pcm, 1, 2));

    // Nine channels have no downmix.
    VorbisDecoder nine(EncodeVorbis(9, 1024, 0.5f).codecPrivate);
    EXPECT_FALSE(nine.isDecoderReady());
    EXPECT_THAT(LastLogLine(), HasSubstr("Unsupported Vorbis channel count: 9"));
}

TEST(VorbisDecoder, ShortReadAndBadPacketFail)
{
    const VorbisStreamData encoded = EncodeVorbis(2, 4096, 0.5f);
    VorbisDecoder decoder(encoded.codecPrivate);
    VectorStream stream;
    const std::uint64_t offset = stream.add(encoded.packets[0]);
    RecordingSink sink(1u << 20);
    stream.limit = offset + 1;
    EXPECT_EQ(decoder.decode(&stream, offset, encoded.packets[0].size(), &sink), AudioDecodeResult::Failed);
    stream.limit = stream.data.size();
    EXPECT_EQ(decoder.decode(&stream, offset, encoded.packets[0].size(), &sink), AudioDecodeResult::Continue);
}

TEST(VorbisDecoder, SampleConversionAndRateLimitedClipLog)
{
    VorbisDecoder decoder(EncodeVorbis(1, 1024, 0.5f).codecPrivate);
    EXPECT_EQ(decoder.convertSample(1.5f), 32767);
    EXPECT_EQ(decoder.convertSample(-1.5f), -32767);
    EXPECT_EQ(decoder.convertSample(0.0f), 0);
    EXPECT_EQ(decoder.convertSample(2.0f), 32767);
    EXPECT_THAT(LastLogLine(), HasSubstr("Clipped value: 1.3333"));
    MarkLog("after first clip");
    EXPECT_EQ(decoder.convertSample(-3.0f), -32768);
    for (int i = 0; i < 1000; ++i)
        decoder.convertSample(2.0f);
    EXPECT_THAT(LastLogLine(), HasSubstr("after first clip"));
}

TEST(VorbisDecoder, LacedPacketsInWebMAreTimedFromTheirBlockSizes)
{
    using media_test::operator+;
    // Laced Vorbis (eight packets a block, as muxers write it): every packet is indexed, in
    // order, at the time libvorbis' own block sizes give it.
    const VorbisStreamData encoded = EncodeVorbis(2, 2 * 44100, 0.5f);
    std::vector<LacedPacket> headers;
    ASSERT_TRUE(SplitXiphLacing(encoded.codecPrivate.data(), encoded.codecPrivate.size(), headers));
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
    for (std::size_t i = 0; i < 3; ++i) {
        ogg_packet header{};
        header.packet = const_cast<unsigned char*>(encoded.codecPrivate.data() + headers[i].offset);
        header.bytes = static_cast<long>(headers[i].size);
        header.b_o_s = i == 0;
        ASSERT_EQ(vorbis_synthesis_headerin(&vi, &vc, &header), 0);
    }
    std::vector<double> expected; // microseconds
    double time = 0;
    long previous = 0;
    for (const auto& packet : encoded.packets) {
        ogg_packet op{};
        op.packet = const_cast<unsigned char*>(packet.data());
        op.bytes = static_cast<long>(packet.size());
        const long current = vorbis_packet_blocksize(&vi, &op);
        ASSERT_GT(current, 0);
        expected.push_back(time);
        time += static_cast<double>((previous ? previous : current) / 4 + current / 4) * 1e6 / 44100.0;
        previous = current;
    }
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);

    media_test::TrackSpec sound;
    sound.number = 2;
    sound.type = 2;
    sound.codec = "A_VORBIS";
    sound.codecPrivate = encoded.codecPrivate;
    media_test::Bytes blocks;
    for (std::size_t first = 0; first < encoded.packets.size(); first += 8) {
        const std::vector<media_test::Bytes> laced(encoded.packets.begin() + static_cast<std::ptrdiff_t>(first),
                                                   encoded.packets.begin() +
                                                       static_cast<std::ptrdiff_t>(std::min(first + 8, encoded.packets.size())));
        const auto ms = static_cast<std::int16_t>(std::lround(expected[first] / 1000.0));
        blocks = blocks + media_test::simpleBlock(media_test::blockPayload(2, ms, 0x80, laced, media_test::Lacing::Xiph));
    }
    const media_test::Bytes file = media_test::ebmlHeader() +
                                   media_test::segment(media_test::info(1'000'000, 2000.0) +
                                                       media_test::element(0x1654AE6B, media_test::trackEntry(sound)) +
                                                       media_test::cluster(0, blocks));
    F2::media::streams::MemoryMediaStream stream(file);
    F2::media::container::WebMContainer container(&stream);
    int status = 3;
    for (int i = 0; i < 1000 && status == 3; ++i)
        status = container.poll();
    EXPECT_NE(status, 0);
    ASSERT_EQ(container.getAvailableFramesCount(2), encoded.packets.size());
    for (std::size_t i = 0; i < encoded.packets.size(); ++i) {
        const auto& frame = container.getFrame(2, i);
        EXPECT_EQ(frame.size, encoded.packets[i].size()) << i;
        EXPECT_NEAR(static_cast<double>(frame.timecode), expected[i], 1000.0) << "packet " << i;
        if (i > 0) {
            EXPECT_GT(frame.timecode, container.getFrame(2, i - 1).timecode) << "packet " << i;
        }
    }
}
