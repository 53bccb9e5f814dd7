#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include "CodecTestSupport.h"
#include "f2/media/video/VPXDecoder.h"
#include "f2/media/video/VideoDecoderFactory.h"

using namespace F2::media;
using namespace F2::media::video;
using F2::media::codecs_test::LastLogLine;
using F2::media::codecs_test::MarkLog;
using F2::media::codecs_test::VectorStream;
using ::testing::HasSubstr;

namespace {

// Compressed frames of a moving gradient, the first a key frame.
std::vector<std::vector<std::uint8_t>> Encode(bool vp9, unsigned width, unsigned height, int frames)
{
    vpx_codec_iface_t* iface = vp9 ? vpx_codec_vp9_cx() : vpx_codec_vp8_cx();
    vpx_codec_enc_cfg_t cfg;
    EXPECT_EQ(vpx_codec_enc_config_default(iface, &cfg, 0), VPX_CODEC_OK);
    cfg.g_w = width;
    cfg.g_h = height;
    cfg.g_timebase.num = 1;
    cfg.g_timebase.den = 30;
    cfg.g_lag_in_frames = 0;
    cfg.g_threads = 1;
    vpx_codec_ctx_t codec;
    EXPECT_EQ(vpx_codec_enc_init(&codec, iface, &cfg, 0), VPX_CODEC_OK);
    if (vp9)
        vpx_codec_control(&codec, VP8E_SET_CPUUSED, 8);
    vpx_image_t image;
    vpx_img_alloc(&image, VPX_IMG_FMT_I420, width, height, 1);

    std::vector<std::vector<std::uint8_t>> out;
    auto collect = [&] {
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* pkt = vpx_codec_get_cx_data(&codec, &iter)) {
            if (pkt->kind == VPX_CODEC_CX_FRAME_PKT) {
                const auto* bytes = static_cast<const std::uint8_t*>(pkt->data.frame.buf);
                out.emplace_back(bytes, bytes + pkt->data.frame.sz);
            }
        }
    };
    for (int f = 0; f < frames; ++f) {
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                image.planes[0][y * image.stride[0] + x] = static_cast<std::uint8_t>(x + y + f * 8);
        for (int p = 1; p < 3; ++p)
            for (unsigned y = 0; y < (height + 1) / 2; ++y)
                for (unsigned x = 0; x < (width + 1) / 2; ++x)
                    image.planes[p][y * image.stride[p] + x] = static_cast<std::uint8_t>(128 + p * 20);
        EXPECT_EQ(vpx_codec_encode(&codec, &image, f, 1, f == 0 ? VPX_EFLAG_FORCE_KF : 0, VPX_DL_REALTIME),
                  VPX_CODEC_OK);
        collect();
    }
    vpx_codec_encode(&codec, nullptr, frames, 1, 0, VPX_DL_REALTIME);
    collect();
    vpx_img_free(&image);
    vpx_codec_destroy(&codec);
    return out;
}

struct Seen {
    std::uint32_t width, height;
    std::uint32_t planeWidths[3];
    std::uint32_t planeHeights[3];
    int topLeftLuma;
};

std::vector<Seen> DecodeAll(VPXDecoder& decoder, VectorStream& stream,
                            const std::vector<std::vector<std::uint8_t>>& frames)
{
    std::vector<Seen> seen;
    for (const auto& f : frames) {
        const std::uint64_t offset = stream.add(f);
        decoder.decode(&stream, offset, f.size(), [&](const VideoFrame& frame) {
            EXPECT_EQ(frame.format, 0u);
            EXPECT_GE(frame.strides[0], static_cast<std::int64_t>(frame.width));
            seen.push_back({frame.width, frame.height,
                            {frame.planeWidths[0], frame.planeWidths[1], frame.planeWidths[2]},
                            {frame.planeHeights[0], frame.planeHeights[1], frame.planeHeights[2]},
                            frame.planes[0][0]});
        });
    }
    return seen;
}

class VPXDecoderCodecs : public ::testing::TestWithParam<bool> {
protected:
    const char* id() const { return GetParam() ? "V_VP9" : "V_VP8"; }
};

} // namespace

TEST(VideoDecoderFactory, KnowsExactlyVP8AndVP9)
{
    EXPECT_EQ(VideoDecoderFactory::GetAvailableDecodersCount(), 2u);
    EXPECT_EQ(&VideoDecoderFactory::GetDecodersList(), &VideoDecoderFactory::GetDecodersList());
    EXPECT_EQ(VideoDecoderFactory::GetDecodersList(), (std::vector<std::string>{"V_VP8", "V_VP9"}));
    for (const char* id : {"V_VP8", "V_VP9", "v_vp8", "V_VP9 ", "", "A_OPUS", "V_AV1"}) {
        auto decoder = VideoDecoderFactory::CreateDecoder(id, {});
        EXPECT_EQ(decoder != nullptr, VideoDecoderFactory::DecoderIsSupported(id)) << id;
        if (decoder) {
            EXPECT_TRUE(decoder->isDecoderReady()) << id;
        }
    }
    VPXDecoder unknown("V_THEORA");
    EXPECT_FALSE(unknown.isDecoderReady());
    VectorStream stream({1, 2, 3});
    int calls = 0;
    unknown.decode(&stream, 0, 3, [&](const VideoFrame&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(stream.reads, 0);
}

TEST_P(VPXDecoderCodecs, DecodesEveryEncodedFrame)
{
    const auto frames = Encode(GetParam(), 64, 48, 5);
    ASSERT_EQ(frames.size(), 5u);
    VPXDecoder decoder(id());
    ASSERT_TRUE(decoder.isDecoderReady());
    VectorStream stream;
    const auto seen = DecodeAll(decoder, stream, frames);
    ASSERT_EQ(seen.size(), 5u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].width, 64u);
        EXPECT_EQ(seen[i].height, 48u);
        EXPECT_EQ(seen[i].planeWidths[1], 32u);
        EXPECT_EQ(seen[i].planeHeights[2], 24u);
        EXPECT_NEAR(seen[i].topLeftLuma, static_cast<int>(i) * 8, 6) << i;
    }
    EXPECT_TRUE(decoder.isDecoderReady());
}

TEST_P(VPXDecoderCodecs, OddWidthGivesRoundedUpChroma)
{
    VPXDecoder decoder(id());
    VectorStream stream;
    const auto seen = DecodeAll(decoder, stream, Encode(GetParam(), 321, 33, 1));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].planeWidths[0], 321u);
    EXPECT_EQ(seen[0].planeWidths[1], 161u);
    EXPECT_EQ(seen[0].planeWidths[2], 161u);
    EXPECT_EQ(seen[0].planeHeights[1], 17u);
}

TEST_P(VPXDecoderCodecs, ReportsResolutionChange)
{
    VPXDecoder decoder(id());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    decoder.setSizeChangedCallback([&](std::uint32_t w, std::uint32_t h) { sizes.emplace_back(w, h); });
    VectorStream stream;
    auto frames = Encode(GetParam(), 64, 48, 2);
    const auto smaller = Encode(GetParam(), 32, 16, 2);
    frames.insert(frames.end(), smaller.begin(), smaller.end());
    const auto seen = DecodeAll(decoder, stream, frames);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].width, 32u);
    EXPECT_EQ(seen[3].planeWidths[1], 16u);
    EXPECT_EQ(sizes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{64, 48}, {32, 16}}));
    EXPECT_EQ(decoder.getFrameWidth(), 32u);
    EXPECT_EQ(decoder.getFrameHeight(), 16u);
}

TEST_P(VPXDecoderCodecs, CorruptFrameBreaksItForGood)
{
    VPXDecoder decoder(id());
    VectorStream stream;
    std::vector<std::uint8_t> garbage(200);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::uint64_t offset = stream.add(garbage);
    int calls = 0;
    decoder.decode(&stream, offset, garbage.size(), [&](const VideoFrame&) { ++calls; });
    EXPECT_FALSE(decoder.isDecoderReady());
    EXPECT_THAT(LastLogLine(), HasSubstr("Failed to decode frame"));
    MarkLog("after corrupt frame");

    const auto good = Encode(GetParam(), 64, 48, 1)[0];
    const std::uint64_t goodOffset = stream.add(good);
    const int reads = stream.reads;
    decoder.decode(&stream, goodOffset, good.size(), [&](const VideoFrame&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(stream.reads, reads);
    EXPECT_THAT(LastLogLine(), HasSubstr("after corrupt frame"));
}

TEST_P(VPXDecoderCodecs, ShortReadAndOversizeAreSkippedWithoutBreaking)
{
    VPXDecoder decoder(id());
    VectorStream stream;
    const auto frames = Encode(GetParam(), 64, 48, 2);
    const std::uint64_t first = stream.add(frames[0]);
    int calls = 0;
    auto count = [&](const VideoFrame&) { ++calls; };

    stream.limit = first + frames[0].size() / 2;
    decoder.decode(&stream, first, frames[0].size(), count);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(decoder.isDecoderReady());
    EXPECT_THAT(LastLogLine(), HasSubstr("Short read of video frame"));

    decoder.decode(&stream, first, kMaxVideoFrameSize + 1, count);
    EXPECT_THAT(LastLogLine(), HasSubstr("exceeds the limit"));
    EXPECT_EQ(decoder.bufferCapacity(), frames[0].size());

    stream.limit = stream.data.size();
    decoder.decode(&stream, first, frames[0].size(), count);
    EXPECT_EQ(calls, 1);
}

TEST_P(VPXDecoderCodecs, BufferOnlyGrows)
{
    VPXDecoder decoder(id());
    VectorStream stream;
    const auto frames = Encode(GetParam(), 64, 48, 3);
    ASSERT_GT(frames[0].size(), frames[1].size());
    int calls = 0;
    for (const auto& f : frames) {
        const std::uint64_t offset = stream.add(f);
        decoder.decode(&stream, offset, f.size(), [&](const VideoFrame&) { ++calls; });
        EXPECT_EQ(decoder.bufferCapacity(), frames[0].size());
    }
    EXPECT_EQ(calls, 3); // the smaller frames decode from the front of the larger buffer
}

INSTANTIATE_TEST_SUITE_P(Codecs, VPXDecoderCodecs, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "VP9" : "VP8"); });
