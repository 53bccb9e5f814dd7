#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "f2/media/IMediaStream.h"

namespace F2::media {

// An index of timed frames over a media stream. Frame data stay in the stream.
class IMediaContainer {
public:
    struct Frame {
        std::int64_t timecode = 0; // microseconds
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
        bool keyFrame = false;
        bool discardable = false;
        bool visible = true;
    };

    struct SeekInfo {
        std::int64_t keyFrameIndex = -1;
        std::int64_t frameIndex = -1;
        std::int64_t timecode = 0;  // microseconds
        std::uint64_t position = 0; // cluster to jump to when the target is not parsed yet
    };

    virtual ~IMediaContainer() = default;

    virtual void setSource(IMediaStream* stream) = 0;
    virtual IMediaStream* getMediaSource() const = 0;
    // 0 failure, 1 end of stream, 2 whole file parsed, 3 waiting for data.
    virtual int poll() = 0;
    virtual bool isReadyForPlayback() const = 0;
    virtual std::uint64_t getAvailableBitratesCount() const = 0;
    virtual std::uint64_t getBitrate(std::uint64_t index) const = 0;
    virtual void setRequiredBitrateIndex(std::uint64_t index) const = 0;
    virtual std::uint64_t getVideoTrackID() const = 0;
    virtual std::string getVideoCodec() const = 0;
    virtual std::vector<std::uint8_t> getVideoCodecHeader(std::uint64_t track) const = 0;
    virtual std::chrono::microseconds getAvailableVideoTrackDuration() const = 0;
    virtual std::chrono::microseconds getTotalDuration() const = 0;
    virtual std::uint32_t getVideoWidth() const = 0;
    virtual std::uint32_t getVideoHeight() const = 0;
    virtual std::uint64_t getAudioTracksCount() const = 0;
    virtual std::string getTrackLanguage(std::uint64_t track) const = 0;
    virtual std::uint64_t getDefaultAudioTrack() const = 0;
    virtual std::uint64_t getTrackForLanguage(const std::string& language) const = 0;
    virtual std::string getAudioCodec(std::uint64_t track) const = 0;
    virtual std::vector<std::uint8_t> getAudioTrackCodecHeader(std::uint64_t track) const = 0;
    virtual void setCurrentAudioTrack(std::uint64_t track) = 0;
    virtual std::uint64_t getAvailableFramesCount(std::uint64_t track) const = 0;
    virtual std::chrono::microseconds getAvailableDuration() const = 0;
    virtual const Frame& getFrame(std::uint64_t track, std::uint64_t index) const = 0;
    virtual SeekInfo getSeekInfo(std::uint64_t track, std::chrono::microseconds time) const = 0;
    virtual void forceSeekTo(const SeekInfo& info) = 0;
    virtual void reset() = 0;
};

} // namespace F2::media
