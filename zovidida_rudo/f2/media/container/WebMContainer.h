#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <webm/callback.h>
#include <webm/reader.h>
#include <webm/webm_parser.h>

#include "f2/media/IMediaContainer.h"
#include "f2/media/container/BoundedEbmlReader.h"

namespace F2::media::container {

// A WebM index built incrementally by libwebm's resumable parser: every poll() parses as far as
// the stream's bytes allow. Frame data are not copied; frames record where their bytes lie.
class WebMContainer : public IMediaContainer, public webm::Callback {
public:
    struct Cluster {
        std::uint64_t position = 0;
        std::uint64_t blockCount = 0;
    };

    struct CueTrack {
        std::uint64_t track = static_cast<std::uint64_t>(-1);
        std::uint64_t clusterPosition = static_cast<std::uint64_t>(-1);
        std::uint64_t relativePosition = static_cast<std::uint64_t>(-1);
        std::uint64_t blockNumber = static_cast<std::uint64_t>(-1);
    };

    struct CuePoint {
        std::int64_t time = 0;
        std::vector<CueTrack> tracks;
        CueTrack selected;
    };

    struct AudioTrackInfo {
        std::vector<std::uint8_t> codecPrivate;
        std::string codecId;
        std::uint32_t channels = 0;
        double samplingFrequency = 0;
        double outputFrequency = 0;
        std::uint64_t bitDepth = 0;
        std::uint64_t defaultDuration = 0; // nanoseconds per packet; 0 when the track names none
        // Vorbis packet lengths: the two block sizes and each mode's block flag, from the
        // headers; empty modes when they could not be read.
        std::uint32_t vorbisBlockSizes[2] = {0, 0};
        std::vector<bool> vorbisModeLong;
        std::uint32_t vorbisRate = 0;
        std::uint32_t vorbisPrevious = 0; // block size of the packet timed last
    };

    // The frame index is capped, per track and over all tracks, so that no file (laced tiny
    // frames make it about 30 times the input) can take unbounded memory; past a cap the parse
    // fails. Tracks beyond kMaxIndexedTracks are not indexed.
    static constexpr std::size_t kDefaultMaxFramesPerTrack = 1'000'000;
    static constexpr std::size_t kDefaultMaxFrames = 2'000'000;
    static constexpr std::size_t kMaxIndexedTracks = 64;
    static void SetIndexLimits(std::size_t perTrack, std::size_t total);

    // The parser's reader over the stream. It can jump to the Cues and back, skip Cues already
    // read, and present a region of the stream as one Void element so the parser passes it unread.
    class MediaSourceAdapter : public webm::Reader {
    public:
        explicit MediaSourceAdapter(IMediaStream* source) : stream(source) {}

        webm::Status Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* actuallyRead) override;
        webm::Status Skip(std::uint64_t count, std::uint64_t* actuallySkipped) override;
        std::uint64_t Position() const override { return position; }

        void emulateVoid(std::uint64_t target);

        IMediaStream* stream = nullptr;
        std::uint64_t position = 0;
        std::uint64_t resumePosition = 0;
        std::uint64_t cuesStart = static_cast<std::uint64_t>(-1);
        std::uint64_t cuesEnd = static_cast<std::uint64_t>(-1);
        std::uint64_t voidStart = static_cast<std::uint64_t>(-1);
        std::uint64_t voidEnd = static_cast<std::uint64_t>(-1);
        std::vector<std::uint8_t> voidHeader;
        bool readingCues = false;
        bool skippingCues = false;
    };

    WebMContainer();
    explicit WebMContainer(IMediaStream* stream);
    ~WebMContainer() override;

    // IMediaContainer
    void setSource(IMediaStream* stream) override;
    IMediaStream* getMediaSource() const override { return m_source; }
    int poll() override;
    bool isReadyForPlayback() const override;
    std::uint64_t getAvailableBitratesCount() const override { return 1; }
    std::uint64_t getBitrate(std::uint64_t) const override { return 0; }
    void setRequiredBitrateIndex(std::uint64_t) const override {}
    std::uint64_t getVideoTrackID() const override { return m_videoTrackId; }
    std::string getVideoCodec() const override { return m_videoCodec; }
    std::vector<std::uint8_t> getVideoCodecHeader(std::uint64_t) const override { return {}; }
    std::chrono::microseconds getAvailableVideoTrackDuration() const override;
    std::chrono::microseconds getTotalDuration() const override { return std::chrono::microseconds{m_totalDuration}; }
    std::uint32_t getVideoWidth() const override { return m_videoWidth; }
    std::uint32_t getVideoHeight() const override { return m_videoHeight; }
    std::uint64_t getAudioTracksCount() const override { return m_audioTracks.size(); }
    std::string getTrackLanguage(std::uint64_t track) const override;
    std::uint64_t getDefaultAudioTrack() const override { return m_defaultAudioTrack; }
    std::uint64_t getTrackForLanguage(const std::string& language) const override;
    std::string getAudioCodec(std::uint64_t track) const override;
    std::vector<std::uint8_t> getAudioTrackCodecHeader(std::uint64_t track) const override;
    void setCurrentAudioTrack(std::uint64_t) override {}
    std::uint64_t getAvailableFramesCount(std::uint64_t track) const override;
    std::chrono::microseconds getAvailableDuration() const override { return std::chrono::microseconds{0}; }
    const Frame& getFrame(std::uint64_t track, std::uint64_t index) const override;
    SeekInfo getSeekInfo(std::uint64_t track, std::chrono::microseconds time) const override;
    void forceSeekTo(const SeekInfo& info) override;
    void reset() override;

    // Audio track details kept for the decoders; null for an unknown track.
    const AudioTrackInfo* getAudioTrackInfo(std::uint64_t track) const;
    std::size_t getCuePointsCount() const { return m_cuePoints.size(); }

    void restartParsing();
    std::int64_t getClusterIndex(std::uint64_t position) const;
    std::int64_t convertTimecode(std::uint64_t ticks) const;

    // webm::Callback
    webm::Status OnElementBegin(const webm::ElementMetadata& metadata, webm::Action* action) override;
    webm::Status OnUnknownElement(const webm::ElementMetadata& metadata, webm::Reader* reader,
                                  std::uint64_t* bytesRemaining) override;
    webm::Status OnSegmentBegin(const webm::ElementMetadata& metadata, webm::Action* action) override;
    webm::Status OnSeek(const webm::ElementMetadata& metadata, const webm::Seek& seek) override;
    webm::Status OnInfo(const webm::ElementMetadata& metadata, const webm::Info& info) override;
    webm::Status OnClusterBegin(const webm::ElementMetadata& metadata, const webm::Cluster& cluster,
                                webm::Action* action) override;
    webm::Status OnSimpleBlockBegin(const webm::ElementMetadata& metadata, const webm::SimpleBlock& block,
                                    webm::Action* action) override;
    webm::Status OnSimpleBlockEnd(const webm::ElementMetadata& metadata, const webm::SimpleBlock& block) override;
    webm::Status OnBlockGroupBegin(const webm::ElementMetadata& metadata, webm::Action* action) override;
    webm::Status OnBlockBegin(const webm::ElementMetadata& metadata, const webm::Block& block,
                              webm::Action* action) override;
    webm::Status OnBlockEnd(const webm::ElementMetadata& metadata, const webm::Block& block) override;
    webm::Status OnBlockGroupEnd(const webm::ElementMetadata& metadata, const webm::BlockGroup& group) override;
    webm::Status OnFrame(const webm::FrameMetadata& metadata, webm::Reader* reader,
                         std::uint64_t* bytesRemaining) override;
    webm::Status OnClusterEnd(const webm::ElementMetadata& metadata, const webm::Cluster& cluster) override;
    webm::Status OnTrackEntry(const webm::ElementMetadata& metadata, const webm::TrackEntry& entry) override;
    webm::Status OnCuePoint(const webm::ElementMetadata& metadata, const webm::CuePoint& cuePoint) override;

private:
    int parseStep(bool logFailure);
    webm::Status beginBlock(const webm::Block& block);
    void updateFramesFlag(std::size_t count, bool visible, bool discardable, bool keyFrame);
    std::int64_t addTime(std::int64_t a, std::int64_t b) const;
    // Microseconds one laced frame of the current block lasts; 0 when unknown.
    std::int64_t laceDuration(const Frame& frame);

    IMediaStream* m_source = nullptr;
    std::unique_ptr<webm::WebmParser> m_parser;
    std::unique_ptr<MediaSourceAdapter> m_adapter;
    // What the parser reads through: the adapter's bytes, checked first.
    std::unique_ptr<BoundedEbmlReader> m_reader;
    // A parser that reported an error is not fed again.
    bool m_parseFailed = false;
    std::uint64_t m_timecodeScale = 0;
    std::uint64_t m_defaultFrameDuration = 0;
    std::int64_t m_totalDuration = 0;
    std::uint64_t m_segmentDataStart = 0;
    std::uint64_t m_segmentEnd = static_cast<std::uint64_t>(-1);
    std::uint64_t m_videoTrackId = 0;
    std::string m_videoCodec;
    std::uint32_t m_videoWidth = 0;
    std::uint32_t m_videoHeight = 0;
    std::unordered_map<std::string, std::uint64_t> m_languages;
    std::uint64_t m_defaultAudioTrack = 0;
    std::unordered_map<std::uint64_t, AudioTrackInfo> m_audioTracks;
    std::unordered_map<std::uint64_t, std::deque<Frame>> m_frames;
    std::deque<Frame>* m_currentFrames = nullptr;
    std::int64_t m_clusterTimecode = 0;
    std::int64_t m_blockTimecode = 0;
    std::int64_t m_frameStep = 0;
    std::int32_t m_framesInBlock = 0;
    std::size_t m_blockFirstFrame = 0;
    std::uint64_t m_blockTrack = 0;
    bool m_blockHasDuration = false;
    std::size_t m_indexedFrames = 0;
    std::uint64_t m_pendingFrameOffset = 0;
    std::uint64_t m_pendingFrameSize = 0;
    std::vector<CuePoint> m_cuePoints;
    std::uint64_t m_cuesPosition = 0;
    std::vector<Cluster> m_clusters;
    std::uint64_t m_seekTarget = 0;
    bool m_frameInProgress = false;
    bool m_cuesRead = false;
    bool m_seekPending = false;
};

} // namespace F2::media::container
