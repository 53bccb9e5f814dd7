// Hands arbitrary bytes to the player the factory would pick for them and drives it through a
// short, input-chosen run of user actions and frames. The first eight bytes choose the actions;
// the rest is the media file.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "f2/media/TimeSync.h"
#include "f2/media/container/ContainerFactory.h"
#include "f2/media/native/NativeMediaPlayer.h"
#include "f2/media/players/GifMediaPlayer.h"
#include "f2/media/streams/MemoryMediaStream.h"
#include "f2/media/testing/FakeMediaRenderBackend.h"
#include "f2/media/testing/FakeSoundSink.h"

using F2::media::IMediaPlayer;
using F2::media::SoundSyncFactory;
using F2::media::container::ContainerFactory;
using F2::media::streams::MemoryMediaStream;

namespace {

constexpr std::size_t kActionBytes = 8;
constexpr int kSteps = 48;
auto* const kCanvas = reinterpret_cast<F2::renderer::Canvas*>(0x1);

std::int64_t g_now = 0;
F2::media::testing::FakeSoundSink* g_sink = nullptr;

class FakeClock : public F2::media::ITimeSyncProvider {
public:
    void start() override {}
    void suspend() override {}
    void resume() override {}
    void stop() override { g_now = 0; }
    void reset() override { g_now = 0; }
    std::chrono::microseconds getProcessedTime() const override { return std::chrono::microseconds(g_now); }
};

// The factory's choice of player, over a stream in memory in place of a file or URL.
std::unique_ptr<IMediaPlayer> createPlayer(const std::vector<std::uint8_t>& bytes)
{
    auto stream = std::make_unique<MemoryMediaStream>(bytes);
    if (ContainerFactory::IsGif(stream.get()))
        return std::make_unique<F2::media::players::GifMediaPlayer>(std::move(stream));
    auto container = ContainerFactory::LoadContainer(stream.get());
    if (!container || container->poll() == 0)
        return nullptr;
    auto player = std::make_unique<F2::media::players::NativeMediaPlayer>(std::move(stream), std::move(container));
    player->setSilentClockFactory([] { return std::make_unique<FakeClock>(); });
    return player;
}

// The native player always reports one buffered range, from 0 to the duration.
void checkInvariants(const IMediaPlayer& player)
{
    if (!dynamic_cast<const F2::media::players::NativeMediaPlayer*>(&player))
        return;
    const auto ranges = player.getBufferedRanges();
    if (ranges.size() != 1 || ranges[0].first.count() != 0 || ranges[0].second != player.getDuration())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SoundSyncFactory::SetSinkCreator([](unsigned, unsigned, unsigned) -> std::unique_ptr<F2::ISoundSink> {
        auto sink = std::make_unique<F2::media::testing::FakeSoundSink>();
        g_sink = sink.get();
        return sink;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kActionBytes || size > (1u << 20))
        return 0;
    const std::vector<std::uint8_t> bytes(data + kActionBytes, data + size);
    // An exact-size copy of the action bytes so a read past them is caught.
    const std::unique_ptr<std::uint8_t[]> actions(new std::uint8_t[kActionBytes]);
    std::copy(data, data + kActionBytes, actions.get());

    F2::media::testing::FakeMediaRenderBackend backend;
    g_now = 0;
    g_sink = nullptr;
    std::unique_ptr<IMediaPlayer> player = createPlayer(bytes);
    if (!player)
        return 0;
    // A callback that reads the player back, as the interface's owners do.
    player->addStateChangedCallback([&](IMediaPlayer::Status) { checkInvariants(*player); });
    player->addTimecodeChangedCallback([&](std::chrono::microseconds) { (void)player->getPosition(); });
    (void)player->getVideoWidth();
    (void)player->isReadyForPlayback();

    player->play();
    for (int step = 0; step < kSteps; ++step) {
        const std::uint8_t action = actions[static_cast<std::size_t>(step) % kActionBytes];
        switch ((action >> 4) % 8) {
        case 0: player->pause(); break;
        case 1: player->resume(); break;
        case 2: player->stop(); break;
        case 3: player->play(); break;
        case 4: player->setPosition(std::chrono::microseconds((action & 0x0F) * 250'000)); break;
        case 5: player->setVolume(static_cast<float>(action & 0x0F) / 15.0f); break;
        default: break;
        }
        g_now += (action & 0x0F) * 10'000;
        if (g_sink)
            g_sink->processedTime = g_now;
        player->render(kCanvas, {0, 0, 64, 48});
        checkInvariants(*player);
    }
    player.reset();
    if (!backend.live.empty())
        __builtin_trap(); // every texture goes back to the renderer
    return 0;
}
