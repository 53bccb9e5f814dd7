#include <gtest/gtest.h>

#include <thread>

#include "f2/media/players/GifMediaPlayer.h"
#include "f2/media/streams/MediaStreamFactory.h"
#include "f2/media/streams/MemoryMediaStream.h"
#include "mv/utils/log/Logger.h"
#include "f2/media/testing/FakeMediaRenderBackend.h"
#include "f2/media/tests/GifWriter.h"

using namespace gif_test;
using F2::media::IMediaPlayer;
using F2::media::players::GifMediaPlayer;
using F2::media::streams::MemoryMediaStream;
using F2::media::testing::FakeMediaRenderBackend;
using Status = IMediaPlayer::Status;

namespace {

// Three frames with delays of 1, 2 and 1 hundredths; no loop extension.
Bytes threeFrames()
{
    return header(2, 2) + graphicControl(0, 1) + image(0, 0, 2, 2, lzw(Bytes{0, 1, 2, 3})) + graphicControl(0, 2) +
           image(0, 0, 1, 1, lzw(Bytes{3})) + graphicControl(0, 1) + image(1, 1, 1, 1, lzw(Bytes{0})) + trailer();
}

std::unique_ptr<MemoryMediaStream> complete(const Bytes& bytes) { return std::make_unique<MemoryMediaStream>(bytes); }

struct Recorder {
    std::vector<Status> statuses;
    void attach(GifMediaPlayer& player)
    {
        player.addStateChangedCallback([this](Status s) { statuses.push_back(s); });
    }
};

// Renders until the player stops or a generous bound passes.
void renderUntilStopped(GifMediaPlayer& player, FakeMediaRenderBackend&)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (player.getStatus() == Status::Playing && std::chrono::steady_clock::now() < deadline) {
        player.render(reinterpret_cast<F2::renderer::Canvas*>(&player), {0, 0, 20, 20});
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

TEST(GifMediaPlayerTest, WithoutStreamIsAnError)
{
    GifMediaPlayer player(std::unique_ptr<F2::media::IMediaStream>{});
    EXPECT_EQ(player.getStatus(), Status::Error);
    EXPECT_EQ(player.getPosition().count(), 0);
    EXPECT_TRUE(player.getBufferedRanges().empty());
    player.play();
    EXPECT_EQ(player.getStatus(), Status::Error);

    GifMediaPlayer missing(std::string("/nonexistent/file.gif"));
    EXPECT_EQ(missing.getStatus(), Status::Error);
}

TEST(GifMediaPlayerTest, PlaysAllFramesThenStops)
{
    FakeMediaRenderBackend backend;
    {
        GifMediaPlayer player(complete(threeFrames()));
        Recorder recorder;
        recorder.attach(player);
        EXPECT_EQ(player.getStatus(), Status::Stopped);
        EXPECT_EQ(player.getVideoWidth(), 4294967295u);
        EXPECT_FALSE(player.isReadyForPlayback());

        player.play();
        EXPECT_EQ(player.getStatus(), Status::Playing);
        EXPECT_TRUE(player.isReadyForPlayback());
        EXPECT_EQ(player.getVideoWidth(), 2u);
        EXPECT_EQ(player.getVideoHeight(), 2u);

        renderUntilStopped(player, backend);
        EXPECT_EQ(player.getStatus(), Status::Stopped);
        EXPECT_EQ(player.getPosition().count(), 0);
        EXPECT_EQ(recorder.statuses, (std::vector<Status>{Status::Playing, Status::Stopped}));
        ASSERT_EQ(backend.created.size(), 1u);
        EXPECT_EQ(backend.created[0].width, 2u);
        EXPECT_EQ(backend.created[0].format, F2::renderer::api::TextureFormatRGBA8);
        ASSERT_EQ(backend.live.size(), 1u);
        EXPECT_EQ(backend.live[0]->updates, 3);
        // The last picture: frame 1 then frame 2 (index 3 at 0,0) and frame 3 (index 0 at 1,1).
        EXPECT_EQ(backend.live[0]->pixels[0], 120);
        EXPECT_EQ(backend.live[0]->pixels[12], 0);
        ASSERT_FALSE(backend.blits.empty());
        EXPECT_EQ(backend.blits.back().source, (F2::rect_t<unsigned>{0, 0, 2, 2}));

        // A new play starts over from the first frame.
        player.play();
        EXPECT_EQ(player.getStatus(), Status::Playing);
        EXPECT_EQ(player.getVolume(), 0.0f);
        player.setVolume(1.0f);
        EXPECT_EQ(player.getVolume(), 0.0f);
        EXPECT_FALSE(player.setPosition(std::chrono::microseconds(5)));
    }
    EXPECT_EQ(backend.destroyed, 1);
}

TEST(GifMediaPlayerTest, BuffersUntilTheStreamIsComplete)
{
    const Bytes file = threeFrames();
    auto stream = std::make_unique<MemoryMediaStream>();
    MemoryMediaStream* raw = stream.get();
    raw->append(file.data(), 10);
    raw->setExpectedSize(file.size());
    GifMediaPlayer player(std::move(stream));
    Recorder recorder;
    recorder.attach(player);
    player.play(); // no bytes yet: nothing
    EXPECT_EQ(player.getStatus(), Status::Stopped);
    player.render(nullptr, {});
    EXPECT_EQ(player.getStatus(), Status::Buffering);
    EXPECT_FALSE(player.isReadyForPlayback());
    player.render(nullptr, {});
    EXPECT_EQ(player.getStatus(), Status::Buffering);
    raw->append(file.data() + 10, file.size() - 10);
    raw->finish();
    player.render(nullptr, {});
    EXPECT_EQ(player.getStatus(), Status::Playing);
    EXPECT_EQ(recorder.statuses, (std::vector<Status>{Status::Buffering, Status::Playing}));
}

TEST(GifMediaPlayerTest, StreamThatEndsShortIsAnError)
{
    const Bytes file = threeFrames();
    auto stream = std::make_unique<MemoryMediaStream>();
    MemoryMediaStream* raw = stream.get();
    raw->append(file.data(), 10);
    raw->setExpectedSize(file.size());
    GifMediaPlayer player(std::move(stream));
    player.render(nullptr, {});
    raw->finish(); // the download gave up: the rest never arrives
    player.render(nullptr, {});
    EXPECT_EQ(player.getStatus(), Status::Error);
}

TEST(GifMediaPlayerTest, CorruptFileIsReported)
{
    GifMediaPlayer player(complete(Bytes{'n', 'o', 't', ' ', 'a', ' ', 'g', 'i', 'f', '.', '.', '.', '.', '.', '.'}));
    Recorder recorder;
    recorder.attach(player);
    player.play();
    EXPECT_EQ(player.getStatus(), Status::Error);
    EXPECT_EQ(recorder.statuses, (std::vector<Status>{Status::Error}));
    player.play();
    EXPECT_EQ(recorder.statuses.size(), 1u);
}

TEST(GifMediaPlayerTest, CallbacksAndIgnoredTransitions)
{
    GifMediaPlayer player(complete(threeFrames()));
    int calls = 0;
    EXPECT_EQ(player.addStateChangedCallback([&](Status) { ++calls; }), 0);
    EXPECT_EQ(player.addTimecodeChangedCallback([](std::chrono::microseconds) {}), 1);
    const int removed = player.addStateChangedCallback([&](Status) { calls += 100; });
    EXPECT_EQ(removed, 2);
    player.removeStateChangedCallback(-1);
    player.removeStateChangedCallback(removed);

    player.pause();
    player.stop();
    player.resume();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(player.getStatus(), Status::Stopped);

    player.play();
    EXPECT_EQ(calls, 1);
    player.resume(); // already playing
    EXPECT_EQ(calls, 1);
    player.pause();
    EXPECT_EQ(player.getStatus(), Status::Paused);
    player.play(); // from Paused behaves as resume
    EXPECT_EQ(player.getStatus(), Status::Playing);
    player.stop();
    EXPECT_EQ(player.getStatus(), Status::Stopped);
    EXPECT_EQ(calls, 4);
}

namespace {

class ManualClock : public F2::media::ITimeSyncProvider {
public:
    explicit ManualClock(std::shared_ptr<std::int64_t> now) : m_now(std::move(now)) {}
    void start() override {}
    void suspend() override {}
    void resume() override {}
    void stop() override {}
    void reset() override {}
    std::chrono::microseconds getProcessedTime() const override { return std::chrono::microseconds(*m_now); }

private:
    std::shared_ptr<std::int64_t> m_now;
};

} // namespace

TEST(GifMediaPlayerTest, LateFrameTakesUpItsPaceFromTheStall)
{
    // Delays 10, 0 (shown for 66 ms) and 20 hundredths.
    const Bytes file = header(2, 2) + graphicControl(0, 10) + image(0, 0, 2, 2, lzw(Bytes{0, 1, 2, 3})) +
                       graphicControl(0, 0) + image(0, 0, 1, 1, lzw(Bytes{3})) + graphicControl(0, 20) +
                       image(1, 1, 1, 1, lzw(Bytes{0})) + trailer();
    FakeMediaRenderBackend backend;
    auto now = std::make_shared<std::int64_t>(0);
    GifMediaPlayer player(complete(file));
    player.setClock(std::make_unique<ManualClock>(now));
    player.play();
    auto* canvas = reinterpret_cast<F2::renderer::Canvas*>(&player);
    auto shownFrames = [&] { return backend.live.empty() ? 0 : backend.live[0]->updates; };

    player.render(canvas, {0, 0, 2, 2});
    ASSERT_EQ(shownFrames(), 1);

    // A stall of half a second: only the next frame is shown, and it starts now.
    *now = 500'000;
    player.render(canvas, {0, 0, 2, 2});
    EXPECT_EQ(shownFrames(), 2);
    *now = 520'000;
    player.render(canvas, {0, 0, 2, 2});
    EXPECT_EQ(shownFrames(), 2) << "the late frame keeps its own 66 ms";
    *now = 565'000;
    player.render(canvas, {0, 0, 2, 2});
    EXPECT_EQ(shownFrames(), 2);
    *now = 566'000;
    player.render(canvas, {0, 0, 2, 2});
    EXPECT_EQ(shownFrames(), 3);
    EXPECT_EQ(player.getStatus(), Status::Playing);
}

TEST(GifMediaPlayerTest, OversizedFileIsRefusedOnceItsSizeIsKnown)
{
    // The size is known before the bytes: the download stops there, not at the stream's own cap.
    auto stream = std::make_unique<MemoryMediaStream>();
    MemoryMediaStream* raw = stream.get();
    GifMediaPlayer player(std::move(stream));
    player.render(nullptr, {});
    ASSERT_EQ(player.getStatus(), Status::Buffering);
    const Bytes start = header(2, 2);
    raw->append(start.data(), start.size());
    raw->setExpectedSize(F2::media::video::AnimatedGIF::kMaxFileSize + 1);
    player.render(nullptr, {});
    EXPECT_EQ(player.getStatus(), Status::Error);
    EXPECT_NE(F2::GetLastLoggedMessages().find("Refusing a GIF file of 67108865 bytes"), std::string::npos);

    // Known at construction: refused at once.
    auto big = std::make_unique<MemoryMediaStream>();
    big->setExpectedSize(F2::media::video::AnimatedGIF::kMaxFileSize + 1);
    GifMediaPlayer refused(std::move(big));
    EXPECT_EQ(refused.getStatus(), Status::Error);
}

TEST(GifMediaPlayerTest, LoggedSourcesCarryNoQuery)
{
    const std::string source = "/nonexistent/dir/a.gif";
    GifMediaPlayer local(source);
    EXPECT_NE(F2::GetLastLoggedMessages().find("Failed to create stream from '" + source + "'"), std::string::npos);
    EXPECT_EQ(F2::media::streams::MediaStreamFactory::LoggableSource("https://127.0.0.1/a.gif?token=secret#t=1"),
              "https://127.0.0.1/a.gif");
    EXPECT_EQ(F2::media::streams::MediaStreamFactory::LoggableSource("http://127.0.0.1/a.gif#frag"),
              "http://127.0.0.1/a.gif");
    EXPECT_EQ(F2::media::streams::MediaStreamFactory::LoggableSource("/tmp/a?b#c.gif"), "/tmp/a?b#c.gif");
}
