#include "f2/media/native/NativeMediaPlayer.h"

#include <algorithm>
#include <mutex>

#include "f2/media/TimeSync.h"
#include "f2/media/audio/AudioDecoderFactory.h"
#include "f2/media/native/FramePacing.h"
#include "f2/media/players/MediaRenderBackend.h"
#include "f2/media/video/VideoDecoderFactory.h"
#include "mv/utils/log/Logger.h"

namespace F2::media::players {
namespace {

// Less video than this ahead of the position over a download means buffering.
constexpr std::int64_t kBufferAhead = 5'000'000;
// The frame loop wakes this long before a picture is due and never sleeps longer than the cap.
constexpr std::int64_t kPacingMargin = 1'000;
constexpr std::int64_t kPacingCap = 33'000;

// A clock whose calls are serialised, so the pacing function may read it from another thread
// while the frame thread starts, stops and suspends it.
class SerialisedClock : public ITimeSyncProvider {
public:
    explicit SerialisedClock(std::unique_ptr<ITimeSyncProvider> clock) : m_clock(std::move(clock)) {}
    void start() override { std::lock_guard lock(m_mutex); m_clock->start(); }
    void suspend() override { std::lock_guard lock(m_mutex); m_clock->suspend(); }
    void resume() override { std::lock_guard lock(m_mutex); m_clock->resume(); }
    void stop() override { std::lock_guard lock(m_mutex); m_clock->stop(); }
    void reset() override { std::lock_guard lock(m_mutex); m_clock->reset(); }
    std::chrono::microseconds getProcessedTime() const override
    {
        std::lock_guard lock(m_mutex);
        return m_clock->getProcessedTime();
    }

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<ITimeSyncProvider> m_clock;
};

std::shared_ptr<ITimeSyncProvider> serialised(std::unique_ptr<ITimeSyncProvider> clock)
{
    return clock ? std::make_shared<SerialisedClock>(std::move(clock)) : nullptr;
}

} // namespace

std::int64_t NativeMediaPlayer::PacingSnapshot::delay() const
{
    std::shared_ptr<ITimeSyncProvider> reading;
    std::int64_t next = 0;
    std::int64_t base = 0;
    {
        std::lock_guard lock(mutex);
        if (!clock || !playing)
            return 0;
        reading = clock;
        next = nextFrameTime;
        base = baseTime;
    }
    const std::int64_t d = next - (reading->getProcessedTime().count() + base) - kPacingMargin;
    return d <= 0 ? 0 : std::min(d, kPacingCap);
}

void NativeMediaPlayer::publishPacing()
{
    std::lock_guard lock(m_pacing->mutex);
    m_pacing->clock = m_clock;
    m_pacing->nextFrameTime = m_nextFrameTime;
    m_pacing->baseTime = m_baseTime;
    m_pacing->playing = m_status == Status::Playing;
}

NativeMediaPlayer::NativeMediaPlayer(std::unique_ptr<IMediaStream> stream, std::unique_ptr<IMediaContainer> container)
    : m_stream(std::move(stream))
    , m_container(std::move(container))
    , m_silentClockFactory([] { return std::make_unique<TimeBasedTimeSyncProvider>(); })
{
    FramePacing::SetVSyncDelayFunction([pacing = m_pacing] { return pacing->delay(); });
}

NativeMediaPlayer::~NativeMediaPlayer()
{
    FramePacing::SetVSyncDelayFunction({});
    {
        std::lock_guard lock(m_pacing->mutex);
        m_pacing->clock.reset();
    }
    destroyTextures();
    if (m_sink && m_savedSinkVolume >= 0.0f)
        m_sink->setVolume(m_savedSinkVolume);
    if (m_clock)
        m_clock->stop();
    if (m_sink)
        m_sink->stop();
}

std::int64_t NativeMediaPlayer::frameDelay() const { return m_pacing->delay(); }

std::int64_t NativeMediaPlayer::clockTime() const { return m_clock->getProcessedTime().count() + m_baseTime; }

void NativeMediaPlayer::changeStatus(Status status)
{
    if (status == m_status)
        return;
    if (m_clock) {
        switch (status) {
        case Status::Stopped:
        case Status::Error:
            m_clock->stop();
            break;
        case Status::Buffering:
            if (m_status == Status::Playing)
                m_clock->suspend();
            break;
        case Status::Playing:
            if (m_status == Status::Buffering || m_status == Status::Paused)
                m_clock->resume();
            else
                m_clock->start();
            break;
        case Status::Paused:
            if (m_status == Status::Playing)
                m_clock->suspend();
            break;
        }
    }
    if (status == Status::Buffering)
        m_wasPlaying = m_status == Status::Playing;
    m_status = status;
    publishPacing();
    m_stateCallbacks();
}

void NativeMediaPlayer::fail()
{
    if (m_status != Status::Error)
        changeStatus(Status::Error);
}

bool NativeMediaPlayer::needsBuffering() const
{
    if (!m_stream || !m_stream->hasMoreData() || !m_container)
        return false;
    const std::uint64_t count = m_container->getAvailableFramesCount(m_videoTrack);
    const std::int64_t last = count == 0 ? 0 : m_container->getFrame(m_videoTrack, count - 1).timecode;
    return last - m_position < kBufferAhead;
}

bool NativeMediaPlayer::currentFrameIsInvalid() const
{
    return m_videoFrameIndex == -1 || (m_audioFrameIndex == -1 && m_audioTrack != 0);
}

bool NativeMediaPlayer::poll()
{
    if (m_polledAll)
        return m_status != Status::Error;
    const int result = m_container->poll();
    if (result != 3)
        m_polledAll = true;
    if (result == 0) {
        F2::GetLogger()->error("Failed to poll the stream");
        fail();
        return false;
    }
    return true;
}

bool NativeMediaPlayer::createDecoders()
{
    if (!m_container) {
        F2::GetLogger()->error("Invalid media container");
        fail();
        return false;
    }
    if (m_videoDecoder)
        return true;
    if (!m_container->isReadyForPlayback()) {
        if (!poll())
            return false;
        if (!m_container->isReadyForPlayback())
            return false;
    }

    m_videoTrack = m_container->getVideoTrackID();
    const std::string videoCodec = m_container->getVideoCodec();
    auto videoDecoder = video::VideoDecoderFactory::CreateDecoder(videoCodec, m_container->getVideoCodecHeader(m_videoTrack));
    if (!videoDecoder) {
        F2::GetLogger()->error("Video codec '{}' is not supported by the MediaPlayer", videoCodec);
        fail();
        return false;
    }

    m_audioTrack = m_container->getDefaultAudioTrack();
    m_clock = serialised(m_silentClockFactory());
    if (m_audioTrack == 0) {
        m_videoDecoder = std::move(videoDecoder);
        return true;
    }

    const std::string audioCodec = m_container->getAudioCodec(m_audioTrack);
    auto audioDecoder = audio::AudioDecoderFactory::CreateDecoder(audioCodec, m_container->getAudioTrackCodecHeader(m_audioTrack));
    if (!audioDecoder) {
        F2::GetLogger()->error("Audio codec '{}' is not supported by the MediaPlayer", audioCodec);
        fail();
        return false;
    }
    const std::uint32_t channels = audioDecoder->getChannelsCount();
    const std::uint32_t rate = audioDecoder->getSamplesRate();
    audioDecoder->downmixToStereo(true);
    auto sink = SoundSyncFactory::CreateSoundSink(channels == 0 ? 1u : std::min<std::uint32_t>(channels, 2u), rate);
    if (!sink) {
        F2::GetLogger()->error("Failed to create sound sink with {} channels and {} bps", channels, rate);
        fail();
        return false;
    }
    m_savedSinkVolume = sink->getVolume();
    sink->setVolume(m_volume);

    // The clock reads the sink, so the sink is in place before the clock that points at it.
    m_sink = std::move(sink);
    m_clock = serialised(std::make_unique<SoundSyncedTimeSyncProvider>(m_sink.get()));
    m_audioDecoder = std::move(audioDecoder);
    m_videoDecoder = std::move(videoDecoder);
    return true;
}

bool NativeMediaPlayer::frameBytesPresent(const IMediaContainer::Frame& frame) const
{
    const IMediaStream* source = m_container->getMediaSource();
    return source != nullptr && source->read(frame.offset, frame.size, nullptr) == frame.size;
}

void NativeMediaPlayer::decodeVideo(const IMediaContainer::Frame& frame, bool upload)
{
    if (frame.size == 0)
        return;
    if (!frameBytesPresent(frame)) {
        // Decoding what the buffer held before would corrupt every picture predicted from this one.
        F2::GetLogger()->error("Video frame at {} is not fully available ({} bytes)", frame.offset, frame.size);
        return;
    }
    if (upload)
        m_videoDecoder->decode(m_container->getMediaSource(), frame.offset, frame.size,
                               [this](const VideoFrame& picture) { uploadTextures(picture); });
    else
        m_videoDecoder->decode(m_container->getMediaSource(), frame.offset, frame.size, [](const VideoFrame&) {});
}

bool NativeMediaPlayer::setPosition(std::chrono::microseconds position)
{
    const std::int64_t p = position.count();
    m_requestedPosition = p;
    if (!m_videoDecoder && !createDecoders()) {
        m_videoFrameIndex = -1;
        return false;
    }

    const IMediaContainer::SeekInfo videoSeek = m_container->getSeekInfo(m_videoTrack, position);
    const IMediaContainer::SeekInfo audioSeek = m_container->getSeekInfo(m_audioTrack, position);
    m_position = p;
    m_videoFrameIndex = videoSeek.frameIndex;
    m_audioFrameIndex = audioSeek.frameIndex;
    if (m_audioDecoder) {
        m_audioDecoder->reset();
        // What lies past the track's end in the last packet is padding, not sound.
        const std::int64_t total = m_container->getTotalDuration().count();
        if (total > 0 && audioSeek.frameIndex >= 0 && audioSeek.timecode >= 0 && audioSeek.timecode < total) {
            const auto left = static_cast<std::uint64_t>(total - audioSeek.timecode);
            const std::uint64_t rate = m_audioDecoder->getSamplesRate();
            // Whole seconds first, so that no length of file can overflow.
            m_audioDecoder->setPlayableFrames(left / 1'000'000 * rate + left % 1'000'000 * rate / 1'000'000);
        }
    }
    m_clock->stop();

    if (currentFrameIsInvalid()) {
        changeStatus(Status::Buffering);
        m_container->forceSeekTo(videoSeek);
        m_polledAll = false;
        return false;
    }

    m_baseTime = m_audioTrack != 0 ? audioSeek.timecode : p;
    for (std::int64_t i = std::max<std::int64_t>(videoSeek.keyFrameIndex, 0); i < m_videoFrameIndex; ++i)
        decodeVideo(m_container->getFrame(m_videoTrack, static_cast<std::uint64_t>(i)), false);
    const IMediaContainer::Frame& shown = m_container->getFrame(m_videoTrack, static_cast<std::uint64_t>(m_videoFrameIndex));
    decodeVideo(shown, true);
    m_timecodeCallbacks(std::chrono::microseconds(shown.timecode));
    m_nextFrameTime = m_container->getFrame(m_videoTrack, static_cast<std::uint64_t>(m_videoFrameIndex + 1)).timecode;

    if (m_status != Status::Error) {
        m_clock->start();
        if (m_status == Status::Stopped)
            changeStatus(Status::Paused);
        else if (m_status == Status::Buffering || m_status == Status::Paused)
            m_clock->suspend();
    }
    m_primeAudio = true;
    publishPacing();
    return true;
}

void NativeMediaPlayer::play()
{
    if (m_status == Status::Playing || m_status == Status::Error)
        return;
    setPosition(std::chrono::microseconds(0));
    // A seek that found the media unplayable must not be covered by a Playing status.
    if (m_status == Status::Error)
        return;
    changeStatus(Status::Playing);
    if (needsBuffering())
        changeStatus(Status::Buffering);
}

void NativeMediaPlayer::pause()
{
    if (m_status == Status::Playing) {
        changeStatus(Status::Paused);
    } else if (m_status == Status::Buffering) {
        changeStatus(Status::Paused);
        if (m_status != Status::Buffering)
            changeStatus(Status::Buffering);
    }
}

void NativeMediaPlayer::resume()
{
    if (m_status != Status::Paused)
        return;
    changeStatus(Status::Playing);
    if (needsBuffering())
        changeStatus(Status::Buffering);
}

void NativeMediaPlayer::stop()
{
    if (m_status == Status::Buffering || m_status == Status::Playing || m_status == Status::Paused)
        changeStatus(Status::Stopped);
}

std::chrono::microseconds NativeMediaPlayer::getDuration() const
{
    return m_container ? m_container->getTotalDuration() : std::chrono::microseconds(0);
}

IMediaPlayer::BufferedRanges NativeMediaPlayer::getBufferedRanges() const
{
    return {{std::chrono::microseconds(0), getDuration()}};
}

int NativeMediaPlayer::addStateChangedCallback(const std::function<void(Status)>& callback)
{
    const int id = ++m_lastCallbackId;
    if (callback)
        // Each callback sees the status as it is when called, so earlier callbacks may change it.
        m_stateCallbacks.add(id, [this, callback] { callback(m_status); });
    return id;
}

void NativeMediaPlayer::removeStateChangedCallback(int id)
{
    m_stateCallbacks.remove(id);
    m_timecodeCallbacks.remove(id);
}

int NativeMediaPlayer::addTimecodeChangedCallback(const std::function<void(std::chrono::microseconds)>& callback)
{
    const int id = ++m_lastCallbackId;
    m_timecodeCallbacks.add(id, callback);
    return id;
}

void NativeMediaPlayer::removeTimecodeChangedCallback(int id) { removeStateChangedCallback(id); }

void NativeMediaPlayer::setVolume(float volume)
{
    if (m_sink)
        m_sink->setVolume(volume);
    m_volume = volume;
}

float NativeMediaPlayer::getVolume() const { return m_sink ? m_sink->getVolume() : m_volume; }

std::uint32_t NativeMediaPlayer::getVideoWidth() const
{
    if (!m_container)
        return 0;
    std::uint32_t width = m_container->getVideoWidth();
    if (width == 0 && !m_polledAll) {
        m_container->poll();
        width = m_container->getVideoWidth();
    }
    return width;
}

std::uint32_t NativeMediaPlayer::getVideoHeight() const
{
    if (!m_container)
        return 0;
    std::uint32_t height = m_container->getVideoHeight();
    if (height == 0 && !m_polledAll) {
        m_container->poll();
        height = m_container->getVideoHeight();
    }
    return height;
}

bool NativeMediaPlayer::isReadyForPlayback() const
{
    return m_container && m_container->getVideoTrackID() != 0 &&
           m_container->getAvailableFramesCount(m_container->getVideoTrackID()) > 0;
}

void NativeMediaPlayer::enqueueAudioFrames()
{
    if (!m_audioDecoder || !m_sink || m_sink->getAvailableSize() < m_sink->getPeriodSize())
        return;
    const auto count = static_cast<std::int64_t>(m_container->getAvailableFramesCount(m_audioTrack));
    if (m_audioFrameIndex >= count)
        return;
    AudioDecodeResult result = AudioDecodeResult::Continue;
    do {
        const IMediaContainer::Frame& frame = m_container->getFrame(m_audioTrack, static_cast<std::uint64_t>(m_audioFrameIndex));
        if (!frameBytesPresent(frame)) {
            if (m_container->getMediaSource()->hasMoreData())
                return; // still arriving: try again on a later frame
            F2::GetLogger()->error("Audio packet at {} is not fully available ({} bytes)", frame.offset, frame.size);
            result = AudioDecodeResult::Failed;
        } else {
            result = m_audioDecoder->decode(m_container->getMediaSource(), frame.offset, frame.size, m_sink.get());
        }
        if (result != AudioDecodeResult::Pending)
            ++m_audioFrameIndex;
        if (m_audioFrameIndex >= count) {
            m_audioDecoder->flush(m_sink.get());
            return;
        }
    } while (result == AudioDecodeResult::Continue);
}

void NativeMediaPlayer::update()
{
    if (m_status != Status::Buffering && m_status != Status::Playing)
        return;
    if (!m_videoDecoder) {
        if (!createDecoders() || m_status != Status::Playing)
            return;
        m_clock->start();
    }
    if (!m_polledAll && !poll())
        return;
    if (currentFrameIsInvalid()) {
        setPosition(std::chrono::microseconds(m_requestedPosition));
        if (!m_polledAll)
            poll();
        if (currentFrameIsInvalid())
            return;
    }
    const auto n = static_cast<std::int64_t>(m_container->getAvailableFramesCount(m_videoTrack));

    if (m_status == Status::Buffering) {
        if (needsBuffering())
            return;
        changeStatus(m_wasPlaying ? Status::Playing : Status::Paused);
    }

    enqueueAudioFrames();
    while (m_primeAudio) {
        if (!m_sink || m_sink->getStatus() == 3)
            m_primeAudio = false;
        if (m_audioFrameIndex >= static_cast<std::int64_t>(m_container->getAvailableFramesCount(m_audioTrack))) {
            m_primeAudio = false;
            break;
        }
        if (m_primeAudio && m_sink->getAvailableSize() < m_sink->getPeriodSize()) {
            m_sink->stop();
            m_sink->start();
            m_sink->suspend();
            return;
        }
        const std::int64_t fedBefore = m_audioFrameIndex;
        const std::uint64_t roomBefore = m_sink ? m_sink->getAvailableSize() : 0;
        enqueueAudioFrames();
        // A pass that fed nothing (the next packet's bytes are still on their way) would repeat
        // for ever; priming goes on at a later frame once they have come.
        if (m_audioFrameIndex == fedBefore && (!m_sink || m_sink->getAvailableSize() == roomBefore))
            break;
    }

    if (m_videoFrameIndex >= n)
        return;
    bool presentedLast = false;
    while (m_videoFrameIndex < n) {
        if (clockTime() < m_nextFrameTime)
            return;
        const IMediaContainer::Frame& frame = m_container->getFrame(m_videoTrack, static_cast<std::uint64_t>(m_videoFrameIndex + 1));
        const std::int64_t frameTime = frame.timecode;
        decodeVideo(frame, true);
        ++m_videoFrameIndex;
        if (m_videoFrameIndex == n) {
            presentedLast = true;
            break;
        }
        m_position = m_nextFrameTime;
        m_nextFrameTime = frameTime;
    }
    if (!presentedLast)
        return;
    if (m_container->getMediaSource() && m_container->getMediaSource()->hasMoreData()) {
        changeStatus(Status::Buffering);
        return;
    }
    m_position = m_container->getTotalDuration().count();
    if (m_status == Status::Buffering || m_status == Status::Playing || m_status == Status::Paused)
        changeStatus(Status::Stopped);
}

void NativeMediaPlayer::createTextures(const VideoFrame& frame)
{
    IMediaRenderBackend* backend = GetMediaRenderBackend();
    if (!backend)
        return;
    for (int plane = 0; plane < 3; ++plane) {
        renderer::api::Texture2DDescription description;
        description.width = frame.planeWidths[plane == 0 ? 0 : 1];
        description.height = frame.planeHeights[plane == 0 ? 0 : 1];
        description.mipLevels = 0;
        description.arraySize = 1;
        description.textureKind = 1;
        description.format = renderer::api::TextureFormatL8;
        description.usage = static_cast<renderer::api::BufferUsage>(2);
        description.cpuAccessFlags = 2;
        m_textures[plane] = backend->createTexture2D(description);
    }
    if (!m_textures[0] || !m_textures[1] || !m_textures[2]) {
        // Drawing needs all three planes; keep none rather than a partial set.
        F2::GetLogger()->error("Failed to create video textures of {}x{}", frame.planeWidths[0], frame.planeHeights[0]);
        destroyTextures();
    }
}

void NativeMediaPlayer::destroyTextures()
{
    IMediaRenderBackend* backend = GetMediaRenderBackend();
    for (auto*& texture : m_textures) {
        if (texture && backend)
            backend->destroyTexture2D(texture);
        texture = nullptr;
    }
}

void NativeMediaPlayer::uploadTextures(const VideoFrame& frame)
{
    if (m_textures[0]) {
        // A stream may change its picture size; uploading a larger plane into the old texture
        // would write past it, so the textures follow the picture.
        const auto& y = m_textures[0]->getDescription();
        const auto& u = m_textures[1]->getDescription();
        if (y.width != frame.planeWidths[0] || y.height != frame.planeHeights[0] || u.width != frame.planeWidths[1] ||
            u.height != frame.planeHeights[1])
            destroyTextures();
    }
    if (!m_textures[0])
        createTextures(frame);
    if (!m_textures[0])
        return;
    for (int plane = 0; plane < 3; ++plane) {
        if (frame.planes[plane] == nullptr || frame.strides[plane] <= 0)
            continue;
        m_textures[plane]->update(0, 0, 0, frame.planeWidths[plane], frame.planeHeights[plane], frame.planes[plane],
                                  static_cast<std::uint32_t>(frame.strides[plane]));
    }
}

void NativeMediaPlayer::render(renderer::Canvas* canvas, const rect_t<float>& rect)
{
    update();
    publishPacing();
    if (!canvas || !m_textures[0] || !m_textures[1])
        return;
    IMediaRenderBackend* backend = GetMediaRenderBackend();
    if (!backend)
        return;
    if (auto* yuv = dynamic_cast<IYUVBlitBackend*>(backend)) {
        yuv->blitYUVFrame(canvas, m_textures[0], m_textures[1], m_textures[2], rect, 3);
        return;
    }
    // Without a colour blit, show the luma plane fitted into the rectangle.
    const auto& description = m_textures[0]->getDescription();
    const float w = static_cast<float>(description.width);
    const float h = static_cast<float>(description.height);
    const float scale = std::min(rect.width() / w, rect.height() / h);
    const float left = rect.left + (rect.width() - w * scale) / 2;
    const float top = rect.top + (rect.height() - h * scale) / 2;
    backend->blitTexture(canvas, m_textures[0], {left, top, left + w * scale, top + h * scale},
                         {0, 0, description.width, description.height});
}

} // namespace F2::media::players
