// VP9 decoding of a 720p clip, one picture per iteration: the player's decoder (reading each
// picture from a media stream and handing out its planes) beside a bare libvpx decode loop over
// the same pictures. libvpx decodes on worker threads, so the time is the wall clock and the CPU
// column is the whole process's (all threads), never the calling thread's alone.
#include <benchmark/benchmark.h>

#include <vpx/vp8cx.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <vpx/vpx_encoder.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "f2/media/streams/MemoryMediaStream.h"
#include "f2/media/video/VPXDecoder.h"

namespace {

constexpr unsigned kWidth = 1280;
constexpr unsigned kHeight = 720;
constexpr int kFrames = 30;
// The same worker count the player's decoder asks of libvpx.
constexpr unsigned kThreads = 4;

struct Clip {
    std::vector<std::uint8_t> bytes; // the pictures back to back
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pictures; // offset, size
};

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "vp9_decode_bench: %s failed\n", what);
        std::abort();
    }
}

// A moving pattern with a little texture, so the pictures are not trivially cheap.
const Clip& clip()
{
    static const Clip encoded = [] {
        Clip out;
        vpx_codec_iface_t* iface = vpx_codec_vp9_cx();
        vpx_codec_enc_cfg_t cfg;
        check(vpx_codec_enc_config_default(iface, &cfg, 0) == VPX_CODEC_OK, "encoder config");
        cfg.g_w = kWidth;
        cfg.g_h = kHeight;
        cfg.g_timebase = {1, 30};
        cfg.g_lag_in_frames = 0;
        cfg.g_threads = 4;
        cfg.rc_end_usage = VPX_CBR;
        cfg.rc_target_bitrate = 2500;
        vpx_codec_ctx_t codec;
        check(vpx_codec_enc_init(&codec, iface, &cfg, 0) == VPX_CODEC_OK, "encoder init");
        vpx_codec_control(&codec, VP8E_SET_CPUUSED, 8);
        vpx_image_t image;
        vpx_img_alloc(&image, VPX_IMG_FMT_I420, kWidth, kHeight, 1);
        for (int f = 0; f < kFrames; ++f) {
            for (unsigned y = 0; y < kHeight; ++y)
                for (unsigned x = 0; x < kWidth; ++x)
                    image.planes[0][y * static_cast<unsigned>(image.stride[0]) + x] =
                        static_cast<std::uint8_t>((x + 4 * static_cast<unsigned>(f)) ^ (y * 3) ^ ((x * y) >> 7));
            for (int p = 1; p < 3; ++p)
                for (unsigned y = 0; y < kHeight / 2; ++y)
                    for (unsigned x = 0; x < kWidth / 2; ++x)
                        image.planes[p][y * static_cast<unsigned>(image.stride[p]) + x] =
                            static_cast<std::uint8_t>(128 + ((x + y + static_cast<unsigned>(f) * p) & 31));
            check(vpx_codec_encode(&codec, &image, f, 1, f == 0 ? VPX_EFLAG_FORCE_KF : 0, VPX_DL_REALTIME) ==
                      VPX_CODEC_OK,
                  "encode");
            vpx_codec_iter_t iter = nullptr;
            while (const vpx_codec_cx_pkt_t* pkt = vpx_codec_get_cx_data(&codec, &iter))
                if (pkt->kind == VPX_CODEC_CX_FRAME_PKT) {
                    const auto* data = static_cast<const std::uint8_t*>(pkt->data.frame.buf);
                    out.pictures.emplace_back(out.bytes.size(), pkt->data.frame.sz);
                    out.bytes.insert(out.bytes.end(), data, data + pkt->data.frame.sz);
                }
        }
        vpx_img_free(&image);
        vpx_codec_destroy(&codec);
        check(out.pictures.size() == kFrames, "one packet per picture");
        return out;
    }();
    return encoded;
}

void setCounters(benchmark::State& state, const Clip& c)
{
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["clip_kB"] = static_cast<double>(c.bytes.size()) / 1024.0;
}

void BM_VPXDecoder(benchmark::State& state)
{
    const Clip& c = clip();
    F2::media::streams::MemoryMediaStream stream(c.bytes);
    F2::media::video::VPXDecoder decoder("V_VP9");
    check(decoder.isDecoderReady(), "VPXDecoder");
    std::size_t next = 0;
    std::uint64_t pictures = 0;
    for (auto _ : state) {
        // The clip restarts at its key frame once decoded to the end.
        const auto [offset, size] = c.pictures[next];
        decoder.decode(&stream, offset, size, [&](const F2::media::VideoFrame& frame) {
            benchmark::DoNotOptimize(frame);
            ++pictures;
        });
        next = (next + 1) % c.pictures.size();
    }
    check(pictures == static_cast<std::uint64_t>(state.iterations()), "VPXDecoder picture count");
    setCounters(state, c);
}
BENCHMARK(BM_VPXDecoder)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_LibvpxLoop(benchmark::State& state)
{
    const Clip& c = clip();
    vpx_codec_ctx_t codec;
    vpx_codec_dec_cfg_t cfg{};
    cfg.threads = kThreads;
    check(vpx_codec_dec_init(&codec, vpx_codec_vp9_dx(), &cfg, 0) == VPX_CODEC_OK, "decoder init");
    std::size_t next = 0;
    std::uint64_t pictures = 0;
    for (auto _ : state) {
        const auto [offset, size] = c.pictures[next];
        check(vpx_codec_decode(&codec, c.bytes.data() + offset, static_cast<unsigned>(size), nullptr, 0) ==
                  VPX_CODEC_OK,
              "vpx_codec_decode");
        vpx_codec_iter_t iter = nullptr;
        while (vpx_image_t* image = vpx_codec_get_frame(&codec, &iter)) {
            benchmark::DoNotOptimize(image->planes[0]);
            ++pictures;
        }
        next = (next + 1) % c.pictures.size();
    }
    vpx_codec_destroy(&codec);
    check(pictures == static_cast<std::uint64_t>(state.iterations()), "libvpx picture count");
    setCounters(state, c);
}
BENCHMARK(BM_LibvpxLoop)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace
