#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "mv/utils/MVGeometry.h"

namespace F2::renderer {
class Canvas;
}

namespace F2::media {

// What the UI's video element and the rich-text engine hold of a player.
class IMediaPlayer {
public:
    enum class Status : std::int32_t { Stopped = 0, Buffering = 1, Playing = 2, Paused = 3, Error = 4 };
    using BufferedRanges = std::vector<std::pair<std::chrono::microseconds, std::chrono::microseconds>>;

    virtual ~IMediaPlayer() = default;

    virtual Status getStatus() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual bool setPosition(std::chrono::microseconds position) = 0;
    virtual std::chrono::microseconds getPosition() const = 0;
    virtual std::chrono::microseconds getDuration() const = 0;
    virtual BufferedRanges getBufferedRanges() const = 0;
    virtual int addStateChangedCallback(const std::function<void(Status)>& callback) = 0;
    virtual void removeStateChangedCallback(int id) = 0;
    virtual int addTimecodeChangedCallback(const std::function<void(std::chrono::microseconds)>& callback) = 0;
    virtual void removeTimecodeChangedCallback(int id) = 0;
    virtual void setVolume(float volume) = 0;
    virtual float getVolume() const = 0;
    virtual std::uint32_t getVideoWidth() const = 0;
    virtual std::uint32_t getVideoHeight() const = 0;
    virtual bool isReadyForPlayback() const = 0;
    // Advances playback to the current time and draws; a null canvas only advances.
    virtual void render(renderer::Canvas* canvas, const rect_t<float>& rect) = 0;
};

} // namespace F2::media
