#pragma once

#include <memory>
#include <string>
#include <vector>

#include "f2/media/IMediaPlayer.h"
#include "f2/media/IMediaStream.h"
#include "f2/media/TimeSync.h"
#include "f2/media/players/CallbackList.h"
#include "f2/media/video/GIFDecoder.h"

namespace F2::renderer::api {
class ITexture2D;
}

namespace F2::media::players {

// Plays an animated GIF: collects the whole file from its stream, decodes the frames that are due
// at each render and shows the composed picture through one RGBA texture. No sound, no seeking.
class GifMediaPlayer : public IMediaPlayer {
public:
    explicit GifMediaPlayer(const std::string& url);
    explicit GifMediaPlayer(std::unique_ptr<IMediaStream> stream);
    ~GifMediaPlayer() override;

    Status getStatus() const override { return m_status; }
    void play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    bool setPosition(std::chrono::microseconds) override { return false; }
    std::chrono::microseconds getPosition() const override { return m_position; }
    std::chrono::microseconds getDuration() const override { return m_position; }
    BufferedRanges getBufferedRanges() const override { return {}; }
    int addStateChangedCallback(const std::function<void(Status)>& callback) override;
    void removeStateChangedCallback(int id) override;
    int addTimecodeChangedCallback(const std::function<void(std::chrono::microseconds)>& callback) override;
    void removeTimecodeChangedCallback(int id) override;
    void setVolume(float) override {}
    float getVolume() const override { return 0.0f; }
    std::uint32_t getVideoWidth() const override;
    std::uint32_t getVideoHeight() const override;
    bool isReadyForPlayback() const override;
    void render(renderer::Canvas* canvas, const rect_t<float>& rect) override;

    // Replaces the steady clock (tests drive time with it).
    void setClock(std::unique_ptr<ITimeSyncProvider> clock) { m_clock = std::move(clock); }

private:
    // False (logged) when the file is larger than the decoder takes.
    bool sizeAcceptable(std::uint64_t expected) const;
    void initialize(std::unique_ptr<IMediaStream> stream);
    bool collectBytes();
    void setStatus(Status status);
    void advance();

    std::unique_ptr<IMediaStream> m_stream;
    std::vector<std::uint8_t> m_bytes;
    renderer::api::ITexture2D* m_texture = nullptr;
    video::AnimatedGIF m_gif;
    std::unique_ptr<ITimeSyncProvider> m_clock;
    std::chrono::microseconds m_position{0};
    std::chrono::microseconds m_frameStart{0};
    std::chrono::microseconds m_frameDuration{0};
    Status m_status = Status::Error;
    CallbackList<Status> m_stateCallbacks;
    CallbackList<std::chrono::microseconds> m_timecodeCallbacks;
    int m_nextCallbackId = 0;
};

} // namespace F2::media::players
