// Status changes of the native player while a WebM file is still arriving.
#include <gtest/gtest.h>

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "f2/media/container/ContainerFactory.h"
#include "f2/media/native/NativeMediaPlayer.h"
#include "f2/media/streams/MemoryMediaStream.h"
#include "f2/media/testing/FakeMediaRenderBackend.h"
#include "f2/media/tests/EbmlWriter.h"

using namespace media_test;
using F2::media::IMediaPlayer;
using F2::media::container::ContainerFactory;
using F2::media::players::NativeMediaPlayer;
using F2::media::streams::MemoryMediaStream;
using F2::media::testing::FakeMediaRenderBackend;
using Status = IMediaPlayer::Status;

namespace {

constexpr std::int64_t kFrameMs = 100;
constexpr int kFrames = 100; // ten seconds
constexpr int kKeyEvery = 10;
auto* const kCanvas = reinterpret_cast<F2::renderer::Canvas*>(0x1);

std::vector<Bytes> EncodePictures()
{
    vpx_codec_iface_t* iface = vpx_codec_vp8_cx();
    vpx_codec_enc_cfg_t cfg;
    EXPECT_EQ(vpx_codec_enc_config_default(iface, &cfg, 0), VPX_CODEC_OK);
    cfg.g_w = 32;
    cfg.g_h = 24;
    cfg.g_timebase = {1, 10};
    cfg.g_lag_in_frames = 0;
    cfg.g_threads = 1;
    vpx_codec_ctx_t codec;
    EXPECT_EQ(vpx_codec_enc_init(&codec, iface, &cfg, 0), VPX_CODEC_OK);
    vpx_image_t image;
    vpx_img_alloc(&image, VPX_IMG_FMT_I420, 32, 24, 1);
    std::vector<Bytes> out;
    for (int f = 0; f < kFrames; ++f) {
        for (int p = 0; p < 3; ++p) {
            const unsigned rows = p == 0 ? 24 : 12;
            for (unsigned y = 0; y < rows; ++y)
                std::fill_n(image.planes[p] + y * static_cast<unsigned>(image.stride[p]), p == 0 ? 32 : 16,
                            static_cast<std::uint8_t>(p == 0 ? f * 2 + 16 : 128));
        }
        EXPECT_EQ(vpx_codec_encode(&codec, &image, f, 1, f % kKeyEvery == 0 ? VPX_EFLAG_FORCE_KF : 0, VPX_DL_REALTIME),
                  VPX_CODEC_OK);
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* pkt = vpx_codec_get_cx_data(&codec, &iter))
            if (pkt->kind == VPX_CODEC_CX_FRAME_PKT) {
                const auto* bytes = static_cast<const std::uint8_t*>(pkt->data.frame.buf);
                out.emplace_back(bytes, bytes + pkt->data.frame.sz);
            }
    }
    vpx_img_free(&image);
    vpx_codec_destroy(&codec);
    EXPECT_EQ(out.size(), static_cast<std::size_t>(kFrames));
    return out;
}

// The file with one cluster a second; `cuts` receives the file offset where each cluster ends.
Bytes MakeFile(std::vector<std::size_t>& cuts)
{
    static const std::vector<Bytes> pictures = EncodePictures();
    TrackSpec video;
    video.width = 32;
    video.height = 24;
    Bytes head = ebmlHeader();
    Bytes body = info(1'000'000, static_cast<double>(kFrames * kFrameMs)) + element(0x1654AE6B, trackEntry(video));
    std::vector<Bytes> clusters;
    for (int first = 0; first < kFrames; first += kKeyEvery) {
        Bytes blocks;
        for (int i = first; i < first + kKeyEvery; ++i)
            blocks = blocks + simpleBlock(blockPayload(1, static_cast<std::int16_t>((i - first) * kFrameMs),
                                                       i == first ? 0x80 : 0x00, {pictures[static_cast<std::size_t>(i)]}));
        clusters.push_back(cluster(static_cast<std::uint64_t>(first * kFrameMs), blocks));
    }
    Bytes all = body;
    for (const Bytes& c : clusters)
        all = all + c;
    Bytes file = head + segment(all);
    // Cluster ends, measured back from the end of the file.
    std::size_t end = file.size();
    cuts.assign(clusters.size(), 0);
    for (std::size_t i = clusters.size(); i-- > 0;) {
        cuts[i] = end;
        end -= clusters[i].size();
    }
    return file;
}

// A file arriving piece by piece, with a clock the test moves by hand.
struct Download {
    Download(std::size_t clustersFirst)
    {
        file = MakeFile(cuts);
        stream = new MemoryMediaStream();
        stream->setExpectedSize(file.size());
        deliverUpTo(clustersFirst);
        std::unique_ptr<F2::media::IMediaStream> owned(stream);
        auto container = ContainerFactory::LoadContainer(owned.get());
        EXPECT_NE(container, nullptr);
        player = std::make_unique<NativeMediaPlayer>(std::move(owned), std::move(container));
        player->setSilentClockFactory([this] { return std::make_unique<Clock>(now); });
        player->addStateChangedCallback([this](Status s) { statuses.push_back(s); });
        player->addTimecodeChangedCallback([this](std::chrono::microseconds t) { timecodes.push_back(t.count()); });
    }

    // Makes the first `clusters` clusters readable (all of the file when that covers every one).
    void deliverUpTo(std::size_t clusters)
    {
        const std::size_t end = clusters >= cuts.size() ? file.size() : cuts[clusters - 1];
        if (end > delivered)
            stream->append(file.data() + delivered, end - delivered);
        delivered = std::max(delivered, end);
        if (delivered == file.size())
            stream->finish();
    }

    void renderFor(int frames)
    {
        for (int i = 0; i < frames; ++i)
            player->render(kCanvas, {0, 0, 32, 24});
    }

    class Clock : public F2::media::ITimeSyncProvider {
    public:
        explicit Clock(std::int64_t& now) : m_now(now) {}
        void start() override {}
        void suspend() override {}
        void resume() override {}
        void stop() override { m_now = 0; }
        void reset() override { m_now = 0; }
        std::chrono::microseconds getProcessedTime() const override { return std::chrono::microseconds(m_now); }

    private:
        std::int64_t& m_now;
    };

    FakeMediaRenderBackend backend;
    Bytes file;
    std::vector<std::size_t> cuts;
    std::size_t delivered = 0;
    MemoryMediaStream* stream = nullptr; // owned by the player
    std::int64_t now = 0;
    std::vector<Status> statuses;
    std::vector<std::int64_t> timecodes;
    std::unique_ptr<NativeMediaPlayer> player;
};

} // namespace

TEST(NativeMediaPlayerStateTest, PauseWhileBufferingEndsPausedOnceTheDataIsIn)
{
    Download download(2); // two seconds: less than the five needed to play
    download.player->play();
    ASSERT_EQ(download.player->getStatus(), Status::Buffering);
    EXPECT_EQ(download.statuses, (std::vector<Status>{Status::Paused, Status::Playing, Status::Buffering}));

    download.statuses.clear();
    download.player->pause();
    EXPECT_EQ(download.statuses, (std::vector<Status>{Status::Paused, Status::Buffering}));
    EXPECT_EQ(download.player->getStatus(), Status::Buffering);

    // Still short of five seconds ahead: the player keeps buffering.
    download.deliverUpTo(4);
    download.renderFor(20);
    EXPECT_EQ(download.player->getStatus(), Status::Buffering);

    download.deliverUpTo(8);
    download.renderFor(40);
    EXPECT_EQ(download.player->getStatus(), Status::Paused);
    EXPECT_EQ(download.statuses.back(), Status::Paused);
    EXPECT_EQ(std::count(download.statuses.begin(), download.statuses.end(), Status::Playing), 0);

    // Paused means paused: time passing moves nothing.
    download.now = 3'000'000;
    download.deliverUpTo(10);
    download.renderFor(40);
    EXPECT_EQ(download.player->getStatus(), Status::Paused);
    EXPECT_EQ(download.player->getPosition().count(), 0);

    download.player->resume();
    EXPECT_EQ(download.player->getStatus(), Status::Playing);
}

TEST(NativeMediaPlayerStateTest, SeekBeyondTheParsedPartBuffersThenCompletes)
{
    struct Case {
        const char* name;
        bool playingFirst;
        Status settled;
    };
    const Case cases[] = {
        {"from stopped", false, Status::Paused},
        {"while playing", true, Status::Playing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Download download(6);
        if (c.playingFirst) {
            download.player->play();
            download.renderFor(10);
            ASSERT_EQ(download.player->getStatus(), Status::Playing);
        } else {
            download.renderFor(10); // a stopped player parses nothing by itself
            EXPECT_TRUE(download.statuses.empty());
        }
        download.statuses.clear();
        download.timecodes.clear();

        EXPECT_FALSE(download.player->setPosition(std::chrono::microseconds(8'050'000)));
        EXPECT_EQ(download.player->getStatus(), Status::Buffering);
        EXPECT_EQ(download.statuses, std::vector<Status>{Status::Buffering});
        EXPECT_TRUE(download.timecodes.empty()) << "the target is not parsed yet";

        // Part of the way there: still nothing to show.
        download.deliverUpTo(8);
        download.renderFor(20);
        EXPECT_EQ(download.player->getStatus(), Status::Buffering);
        EXPECT_TRUE(download.timecodes.empty());

        download.deliverUpTo(10);
        download.renderFor(40);
        // The seek completes with the picture at or before the requested time.
        ASSERT_EQ(download.timecodes.size(), 1u);
        EXPECT_EQ(download.timecodes[0], 8'000'000);
        EXPECT_EQ(download.player->getStatus(), c.settled);
        EXPECT_EQ(download.statuses.back(), c.settled);
        EXPECT_GE(download.player->getPosition().count(), 8'000'000);
        EXPECT_FALSE(download.backend.created.empty()) << "the target picture was uploaded";
    }
}
