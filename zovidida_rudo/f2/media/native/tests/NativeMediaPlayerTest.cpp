#include <gtest/gtest.h>

#include <opus/opus.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "f2/media/TimeSync.h"
#include "f2/media/container/ContainerFactory.h"
#include "f2/media/native/FramePacing.h"
#include "f2/media/native/MediaPlayerFactory.h"
#include "f2/media/native/NativeMediaPlayer.h"
#include "f2/media/players/GifMediaPlayer.h"
#include "f2/media/streams/MemoryMediaStream.h"
#include "f2/media/testing/FakeMediaRenderBackend.h"
#include "f2/media/testing/FakeSoundSink.h"
#include "f2/media/tests/EbmlWriter.h"
#include "f2/media/tests/GifWriter.h"
#include "mv/utils/log/Logger.h"

using namespace media_test;
using F2::media::IMediaPlayer;
using F2::media::MediaPlayerFactory;
using F2::media::SoundSyncFactory;
using F2::media::container::ContainerFactory;
using F2::media::players::FramePacing;
using F2::media::players::NativeMediaPlayer;
using F2::media::streams::MemoryMediaStream;
using F2::media::testing::FakeMediaRenderBackend;
using F2::media::testing::FakeSoundSink;
using F2::media::testing::FakeTexture2D;
using Status = IMediaPlayer::Status;

namespace {

constexpr std::int64_t kFrameMs = 40;
auto* const kCanvas = reinterpret_cast<F2::renderer::Canvas*>(0x1);

// VP8 frames of a gradient that brightens by 8 per frame, the first a key frame.
std::vector<Bytes> EncodeVP8(unsigned width, unsigned height, int frames, int firstShade)
{
    vpx_codec_iface_t* iface = vpx_codec_vp8_cx();
    vpx_codec_enc_cfg_t cfg;
    EXPECT_EQ(vpx_codec_enc_config_default(iface, &cfg, 0), VPX_CODEC_OK);
    cfg.g_w = width;
    cfg.g_h = height;
    cfg.g_timebase.num = 1;
    cfg.g_timebase.den = 25;
    cfg.g_lag_in_frames = 0;
    cfg.g_threads = 1;
    cfg.rc_target_bitrate = 2000;
    vpx_codec_ctx_t codec;
    EXPECT_EQ(vpx_codec_enc_init(&codec, iface, &cfg, 0), VPX_CODEC_OK);
    vpx_image_t image;
    vpx_img_alloc(&image, VPX_IMG_FMT_I420, width, height, 1);
    std::vector<Bytes> out;
    auto collect = [&] {
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* pkt = vpx_codec_get_cx_data(&codec, &iter))
            if (pkt->kind == VPX_CODEC_CX_FRAME_PKT) {
                const auto* bytes = static_cast<const std::uint8_t*>(pkt->data.frame.buf);
                out.emplace_back(bytes, bytes + pkt->data.frame.sz);
            }
    };
    for (int f = 0; f < frames; ++f) {
        const auto shade = static_cast<std::uint8_t>(firstShade + f * 24);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                image.planes[0][y * image.stride[0] + x] = shade;
        for (int p = 1; p < 3; ++p)
            for (unsigned y = 0; y < (height + 1) / 2; ++y)
                for (unsigned x = 0; x < (width + 1) / 2; ++x)
                    image.planes[p][y * image.stride[p] + x] = 128;
        EXPECT_EQ(vpx_codec_encode(&codec, &image, f, 1, f == 0 ? VPX_EFLAG_FORCE_KF : 0, VPX_DL_GOOD_QUALITY),
                  VPX_CODEC_OK);
        collect();
    }
    vpx_img_free(&image);
    vpx_codec_destroy(&codec);
    return out;
}

std::vector<Bytes> EncodeOpus(int packets)
{
    int err = 0;
    OpusEncoder* enc = opus_encoder_create(48000, 2, OPUS_APPLICATION_AUDIO, &err);
    EXPECT_EQ(err, OPUS_OK);
    std::vector<Bytes> out;
    std::vector<std::int16_t> pcm(960 * 2);
    for (int p = 0; p < packets; ++p) {
        for (int i = 0; i < 960; ++i)
            pcm[2 * i] = pcm[2 * i + 1] = static_cast<std::int16_t>(8000 * std::sin((p * 960 + i) * 0.05));
        Bytes packet(4000);
        const int n = opus_encode(enc, pcm.data(), 960, packet.data(), static_cast<opus_int32>(packet.size()));
        EXPECT_GT(n, 0);
        packet.resize(static_cast<std::size_t>(n));
        out.push_back(std::move(packet));
    }
    opus_encoder_destroy(enc);
    return out;
}

Bytes OpusHead() { return {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2, 0x38, 0x01, 0x80, 0xBB, 0, 0, 0, 0, 0}; }

// A WebM file of VP8 pictures every 40 ms, optionally with 20 ms Opus packets on track 2.
Bytes MakeWebM(const std::vector<Bytes>& pictures, const std::vector<Bytes>& sound = {}, unsigned width = 32,
               unsigned height = 24)
{
    TrackSpec video;
    video.width = width;
    video.height = height;
    Bytes tracks = trackEntry(video);
    if (!sound.empty()) {
        TrackSpec audio;
        audio.number = 2;
        audio.type = 2;
        audio.codec = "A_OPUS";
        audio.codecPrivate = OpusHead();
        tracks = tracks + trackEntry(audio);
    }
    Bytes blocks;
    const std::int64_t end = static_cast<std::int64_t>(pictures.size()) * kFrameMs;
    std::size_t nextSound = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto time = static_cast<std::int64_t>(i) * kFrameMs;
        for (; nextSound < sound.size() && static_cast<std::int64_t>(nextSound) * 20 < time + kFrameMs; ++nextSound)
            if (static_cast<std::int64_t>(nextSound) * 20 >= time)
                blocks = blocks + simpleBlock(blockPayload(2, static_cast<std::int16_t>(nextSound * 20), 0x80, {sound[nextSound]}));
        blocks = blocks + simpleBlock(blockPayload(1, static_cast<std::int16_t>(time), i == 0 ? 0x80 : 0x00, {pictures[i]}));
    }
    return ebmlHeader() + segment(info(1'000'000, static_cast<double>(end)) + element(0x1654AE6B, tracks) + cluster(0, blocks));
}

// A playback clock the test moves by hand.
class ManualClock : public F2::media::ITimeSyncProvider {
public:
    explicit ManualClock(std::shared_ptr<std::int64_t> now) : m_now(std::move(now)) {}
    void start() override {}
    void suspend() override {}
    void resume() override {}
    void stop() override { *m_now = 0; }
    void reset() override { *m_now = 0; }
    std::chrono::microseconds getProcessedTime() const override { return std::chrono::microseconds(*m_now); }

private:
    std::shared_ptr<std::int64_t> m_now;
};

// Counts the PCM bytes that reach the output.
class CountingSink : public FakeSoundSink {
public:
    std::uint64_t writeData(const std::uint8_t* data, std::uint64_t size) override
    {
        written += size;
        return FakeSoundSink::writeData(data, size);
    }
    std::uint64_t written = 0;
};

// Reads of any byte at or past `cut` come back short once `cutting` is set.
class CuttableStream : public MemoryMediaStream {
public:
    using MemoryMediaStream::MemoryMediaStream;
    std::uint64_t read(std::uint64_t offset, std::uint64_t size, std::uint8_t* buffer) const override
    {
        if (cutting && offset + size > cut)
            size = offset >= cut ? 0 : cut - offset;
        return MemoryMediaStream::read(offset, size, buffer);
    }
    bool cutting = false;
    std::uint64_t cut = 0;
};

std::unique_ptr<NativeMediaPlayer> MakePlayer(std::unique_ptr<F2::media::IMediaStream> stream,
                                              std::shared_ptr<std::int64_t> now = nullptr)
{
    auto container = ContainerFactory::LoadContainer(stream.get());
    EXPECT_NE(container, nullptr);
    auto player = std::make_unique<NativeMediaPlayer>(std::move(stream), std::move(container));
    if (now)
        player->setSilentClockFactory([now] { return std::make_unique<ManualClock>(now); });
    return player;
}

const FakeTexture2D* LumaTexture(const FakeMediaRenderBackend& backend)
{
    for (const auto& texture : backend.live)
        if (texture->getDescription().width == backend.created[backend.created.size() - 3].width)
            return texture.get();
    return nullptr;
}

struct SinkCreatorScope {
    explicit SinkCreatorScope(SoundSyncFactory::SinkCreator creator) { SoundSyncFactory::SetSinkCreator(std::move(creator)); }
    ~SinkCreatorScope() { SoundSyncFactory::SetSinkCreator({}); }
};

} // namespace

TEST(NativeMediaPlayerTest, PlaysPicturesInTimeOrderAgainstTheClock)
{
    FakeMediaRenderBackend backend;
    auto now = std::make_shared<std::int64_t>(0);
    auto player = MakePlayer(std::make_unique<MemoryMediaStream>(MakeWebM(EncodeVP8(32, 24, 6, 16))), now);
    std::vector<Status> statuses;
    std::vector<std::int64_t> timecodes;
    player->addStateChangedCallback([&](Status s) { statuses.push_back(s); });
    player->addTimecodeChangedCallback([&](std::chrono::microseconds t) { timecodes.push_back(t.count()); });

    player->play();
    EXPECT_EQ(statuses, (std::vector<Status>{Status::Paused, Status::Playing}));
    EXPECT_EQ(timecodes, std::vector<std::int64_t>{0});
    ASSERT_EQ(backend.created.size(), 3u);
    EXPECT_EQ(backend.created[0].width, 32u);
    EXPECT_EQ(backend.created[1].width, 16u);
    EXPECT_EQ(backend.created[0].format, F2::renderer::api::TextureFormatL8);

    // Nothing new is due before the clock moves; the first picture is drawn.
    player->render(kCanvas, {0, 0, 64, 24});
    const FakeTexture2D* luma = LumaTexture(backend);
    ASSERT_NE(luma, nullptr);
    const int firstUpdates = luma->updates;
    EXPECT_EQ(player->getPosition().count(), 0);
    ASSERT_EQ(backend.blits.size(), 1u);
    EXPECT_EQ(backend.blits[0].destination.left, 16.0f); // fitted with its aspect ratio
    EXPECT_EQ(backend.blits[0].destination.right, 48.0f);

    int lastShade = luma->pixels[0];
    std::int64_t lastPosition = 0;
    for (std::int64_t t = 10'000; t <= 400'000 && player->getStatus() == Status::Playing; t += 10'000) {
        *now = t;
        player->render(kCanvas, {0, 0, 32, 24});
        if (player->getStatus() == Status::Playing) {
            EXPECT_LE(player->getPosition().count(), t);
        }
        EXPECT_GE(player->getPosition().count(), lastPosition);
        EXPECT_GE(luma->pixels[0] + 6, lastShade) << "pictures must brighten in order at " << t;
        lastShade = luma->pixels[0];
        lastPosition = player->getPosition().count();
    }
    EXPECT_GT(luma->updates, firstUpdates + 3);
    EXPECT_GT(lastShade, 16 + 24 * 4 - 8);
    EXPECT_EQ(player->getStatus(), Status::Stopped);
    EXPECT_EQ(player->getPosition(), player->getDuration());
    EXPECT_EQ(player->getDuration().count(), 6 * kFrameMs * 1000);
    EXPECT_EQ(statuses.back(), Status::Stopped);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), Status::Stopped), 1);
    EXPECT_EQ(player->getVolume(), 1.0f);
    player->setVolume(0.5f);
    EXPECT_EQ(player->getVolume(), 0.5f);
}

TEST(NativeMediaPlayerTest, ResolutionChangeRecreatesTextures)
{
    FakeMediaRenderBackend backend;
    auto now = std::make_shared<std::int64_t>(0);
    std::vector<Bytes> pictures = EncodeVP8(32, 24, 3, 16);
    for (Bytes& big : EncodeVP8(64, 48, 3, 120))
        pictures.push_back(std::move(big));
    auto player = MakePlayer(std::make_unique<MemoryMediaStream>(MakeWebM(pictures)), now);

    player->play();
    for (std::int64_t t = 0; t <= 400'000 && player->getStatus() == Status::Playing; t += 10'000) {
        *now = t;
        player->render(kCanvas, {0, 0, 64, 48});
    }
    ASSERT_EQ(player->getStatus(), Status::Stopped);
    ASSERT_EQ(backend.created.size(), 6u);
    EXPECT_EQ(backend.destroyed, 3);
    EXPECT_EQ(backend.created[3].width, 64u);
    EXPECT_EQ(backend.created[3].height, 48u);
    EXPECT_EQ(backend.created[4].width, 32u);
    ASSERT_EQ(backend.live.size(), 3u);
    const FakeTexture2D& luma = *backend.live[0];
    EXPECT_EQ(luma.getDescription().width, 64u);
    EXPECT_GE(luma.updates, 1) << "the larger picture must land in a texture of its size";
    EXPECT_GT(luma.pixels.back(), 100) << "bottom-right of the large picture was written";

    player.reset();
    EXPECT_EQ(backend.destroyed, 6);
    EXPECT_TRUE(backend.live.empty());
}

TEST(NativeMediaPlayerTest, SoundReachesTheSinkAndDrivesTheClock)
{
    FakeMediaRenderBackend backend;
    CountingSink* sink = nullptr;
    std::vector<std::pair<unsigned, unsigned>> opened;
    SinkCreatorScope scope([&](unsigned channels, unsigned rate, unsigned bits) -> std::unique_ptr<F2::ISoundSink> {
        EXPECT_EQ(bits, 16u);
        opened.emplace_back(channels, rate);
        auto made = std::make_unique<CountingSink>();
        made->volume = 0.8f;
        sink = made.get();
        return made;
    });
    auto player = MakePlayer(std::make_unique<MemoryMediaStream>(MakeWebM(EncodeVP8(32, 24, 6, 16), EncodeOpus(12))));
    player->setVolume(0.25f);

    player->play();
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(opened, (std::vector<std::pair<unsigned, unsigned>>{{2u, 48000u}}));
    EXPECT_EQ(sink->volume, 0.25f);
    EXPECT_EQ(player->getStatus(), Status::Playing);

    player->render(kCanvas, {0, 0, 32, 24});
    EXPECT_GT(sink->written, 0u);
    EXPECT_EQ(sink->written % 4, 0u) << "whole 16-bit stereo sample frames";
    EXPECT_EQ(player->getPosition().count(), 0);

    // The sound output's played time is the clock.
    sink->processedTime = 130'000;
    player->render(kCanvas, {0, 0, 32, 24});
    EXPECT_GE(player->getPosition().count(), 80'000);
    EXPECT_LE(player->getPosition().count(), 130'000);

}

TEST(NativeMediaPlayerTest, FailuresGoToError)
{
    FakeMediaRenderBackend backend;
    SinkCreatorScope scope([](unsigned, unsigned, unsigned) { return nullptr; });
    auto player = MakePlayer(std::make_unique<MemoryMediaStream>(MakeWebM(EncodeVP8(32, 24, 2, 16), EncodeOpus(4))));
    player->play();
    EXPECT_EQ(player->getStatus(), Status::Error);
    EXPECT_NE(F2::GetLastLoggedMessages().find("Failed to create sound sink with 2 channels and 48000 bps"), std::string::npos);
    player->play();
    player->render(kCanvas, {0, 0, 1, 1});
    EXPECT_EQ(player->getStatus(), Status::Error);
    EXPECT_TRUE(backend.created.empty());

    NativeMediaPlayer empty(nullptr, nullptr);
    empty.play();
    EXPECT_EQ(empty.getStatus(), Status::Error);
    EXPECT_EQ(empty.getDuration().count(), 0);
    EXPECT_EQ(empty.getVideoWidth(), 0u);
}

TEST(NativeMediaPlayerTest, ShortReadIsNotDecoded)
{
    FakeMediaRenderBackend backend;
    auto now = std::make_shared<std::int64_t>(0);
    const std::vector<Bytes> pictures = EncodeVP8(32, 24, 4, 16);
    const Bytes file = MakeWebM(pictures);
    const auto second = std::search(file.begin(), file.end(), pictures[1].begin(), pictures[1].end());
    ASSERT_NE(second, file.end());
    auto owned = std::make_unique<CuttableStream>(file);
    CuttableStream* stream = owned.get();
    auto player = MakePlayer(std::move(owned), now);
    player->play();
    ASSERT_EQ(player->getStatus(), Status::Playing);
    const FakeTexture2D* luma = LumaTexture(backend);
    ASSERT_NE(luma, nullptr);
    for (int i = 0; i < 5; ++i)
        player->render(kCanvas, {0, 0, 32, 24}); // parsing completes; nothing is due at 0
    const int updates = luma->updates;

    // Every later picture now reads short: none of them may reach the decoder or the textures.
    stream->cut = static_cast<std::uint64_t>(second - file.begin());
    stream->cutting = true;
    for (std::int64_t t = 0; t <= 300'000 && player->getStatus() == Status::Playing; t += 10'000) {
        *now = t;
        player->render(kCanvas, {0, 0, 32, 24});
    }
    EXPECT_EQ(player->getStatus(), Status::Stopped);
    EXPECT_EQ(luma->updates, updates);
    EXPECT_NE(F2::GetLastLoggedMessages().find("is not fully available"), std::string::npos);
}

TEST(NativeMediaPlayerTest, PacingFunctionFollowsTheNextPicture)
{
    FakeMediaRenderBackend backend;
    auto now = std::make_shared<std::int64_t>(0);
    auto first = MakePlayer(std::make_unique<MemoryMediaStream>(MakeWebM(EncodeVP8(32, 24, 3, 16))), now);
    EXPECT_TRUE(FramePacing::HasVSyncDelayFunction());
    EXPECT_EQ(FramePacing::VSyncDelay(), 0) << "nothing plays yet";

    first->play(); // next picture at 40 ms
    EXPECT_EQ(first->frameDelay(), 33'000);
    *now = 35'000;
    EXPECT_EQ(first->frameDelay(), 4'000);
    EXPECT_EQ(FramePacing::VSyncDelay(), 4'000);
    *now = 39'500;
    EXPECT_EQ(first->frameDelay(), 0);
    first->pause();
    *now = 0;
    EXPECT_EQ(first->frameDelay(), 0);

    // The player made last is in force; destroying either removes it.
    auto second = MakePlayer(std::make_unique<MemoryMediaStream>(MakeWebM(EncodeVP8(32, 24, 3, 16))), now);
    first->resume();
    EXPECT_EQ(FramePacing::VSyncDelay(), 0) << "the second player is not playing";
    first.reset();
    EXPECT_FALSE(FramePacing::HasVSyncDelayFunction());
}

TEST(NativeMediaPlayerTest, DestructionMidPlayIsCleanWhileTheFrameLoopPaces)
{
    FakeMediaRenderBackend backend;
    const Bytes file = MakeWebM(EncodeVP8(32, 24, 4, 16), EncodeOpus(8));
    std::vector<CountingSink*> sinks;
    SinkCreatorScope scope([&](unsigned, unsigned, unsigned) {
        auto made = std::make_unique<CountingSink>();
        sinks.push_back(made.get());
        return made;
    });

    // The frame loop keeps asking for the pacing delay while players come and go.
    std::atomic<bool> running{true};
    std::thread frameLoop([&] {
        while (running)
            FramePacing::VSyncDelay();
    });
    for (int round = 0; round < 20; ++round) {
        auto player = MakePlayer(std::make_unique<MemoryMediaStream>(file));
        player->play();
        player->render(kCanvas, {0, 0, 32, 24});
        ASSERT_EQ(player->getStatus(), Status::Playing);
        ASSERT_EQ(backend.live.size(), 3u);
    }
    running = false;
    frameLoop.join();
    EXPECT_TRUE(backend.live.empty());
    EXPECT_EQ(backend.destroyed, 60);
    EXPECT_FALSE(FramePacing::HasVSyncDelayFunction());
}

namespace {

struct TempDir {
    TempDir()
    {
        std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/playerXXXXXX";
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string write(const std::string& name, const Bytes& bytes) const
    {
        const std::string file = path + "/" + name;
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    std::string path;
};

} // namespace

TEST(MediaPlayerFactoryTest, PicksThePlayerBySignature)
{
    TempDir dir;
    Bytes gif = gif_test::header(2, 2);
    for (const Bytes& part : {gif_test::image(0, 0, 2, 2, gif_test::lzw(Bytes{0, 1, 2, 3})), gif_test::trailer()})
        gif.insert(gif.end(), part.begin(), part.end());
    const std::string gifPath = dir.write("clip.webm", gif); // named like video, still a picture
    const std::string webmPath = dir.write("clip.gif", MakeWebM(EncodeVP8(32, 24, 2, 16)));
    const std::string brokenPath = dir.write("broken.webm", ebmlHeader() + segment(element(0x1654AE6B, Bytes{0xAE, 0x85, 0xD7, 0x81})));
    const std::string pngPath = dir.write("image.png", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13});

    auto gifPlayer = MediaPlayerFactory::CreateMediaPlayer(gifPath, 4);
    EXPECT_NE(dynamic_cast<F2::media::players::GifMediaPlayer*>(gifPlayer.get()), nullptr);
    auto webmPlayer = MediaPlayerFactory::CreateMediaPlayer(webmPath, 4);
    ASSERT_NE(dynamic_cast<NativeMediaPlayer*>(webmPlayer.get()), nullptr);
    EXPECT_TRUE(webmPlayer->isReadyForPlayback() || webmPlayer->getVideoWidth() == 32u);

    const struct {
        std::string source;
        std::string message;
    } failures[] = {
        {dir.path + "/missing.webm", "Failed to create stream from '" + dir.path + "/missing.webm'"},
        {pngPath, "Failed to create media container from '" + pngPath + "'"},
        {brokenPath, "Failed to poll stream from '" + brokenPath + "'"},
    };
    for (const auto& c : failures) {
        EXPECT_EQ(MediaPlayerFactory::CreateMediaPlayer(c.source, 4), nullptr) << c.source;
        EXPECT_NE(F2::GetLastLoggedMessages().find(c.message), std::string::npos) << c.message;
    }
}

TEST(MediaPlayerFactoryTest, LoggedURLsCarryNoQueryOrFragment)
{
    // No request manager: the download ends at once and the bytes are not a container.
    EXPECT_EQ(MediaPlayerFactory::CreateMediaPlayer("http://127.0.0.1:9/clip.webm?token=secret#t=5", 4), nullptr);
    const std::string log = F2::GetLastLoggedMessages();
    EXPECT_NE(log.find("Failed to create media container from 'http://127.0.0.1:9/clip.webm'"), std::string::npos);
    EXPECT_EQ(log.find("secret"), std::string::npos);
}

TEST(MediaPlayerFactoryTest, FailureLinesUseTheCallersLevel)
{
    // The in-memory tail keeps every level, so the level tag shows what the caller asked for.
    for (const auto& [level, tag] : {std::pair{0, "[trace]"}, std::pair{4, "[error]"}}) {
        const std::string source = "/nonexistent/level-" + std::to_string(level) + ".webm";
        EXPECT_EQ(MediaPlayerFactory::CreateMediaPlayer(source, level), nullptr);
        EXPECT_NE(F2::GetLastLoggedMessages().find(std::string(tag) + " Failed to create stream from '" + source + "'"),
                  std::string::npos)
            << level;
    }
}

namespace {

// A stream still being downloaded whose bytes at or past `cut` have not arrived.
class ArrivingStream : public CuttableStream {
public:
    using CuttableStream::CuttableStream;
    bool hasMoreData() const override { return loading; }
    bool loading = false;
};

// Runs one render on a helper thread; a render that never returns ends the test program.
void RenderOrDie(NativeMediaPlayer& player)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([&player, done] {
        player.render(kCanvas, {0, 0, 32, 24});
        *done = true;
    });
    for (int i = 0; i < 1000 && !*done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!*done) {
        ADD_FAILURE() << "render() did not return within 10 s";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    worker.join();
}

} // namespace

TEST(NativeMediaPlayerTest, PrimingWaitsForMissingAudioBytesWithoutSpinning)
{
    FakeMediaRenderBackend backend;
    CountingSink* sink = nullptr;
    SinkCreatorScope scope([&](unsigned, unsigned, unsigned) {
        auto made = std::make_unique<CountingSink>();
        sink = made.get();
        return made;
    });
    const std::vector<Bytes> sound = EncodeOpus(12);
    const Bytes file = MakeWebM(EncodeVP8(32, 24, 6, 16), sound);
    const auto firstPacket = std::search(file.begin(), file.end(), sound[0].begin(), sound[0].end());
    ASSERT_NE(firstPacket, file.end());
    auto owned = std::make_unique<ArrivingStream>(file);
    ArrivingStream* stream = owned.get();
    auto player = MakePlayer(std::move(owned));
    player->play(); // indexes the whole file
    ASSERT_EQ(player->getStatus(), Status::Playing);
    ASSERT_NE(sink, nullptr);

    // The packets' bytes are still on their way while the output waits for its first period.
    stream->cut = static_cast<std::uint64_t>(firstPacket - file.begin());
    stream->cutting = true;
    stream->loading = true;
    ASSERT_EQ(sink->getStatus(), 1);
    RenderOrDie(*player);
    RenderOrDie(*player);
    EXPECT_EQ(sink->written, 0u);

    // Once they have come, a later frame primes the output.
    stream->cutting = false;
    RenderOrDie(*player);
    EXPECT_GT(sink->written, 0u);
}

TEST(NativeMediaPlayerTest, BuffersWhileLessThanFiveSecondsOfVideoLieAhead)
{
    // 125 pictures end at 4.96 s, 126 at exactly 5 s ahead of the start.
    const struct {
        int pictures;
        Status expected;
    } cases[] = {{125, Status::Buffering}, {126, Status::Playing}};
    for (const auto& c : cases) {
        FakeMediaRenderBackend backend;
        auto now = std::make_shared<std::int64_t>(0);
        const Bytes file = MakeWebM(EncodeVP8(32, 24, c.pictures, 16));
        auto player = MakePlayer(std::make_unique<MemoryMediaStream>(file, false), now);
        player->play();
        EXPECT_EQ(player->getStatus(), c.expected) << c.pictures << " pictures";
        player->render(kCanvas, {0, 0, 32, 24});
        EXPECT_EQ(player->getStatus(), c.expected) << c.pictures << " pictures";
    }
}

TEST(NativeMediaPlayerTest, PacingReadsASnapshotWhileSeeksReplaceTheClock)
{
    // The frame loop may ask for the delay on its own thread while the player seeks, creates its
    // decoders (replacing its clock) and is destroyed; the sanitizer builds check the reads.
    FakeMediaRenderBackend backend;
    const Bytes file = MakeWebM(EncodeVP8(32, 24, 4, 16), EncodeOpus(8));
    SinkCreatorScope scope([](unsigned, unsigned, unsigned) { return std::make_unique<CountingSink>(); });
    std::atomic<bool> running{true};
    std::atomic<long> calls{0};
    std::thread frameLoop([&] {
        while (running) {
            EXPECT_GE(FramePacing::VSyncDelay(), 0);
            ++calls;
        }
    });
    for (int round = 0; round < 10; ++round) {
        auto player = MakePlayer(std::make_unique<MemoryMediaStream>(file));
        player->play();
        for (int seek = 0; seek < 5; ++seek) {
            player->setPosition(std::chrono::microseconds(seek * 40'000));
            player->render(kCanvas, {0, 0, 32, 24});
        }
        player->pause();
        player->resume();
    }
    while (calls < 100)
        std::this_thread::yield();
    running = false;
    frameLoop.join();
    EXPECT_FALSE(FramePacing::HasVSyncDelayFunction());
}
