#include "f2/media/players/GifMediaPlayer.h"

#include "f2/media/players/MediaRenderBackend.h"
#include "f2/media/streams/MediaStreamFactory.h"
#include "mv/utils/log/Logger.h"

namespace F2::media::players {

GifMediaPlayer::GifMediaPlayer(const std::string& url)
{
    auto stream = streams::MediaStreamFactory::CreateMediaStream(url);
    if (!stream)
        F2::GetLogger()->error("Failed to create stream from '{}'", streams::MediaStreamFactory::LoggableSource(url));
    initialize(std::move(stream));
}

GifMediaPlayer::GifMediaPlayer(std::unique_ptr<IMediaStream> stream) { initialize(std::move(stream)); }

GifMediaPlayer::~GifMediaPlayer()
{
    if (m_texture) {
        if (IMediaRenderBackend* backend = GetMediaRenderBackend())
            backend->destroyTexture2D(m_texture);
        m_texture = nullptr;
    }
}

void GifMediaPlayer::initialize(std::unique_ptr<IMediaStream> stream)
{
    m_clock = std::make_unique<TimeBasedTimeSyncProvider>();
    m_position = std::chrono::microseconds{0};
    if (!stream)
        return;
    m_stream = std::move(stream);
    const std::uint64_t expected = m_stream->getExpectedSize();
    if (!sizeAcceptable(expected)) {
        m_stream.reset();
        return;
    }
    if (expected != 0 && m_stream->getAvailableSize() == expected)
        collectBytes();
    m_status = Status::Stopped;
}

bool GifMediaPlayer::sizeAcceptable(std::uint64_t expected) const
{
    if (expected <= video::AnimatedGIF::kMaxFileSize)
        return true;
    F2::GetLogger()->error("Refusing a GIF file of {} bytes", expected);
    return false;
}

// Reads the whole stream into memory; files beyond the decoder's limit are not collected.
bool GifMediaPlayer::collectBytes()
{
    const std::uint64_t expected = m_stream->getExpectedSize();
    if (expected == 0 || !sizeAcceptable(expected)) {
        if (expected == 0)
            F2::GetLogger()->error("Refusing a GIF file of {} bytes", expected);
        return false;
    }
    m_bytes.assign(static_cast<std::size_t>(expected), 0);
    std::uint64_t got = m_stream->read(0, expected, m_bytes.data());
    while (got < expected && m_stream->hasMoreData()) {
        const std::uint64_t n = m_stream->read(got, expected - got, m_bytes.data() + got);
        got += n;
        if (n == 0)
            break;
    }
    if (got < expected)
        m_bytes.resize(static_cast<std::size_t>(got));
    return !m_bytes.empty();
}

void GifMediaPlayer::setStatus(Status status)
{
    m_status = status;
    m_stateCallbacks(status);
}

void GifMediaPlayer::play()
{
    if (m_status == Status::Stopped) {
        if (m_bytes.empty())
            return;
        if (!m_gif.initialize(m_bytes.data(), m_bytes.size())) {
            F2::GetLogger()->error("Corrupted gif file!");
            if (m_status != Status::Error)
                setStatus(Status::Error);
            return;
        }
        if (m_status != Status::Playing)
            setStatus(Status::Playing);
        m_frameStart = std::chrono::microseconds{0};
        m_frameDuration = std::chrono::microseconds{0};
        m_clock->start();
    } else if (m_status == Status::Paused) {
        setStatus(Status::Playing);
        m_clock->start();
    }
}

void GifMediaPlayer::pause()
{
    if (m_status != Status::Playing)
        return;
    setStatus(Status::Paused);
    m_clock->suspend();
}

void GifMediaPlayer::resume()
{
    if (m_status != Status::Paused)
        return;
    setStatus(Status::Playing);
    m_clock->resume();
}

void GifMediaPlayer::stop()
{
    if (m_status != Status::Playing && m_status != Status::Paused)
        return;
    setStatus(Status::Stopped);
    m_clock->stop();
    m_position = std::chrono::microseconds{0};
}

int GifMediaPlayer::addStateChangedCallback(const std::function<void(Status)>& callback)
{
    const int id = m_nextCallbackId++;
    m_stateCallbacks.add(id, callback);
    return id;
}

void GifMediaPlayer::removeStateChangedCallback(int id)
{
    if (id >= 0)
        m_stateCallbacks.remove(id);
}

int GifMediaPlayer::addTimecodeChangedCallback(const std::function<void(std::chrono::microseconds)>& callback)
{
    const int id = m_nextCallbackId++;
    m_timecodeCallbacks.add(id, callback);
    return id;
}

void GifMediaPlayer::removeTimecodeChangedCallback(int id)
{
    if (id >= 0)
        m_timecodeCallbacks.remove(id);
}

std::uint32_t GifMediaPlayer::getVideoWidth() const { return static_cast<std::uint32_t>(m_gif.getWidth()); }
std::uint32_t GifMediaPlayer::getVideoHeight() const { return static_cast<std::uint32_t>(m_gif.getHeight()); }

bool GifMediaPlayer::isReadyForPlayback() const
{
    if (m_status == Status::Buffering || m_status == Status::Error)
        return false;
    return m_gif.getFrameCount() > 0;
}

void GifMediaPlayer::advance()
{
    m_position = m_clock->getProcessedTime();
    if (m_position - m_frameStart < m_frameDuration)
        return;
    m_frameStart += m_frameDuration;
    const std::uint8_t* pixels = nullptr;
    int delayMs = 0;
    if (m_gif.getNextFrameData(&pixels, &delayMs)) {
        m_frameDuration = std::chrono::microseconds{static_cast<std::int64_t>(delayMs) * 1000};
        if (m_frameStart < m_position - m_frameDuration)
            m_frameStart = m_position;
        IMediaRenderBackend* backend = GetMediaRenderBackend();
        if (!m_texture && backend) {
            renderer::api::Texture2DDescription description;
            description.width = static_cast<std::uint32_t>(m_gif.getWidth());
            description.height = static_cast<std::uint32_t>(m_gif.getHeight());
            description.mipLevels = 0;
            description.arraySize = 1;
            description.textureKind = 1;
            description.format = renderer::api::TextureFormatRGBA8;
            description.usage = static_cast<renderer::api::BufferUsage>(2);
            description.cpuAccessFlags = 2;
            m_texture = backend->createTexture2D(description);
        }
        if (m_texture && pixels) {
            const auto& description = m_texture->getDescription();
            m_texture->update(0, 0, 0, description.width, description.height, pixels, 0);
        }
    } else if (m_status == Status::Playing || m_status == Status::Paused) {
        setStatus(Status::Stopped);
        m_clock->stop();
        m_position = std::chrono::microseconds{0};
    }
}

void GifMediaPlayer::render(renderer::Canvas* canvas, const rect_t<float>& rect)
{
    switch (m_status) {
    case Status::Stopped:
        if (m_bytes.empty())
            setStatus(Status::Buffering);
        break;
    case Status::Buffering:
        if (m_stream && !sizeAcceptable(m_stream->getExpectedSize())) {
            // Known too large from the first answer: stop the download rather than fetch it all.
            m_stream.reset();
            setStatus(Status::Error);
        } else if (m_stream && !m_stream->hasMoreData() && m_stream->getExpectedSize() != 0 &&
            m_stream->getAvailableSize() == m_stream->getExpectedSize()) {
            if (collectBytes()) {
                m_status = Status::Stopped;
                play();
            } else {
                setStatus(Status::Error);
            }
        } else if (m_stream && !m_stream->hasMoreData()) {
            // The download ended short of the file: no more bytes will ever come.
            F2::GetLogger()->error("GIF stream ended before the whole file arrived");
            setStatus(Status::Error);
        }
        break;
    case Status::Playing:
        advance();
        break;
    case Status::Paused:
    case Status::Error:
        break;
    }

    if (canvas && m_texture) {
        if (IMediaRenderBackend* backend = GetMediaRenderBackend()) {
            const auto& description = m_texture->getDescription();
            backend->blitTexture(canvas, m_texture, rect, rect_t<unsigned>{0, 0, description.width, description.height});
        }
    }
}

} // namespace F2::media::players
