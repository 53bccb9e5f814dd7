#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "f2/media/IMediaContainer.h"
#include "f2/media/IMediaPlayer.h"
#include "f2/media/IMediaStream.h"
#include "f2/media/ITimeSyncProvider.h"
#include "f2/media/IVideoDecoder.h"
#include "f2/media/audio/IAudioDecoder.h"
#include "f2/media/audio/ISoundSink.h"
#include "f2/media/players/CallbackList.h"

namespace F2::renderer::api {
class ITexture2D;
}

namespace F2::media::players {

// A render back end that can also draw three 8-bit planes as one colour picture. Back ends that
// cannot are given the luma plane alone.
class IYUVBlitBackend {
public:
    virtual ~IYUVBlitBackend() = default;
    // scaleMode 3 fits the whole picture into the rectangle keeping its aspect ratio.
    virtual void blitYUVFrame(renderer::Canvas* canvas, const renderer::api::ITexture2D* y,
                              const renderer::api::ITexture2D* u, const renderer::api::ITexture2D* v,
                              const rect_t<float>& destination, int scaleMode) = 0;
};

// Plays WebM: VP8/VP9 pictures with optional Opus/Vorbis sound. All work happens inside calls made
// on the frame thread, chiefly render(). Paced by the sound output when there is sound, else by
// the steady clock.
class NativeMediaPlayer : public IMediaPlayer {
public:
    using ClockFactory = std::function<std::unique_ptr<ITimeSyncProvider>()>;

    NativeMediaPlayer(std::unique_ptr<IMediaStream> stream, std::unique_ptr<IMediaContainer> container);
    ~NativeMediaPlayer() override;
    NativeMediaPlayer(const NativeMediaPlayer&) = delete;
    NativeMediaPlayer& operator=(const NativeMediaPlayer&) = delete;

    // Replaces the steady clock used for media without sound (tests drive time with it).
    void setSilentClockFactory(ClockFactory factory) { m_silentClockFactory = std::move(factory); }

    Status getStatus() const override { return m_status; }
    void play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    bool setPosition(std::chrono::microseconds position) override;
    std::chrono::microseconds getPosition() const override { return std::chrono::microseconds(m_position); }
    std::chrono::microseconds getDuration() const override;
    BufferedRanges getBufferedRanges() const override;
    int addStateChangedCallback(const std::function<void(Status)>& callback) override;
    void removeStateChangedCallback(int id) override;
    int addTimecodeChangedCallback(const std::function<void(std::chrono::microseconds)>& callback) override;
    void removeTimecodeChangedCallback(int id) override;
    void setVolume(float volume) override;
    float getVolume() const override;
    std::uint32_t getVideoWidth() const override;
    std::uint32_t getVideoHeight() const override;
    bool isReadyForPlayback() const override;
    void render(renderer::Canvas* canvas, const rect_t<float>& rect) override;

    // Microseconds the frame loop may sleep after a frame; the swap chain's pacing function.
    std::int64_t frameDelay() const;

    // What the pacing function reads. The frame loop may call it on another thread while the
    // player seeks or replaces its clock, so it never touches the player: the player publishes
    // these values after every change, and shares the clock, which stays alive while read.
    struct PacingSnapshot {
        std::int64_t delay() const;

        mutable std::mutex mutex;
        std::shared_ptr<ITimeSyncProvider> clock;
        std::int64_t nextFrameTime = 0;
        std::int64_t baseTime = 0;
        bool playing = false;
    };

private:
    void publishPacing();
    void changeStatus(Status status);
    bool needsBuffering() const;
    bool currentFrameIsInvalid() const;
    bool createDecoders();
    void update();
    bool poll();
    void enqueueAudioFrames();
    // False when the frame's bytes are not all in the stream yet.
    bool frameBytesPresent(const IMediaContainer::Frame& frame) const;
    void decodeVideo(const IMediaContainer::Frame& frame, bool upload);
    void createTextures(const VideoFrame& frame);
    void destroyTextures();
    void uploadTextures(const VideoFrame& frame);
    void fail();
    std::int64_t clockTime() const;

    // Declared in the reverse of the release order: later members go first.
    std::unique_ptr<IMediaStream> m_stream;
    std::unique_ptr<IMediaContainer> m_container;
    std::unique_ptr<IAudioDecoder> m_audioDecoder;
    std::unique_ptr<IVideoDecoder> m_videoDecoder;
    std::unique_ptr<ISoundSink> m_sink;
    // Shared with the pacing snapshot; every call on it is serialised by the clock itself.
    std::shared_ptr<ITimeSyncProvider> m_clock;
    ClockFactory m_silentClockFactory;
    bool m_primeAudio = false;
    Status m_status = Status::Stopped;
    std::uint64_t m_videoTrack = 0;
    std::uint64_t m_audioTrack = 0;
    std::int64_t m_videoFrameIndex = 0;
    std::int64_t m_audioFrameIndex = 0;
    std::int64_t m_position = 0;
    std::int64_t m_nextFrameTime = 0;
    std::int64_t m_baseTime = 0;
    std::int64_t m_requestedPosition = 0;
    CallbackList<> m_stateCallbacks;
    CallbackList<std::chrono::microseconds> m_timecodeCallbacks;
    int m_lastCallbackId = 0;
    renderer::api::ITexture2D* m_textures[3] = {nullptr, nullptr, nullptr};
    float m_savedSinkVolume = -1.0f;
    float m_volume = 1.0f;
    bool m_polledAll = false;
    bool m_wasPlaying = false;
    std::shared_ptr<PacingSnapshot> m_pacing = std::make_shared<PacingSnapshot>();
};

} // namespace F2::media::players
