#include "f2/media/container/WebMContainer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "mv/utils/log/Logger.h"

namespace F2::media::container {

namespace {

constexpr std::int64_t kMaxTime = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinTime = std::numeric_limits<std::int64_t>::min();

// ticks × nanoseconds-per-tick / 1000, saturating instead of wrapping on hostile values.
std::int64_t scaleTicks(std::int64_t ticks, std::uint64_t scale)
{
    if (scale > static_cast<std::uint64_t>(kMaxTime))
        return ticks == 0 ? 0 : (ticks > 0 ? kMaxTime : kMinTime);
    std::int64_t product = 0;
    if (__builtin_mul_overflow(ticks, static_cast<std::int64_t>(scale), &product)) {
        // Divide first; precision below a microsecond no longer matters at this magnitude.
        std::int64_t coarse = 0;
        if (__builtin_mul_overflow(ticks / 1000, static_cast<std::int64_t>(scale), &coarse))
            return ticks > 0 ? kMaxTime : kMinTime;
        return coarse;
    }
    return product / 1000;
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? kMaxTime : kMinTime;
    return sum;
}

std::uint64_t saturatingAddU(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

// A displayed dimension: the pixel size less both crops, refused when the crops eat the picture.
std::uint32_t croppedSize(std::uint64_t size, std::uint64_t cropA, std::uint64_t cropB)
{
    const std::uint64_t crop = saturatingAddU(cropA, cropB);
    if (size > std::numeric_limits<std::uint32_t>::max() || crop > size) {
        F2::GetLogger()->warn("Ignoring invalid video size {} with crops {} and {}", size, cropA, cropB);
        return size > std::numeric_limits<std::uint32_t>::max() ? 0 : static_cast<std::uint32_t>(size);
    }
    return static_cast<std::uint32_t>(size - crop);
}

const IMediaContainer::Frame kInvalidFrame{0, 0, 0, false, false, true};

std::atomic<std::size_t> g_maxFramesPerTrack{WebMContainer::kDefaultMaxFramesPerTrack};
std::atomic<std::size_t> g_maxFrames{WebMContainer::kDefaultMaxFrames};

// Microseconds of sound in an Opus packet, from its table-of-contents byte (and the frame count
// byte of code 3 packets); 0 when the bytes are not there.
std::int64_t opusPacketDuration(const IMediaStream* stream, std::uint64_t offset, std::uint64_t size)
{
    std::uint8_t head[2] = {};
    if (!stream || size == 0 || stream->read(offset, std::min<std::uint64_t>(size, 2), head) == 0)
        return 0;
    const int config = head[0] >> 3;
    std::int64_t frameTenths = 0; // tenths of a millisecond
    if (config < 12)
        frameTenths = std::array<std::int64_t, 4>{100, 200, 400, 600}[config & 3];
    else if (config < 16)
        frameTenths = (config & 1) ? 200 : 100;
    else
        frameTenths = std::array<std::int64_t, 4>{25, 50, 100, 200}[config & 3];
    std::int64_t frames = 1;
    switch (head[0] & 3) {
    case 0:
        frames = 1;
        break;
    case 1:
    case 2:
        frames = 2;
        break;
    default:
        if (size < 2)
            return 0;
        frames = head[1] & 0x3F;
        break;
    }
    return frames * frameTenths * 100;
}

// Bit `index` of a Vorbis packet (bits run from the low bit of each byte up).
int packetBit(const std::vector<std::uint8_t>& data, std::size_t begin, std::size_t index)
{
    return (data[begin + index / 8] >> (index % 8)) & 1;
}

std::uint32_t packetBits(const std::vector<std::uint8_t>& data, std::size_t begin, std::size_t index, int count)
{
    std::uint32_t value = 0;
    for (int k = 0; k < count; ++k)
        value |= static_cast<std::uint32_t>(packetBit(data, begin, index + static_cast<std::size_t>(k))) << k;
    return value;
}

// The block sizes from the identification header and the modes' block flags from the end of the
// setup header (each mode: flag, two zero 16-bit types, mapping; then the framing bit). The mode
// count is found by walking back over modes and checking the 6-bit count before them.
void readVorbisModes(WebMContainer::AudioTrackInfo& info)
{
    // The three headers, Xiph-laced: a count byte, two sizes in runs of 255, then the packets.
    struct Packet {
        std::size_t offset = 0;
        std::size_t size = 0;
    } packets[3];
    const std::vector<std::uint8_t>& data = info.codecPrivate;
    if (data.empty() || data[0] != 2)
        return;
    std::size_t at = 1;
    std::size_t laced = 0;
    for (int i = 0; i < 2; ++i) {
        std::size_t size = 0;
        do {
            if (at >= data.size())
                return;
            size += data[at];
        } while (data[at++] == 255);
        packets[i].size = size;
        laced += size;
    }
    if (laced > data.size() - at)
        return;
    packets[0].offset = at;
    packets[1].offset = at + packets[0].size;
    packets[2].offset = packets[1].offset + packets[1].size;
    packets[2].size = data.size() - packets[2].offset;
    const auto& ident = packets[0];
    if (ident.size < 30 || data[ident.offset] != 1)
        return;
    info.vorbisRate = static_cast<std::uint32_t>(data[ident.offset + 12]) |
                      static_cast<std::uint32_t>(data[ident.offset + 13]) << 8 |
                      static_cast<std::uint32_t>(data[ident.offset + 14]) << 16 |
                      static_cast<std::uint32_t>(data[ident.offset + 15]) << 24;
    const std::uint8_t sizes = data[ident.offset + 28];
    if ((sizes & 0x0F) < 6 || (sizes & 0x0F) > 13 || (sizes >> 4) < 6 || (sizes >> 4) > 13 || info.vorbisRate == 0)
        return;
    info.vorbisBlockSizes[0] = 1u << (sizes & 0x0F);
    info.vorbisBlockSizes[1] = 1u << (sizes >> 4);

    const auto& setup = packets[2];
    std::size_t framing = setup.size * 8;
    while (framing > 0 && packetBit(data, setup.offset, framing - 1) == 0)
        --framing;
    if (framing == 0)
        return;
    --framing; // the framing bit itself
    std::size_t candidates = 0;
    while (candidates < 64 && framing >= 41 * (candidates + 1)) {
        const std::size_t start = framing - 41 * (candidates + 1);
        if (packetBits(data, setup.offset, start + 1, 16) != 0 || packetBits(data, setup.offset, start + 17, 16) != 0)
            break;
        ++candidates;
    }
    for (std::size_t count = candidates; count > 0; --count) {
        const std::size_t first = framing - 41 * count;
        if (first < 6 || packetBits(data, setup.offset, first - 6, 6) != count - 1)
            continue;
        for (std::size_t m = 0; m < count; ++m)
            info.vorbisModeLong.push_back(packetBit(data, setup.offset, first + 41 * m) == 1);
        return;
    }
}

// Microseconds from this packet's start to the next one's: a Vorbis packet completes the overlap
// of the previous block and its own, a quarter of each block size; 0 when it cannot be told.
std::int64_t vorbisPacketDuration(WebMContainer::AudioTrackInfo& info, const IMediaStream* stream,
                                  std::uint64_t offset, std::uint64_t size)
{
    const std::size_t modes = info.vorbisModeLong.size();
    std::uint8_t head = 0;
    if (modes == 0 || !stream || size == 0 || stream->read(offset, 1, &head) != 1 || (head & 1) != 0)
        return 0;
    int modeBits = 0;
    while ((std::size_t{1} << modeBits) < modes)
        ++modeBits;
    // The mode number follows the packet-type bit; up to 6 bits, within the first byte or two.
    std::uint8_t bytes[2] = {head, 0};
    if (modeBits > 7 && stream->read(offset, 2, bytes) != 2)
        return 0;
    const std::uint32_t word = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8;
    const std::uint32_t mode = (word >> 1) & ((1u << modeBits) - 1);
    if (mode >= modes)
        return 0;
    const std::uint32_t current = info.vorbisBlockSizes[info.vorbisModeLong[mode] ? 1 : 0];
    const std::uint32_t previous = info.vorbisPrevious != 0 ? info.vorbisPrevious : current;
    info.vorbisPrevious = current;
    const std::uint64_t samples = previous / 4 + current / 4;
    return static_cast<std::int64_t>(samples * 1'000'000 / info.vorbisRate);
}

} // namespace

void WebMContainer::SetIndexLimits(std::size_t perTrack, std::size_t total)
{
    g_maxFramesPerTrack.store(perTrack);
    g_maxFrames.store(total);
}

// ---- MediaSourceAdapter -------------------------------------------------------------------

webm::Status WebMContainer::MediaSourceAdapter::Read(std::size_t count, std::uint8_t* buffer,
                                                     std::uint64_t* actuallyRead)
{
    *actuallyRead = 0;
    if (count == 0)
        return webm::Status(webm::Status::kOkCompleted);

    if (voidStart <= position && position < voidEnd) {
        const std::uint64_t intoHeader = position - voidStart;
        std::uint64_t n = 0;
        if (intoHeader < voidHeader.size()) {
            n = std::min<std::uint64_t>(count, voidHeader.size() - intoHeader);
            if (buffer)
                std::memcpy(buffer, voidHeader.data() + intoHeader, n);
        } else {
            n = std::min<std::uint64_t>(count, voidEnd - position);
            if (buffer)
                std::memset(buffer, 0, n);
        }
        position += n;
        *actuallyRead = n;
        return webm::Status(n < count ? webm::Status::kOkPartial : webm::Status::kOkCompleted);
    }

    const std::uint64_t n = stream->read(position, count, buffer);
    if (n == 0)
        return webm::Status(stream->hasMoreData() ? webm::Status::kWouldBlock : webm::Status::kEndOfFile);
    const std::uint64_t got = std::min<std::uint64_t>(n, count);
    position += got;
    if (skippingCues && position == cuesStart) {
        F2::GetLogger()->trace("Skipping cues");
        position = cuesEnd;
    } else if (readingCues && position >= cuesEnd) {
        readingCues = false;
        skippingCues = true;
        F2::GetLogger()->trace("Restoring parsing state after reading cues");
        if (stream->canSeekToPosition(resumePosition))
            position = resumePosition;
    }
    *actuallyRead = got;
    return webm::Status(got < count ? webm::Status::kOkPartial : webm::Status::kOkCompleted);
}

webm::Status WebMContainer::MediaSourceAdapter::Skip(std::uint64_t count, std::uint64_t* actuallySkipped)
{
    // Skipping reads without a buffer, so bytes of a remote stream count only once they are here.
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::size_t>::max()));
    return Read(step, nullptr, actuallySkipped);
}

void WebMContainer::MediaSourceAdapter::emulateVoid(std::uint64_t target)
{
    if (!stream->canSeekToPosition(target) || target < position || target - position < 2)
        return;
    const std::uint64_t length = target - position;
    unsigned n = 1;
    while (n <= 8 && !(length + 1 < (std::uint64_t{1} << (7 * n))))
        ++n;
    if (n > 8)
        return;
    const std::uint64_t body = (length - 1 - n) | (std::uint64_t{1} << (7 * n));
    voidHeader.clear();
    voidHeader.push_back(0xEC);
    for (unsigned i = n; i-- > 0;)
        voidHeader.push_back(static_cast<std::uint8_t>(body >> (8 * i)));
    voidStart = position;
    voidEnd = target;
}

// ---- WebMContainer ------------------------------------------------------------------------

WebMContainer::WebMContainer() = default;

WebMContainer::WebMContainer(IMediaStream* stream) { setSource(stream); }

WebMContainer::~WebMContainer() = default;

void WebMContainer::setSource(IMediaStream* stream)
{
    m_source = stream;
    m_adapter = stream ? std::make_unique<MediaSourceAdapter>(stream) : nullptr;
    m_reader = stream ? std::make_unique<BoundedEbmlReader>(m_adapter.get()) : nullptr;
    m_parser = stream ? std::make_unique<webm::WebmParser>() : nullptr;
    m_parseFailed = false;
}

int WebMContainer::parseStep(bool logFailure)
{
    if (!m_parser || !m_reader || m_parseFailed)
        return 0;
    const webm::Status status = m_parser->Feed(this, m_reader.get());
    switch (status.code) {
    case webm::Status::kEndOfFile:
        return 1;
    case webm::Status::kOkCompleted:
        return 2;
    case webm::Status::kWouldBlock:
    case webm::Status::kOkPartial:
        return 3;
    default:
        m_parseFailed = true;
        if (logFailure)
            F2::GetLogger()->error("Poll failed with status code: {}", status.code);
        return 0;
    }
}

int WebMContainer::poll() { return parseStep(true); }

void WebMContainer::restartParsing()
{
    reset();
    parseStep(true);
}

bool WebMContainer::isReadyForPlayback() const
{
    return m_videoTrackId != 0 && getAvailableFramesCount(m_videoTrackId) > 0;
}

std::chrono::microseconds WebMContainer::getAvailableVideoTrackDuration() const
{
    const auto it = m_frames.find(m_videoTrackId);
    if (it == m_frames.end() || it->second.empty())
        return std::chrono::microseconds{0};
    return std::chrono::microseconds{
        saturatingAdd(it->second.back().timecode, static_cast<std::int64_t>(m_defaultFrameDuration / 1000))};
}

std::string WebMContainer::getTrackLanguage(std::uint64_t track) const
{
    for (const auto& [language, number] : m_languages)
        if (number == track)
            return language;
    return {};
}

std::uint64_t WebMContainer::getTrackForLanguage(const std::string& language) const
{
    const auto it = m_languages.find(language);
    return it == m_languages.end() ? 0 : it->second;
}

const WebMContainer::AudioTrackInfo* WebMContainer::getAudioTrackInfo(std::uint64_t track) const
{
    const auto it = m_audioTracks.find(track);
    return it == m_audioTracks.end() ? nullptr : &it->second;
}

std::string WebMContainer::getAudioCodec(std::uint64_t track) const
{
    const AudioTrackInfo* info = getAudioTrackInfo(track);
    return info ? info->codecId : std::string{};
}

std::vector<std::uint8_t> WebMContainer::getAudioTrackCodecHeader(std::uint64_t track) const
{
    const AudioTrackInfo* info = getAudioTrackInfo(track);
    return info ? info->codecPrivate : std::vector<std::uint8_t>{};
}

std::uint64_t WebMContainer::getAvailableFramesCount(std::uint64_t track) const
{
    const auto it = m_frames.find(track);
    return it == m_frames.end() ? 0 : it->second.size();
}

const IMediaContainer::Frame& WebMContainer::getFrame(std::uint64_t track, std::uint64_t index) const
{
    const auto it = m_frames.find(track);
    if (it == m_frames.end() || index >= it->second.size())
        return kInvalidFrame;
    return it->second[index];
}

std::int64_t WebMContainer::getClusterIndex(std::uint64_t position) const
{
    const auto it = std::lower_bound(m_clusters.begin(), m_clusters.end(), position,
                                     [](const Cluster& c, std::uint64_t p) { return c.position < p; });
    if (it == m_clusters.end() || it->position != position)
        return -1;
    return it - m_clusters.begin();
}

std::int64_t WebMContainer::convertTimecode(std::uint64_t ticks) const
{
    const std::int64_t signedTicks =
        ticks > static_cast<std::uint64_t>(kMaxTime) ? kMaxTime : static_cast<std::int64_t>(ticks);
    return scaleTicks(signedTicks, m_timecodeScale);
}

std::int64_t WebMContainer::addTime(std::int64_t a, std::int64_t b) const { return saturatingAdd(a, b); }

IMediaContainer::SeekInfo WebMContainer::getSeekInfo(std::uint64_t track, std::chrono::microseconds time) const
{
    const std::int64_t t = time.count();
    std::uint64_t p = 0;
    if (!m_cuePoints.empty() && t >= m_cuePoints.front().time) {
        auto cue = std::upper_bound(m_cuePoints.begin(), m_cuePoints.end(), t,
                                    [](std::int64_t value, const CuePoint& c) { return value < c.time; });
        --cue;
        const CueTrack& selected = cue->selected;
        if (selected.clusterPosition != static_cast<std::uint64_t>(-1)) {
            p = selected.clusterPosition;
            const std::int64_t index = getClusterIndex(p);
            if (index < 0 || m_clusters[static_cast<std::size_t>(index)].blockCount < selected.blockNumber)
                return {-1, -1, 0, p};
        }
    }

    const auto it = m_frames.find(track);
    if (it == m_frames.end() || it->second.empty())
        return {-1, -1, 0, 0};
    const std::deque<Frame>& frames = it->second;
    const auto greater = std::upper_bound(frames.begin(), frames.end(), t,
                                          [](std::int64_t value, const Frame& f) { return value < f.timecode; });
    if (greater == frames.end() && frames.back().timecode < t)
        return {-1, -1, 0, p};

    const std::int64_t i = (greater - frames.begin()) - 1;
    const std::int64_t m = std::max<std::int64_t>(i, 0);
    std::int64_t k = m;
    if (track == m_videoTrackId && i >= 1 && !frames[static_cast<std::size_t>(m)].keyFrame) {
        k = 0;
        for (std::int64_t j = i - 1; j >= 1; --j) {
            if (frames[static_cast<std::size_t>(j)].keyFrame) {
                k = j;
                break;
            }
        }
    }
    return {k, m, frames[static_cast<std::size_t>(m)].timecode, 0};
}

void WebMContainer::forceSeekTo(const SeekInfo& info)
{
    if (info.keyFrameIndex != -1 || info.position == m_seekTarget || !m_adapter)
        return;
    if (info.position < m_adapter->position)
        restartParsing();
    m_seekTarget = info.position;
    m_seekPending = true;
}

void WebMContainer::reset()
{
    if (m_source) {
        m_adapter = std::make_unique<MediaSourceAdapter>(m_source);
        m_reader = std::make_unique<BoundedEbmlReader>(m_adapter.get());
        m_parser = std::make_unique<webm::WebmParser>();
        m_parseFailed = false;
    }
    m_timecodeScale = 0;
    m_defaultFrameDuration = 0;
    m_totalDuration = 0;
    m_segmentDataStart = 0;
    m_segmentEnd = std::numeric_limits<std::uint64_t>::max();
    m_videoTrackId = 0;
    m_videoCodec.clear();
    m_videoWidth = 0;
    m_videoHeight = 0;
    m_languages.clear();
    m_defaultAudioTrack = 0;
    m_audioTracks.clear();
    m_frames.clear();
    m_currentFrames = nullptr;
    m_clusterTimecode = 0;
    m_blockTimecode = 0;
    m_frameStep = 0;
    m_framesInBlock = 0;
    m_blockFirstFrame = 0;
    m_blockTrack = 0;
    m_blockHasDuration = false;
    m_indexedFrames = 0;
    m_pendingFrameOffset = 0;
    m_pendingFrameSize = 0;
    m_cuePoints.clear();
    m_cuesPosition = 0;
    m_clusters.clear();
    m_frameInProgress = false;
    m_cuesRead = false;
}

// ---- parser events ------------------------------------------------------------------------

webm::Status WebMContainer::OnElementBegin(const webm::ElementMetadata& metadata, webm::Action* action)
{
    *action = webm::Action::kRead;
    if (metadata.id == webm::Id::kCues) {
        if (m_cuesRead) {
            *action = webm::Action::kSkip;
        } else if (metadata.size != webm::kUnknownElementSize && metadata.header_size != webm::kUnknownHeaderSize) {
            m_adapter->cuesEnd = saturatingAddU(metadata.position, metadata.header_size + metadata.size);
        }
    }
    return webm::Status(webm::Status::kOkCompleted);
}

webm::Status WebMContainer::OnUnknownElement(const webm::ElementMetadata& metadata, webm::Reader* reader,
                                             std::uint64_t* bytesRemaining)
{
    F2::GetLogger()->debug("Unknown element occurred in the stream");
    return webm::Callback::OnUnknownElement(metadata, reader, bytesRemaining);
}

webm::Status WebMContainer::OnSegmentBegin(const webm::ElementMetadata& metadata, webm::Action* action)
{
    if (metadata.header_size != webm::kUnknownHeaderSize)
        m_segmentDataStart = saturatingAddU(metadata.position, metadata.header_size);
    m_segmentEnd = metadata.size == webm::kUnknownElementSize
                       ? std::numeric_limits<std::uint64_t>::max()
                       : saturatingAddU(m_segmentDataStart, metadata.size);
    return webm::Callback::OnSegmentBegin(metadata, action);
}

webm::Status WebMContainer::OnSeek(const webm::ElementMetadata& metadata, const webm::Seek& seek)
{
    if (seek.id.value() == webm::Id::kCues && seek.position.is_present())
        m_cuesPosition = saturatingAddU(m_segmentDataStart, seek.position.value());
    return webm::Callback::OnSeek(metadata, seek);
}

webm::Status WebMContainer::OnInfo(const webm::ElementMetadata& metadata, const webm::Info& info)
{
    const double duration = info.duration.value();
    F2::GetLogger()->trace("Video Info:\n\tTitle: {}\n\tDuration: {} secs", info.title.value(), duration);
    m_timecodeScale = info.timecode_scale.value();
    if (m_timecodeScale == 0) {
        F2::GetLogger()->error("Invalid timecode scale 0");
        return webm::Status(webm::Status::kInvalidElementValue);
    }
    if (std::isfinite(duration) && duration > 0) {
        const std::int64_t ticks = duration >= 9.2e18 ? kMaxTime : static_cast<std::int64_t>(duration);
        m_totalDuration = scaleTicks(ticks, m_timecodeScale);
    } else {
        m_totalDuration = 0;
    }

    m_adapter->cuesStart = m_cuesPosition;
    m_adapter->resumePosition = m_adapter->position;
    if (m_cuesPosition != 0 && m_source->canSeekToPosition(m_cuesPosition)) {
        m_adapter->position = m_cuesPosition;
        m_adapter->readingCues = true;
        F2::GetLogger()->trace("Jumping to cues");
    } else {
        m_adapter->readingCues = false;
    }
    m_adapter->skippingCues = false;
    return webm::Callback::OnInfo(metadata, info);
}

webm::Status WebMContainer::OnClusterBegin(const webm::ElementMetadata& metadata, const webm::Cluster& cluster,
                                           webm::Action* action)
{
    m_clusterTimecode = convertTimecode(cluster.timecode.value());
    const auto later = std::lower_bound(m_clusters.begin(), m_clusters.end(), metadata.position,
                                        [](const Cluster& c, std::uint64_t p) { return c.position < p; });
    if (later != m_clusters.end()) {
        F2::GetLogger()->trace("Removing cluster starting from: {} to {}", later - m_clusters.begin(),
                               m_clusters.size());
        m_clusters.erase(later, m_clusters.end());
    }
    m_clusters.push_back({metadata.position, 0});
    return webm::Callback::OnClusterBegin(metadata, cluster, action);
}

webm::Status WebMContainer::beginBlock(const webm::Block& block)
{
    auto frames = m_frames.find(block.track_number);
    if (frames == m_frames.end() && m_frames.size() < kMaxIndexedTracks)
        frames = m_frames.emplace(block.track_number, std::deque<Frame>{}).first;
    // A block of a track beyond the cap is parsed but not indexed.
    m_currentFrames = frames == m_frames.end() ? nullptr : &frames->second;
    m_blockTrack = block.track_number;
    m_blockHasDuration = false;
    m_blockFirstFrame = m_currentFrames ? m_currentFrames->size() : 0;
    m_frameStep = static_cast<std::int64_t>(m_defaultFrameDuration / 1000);
    m_blockTimecode = saturatingAdd(m_clusterTimecode, scaleTicks(block.timecode, m_timecodeScale));
    m_framesInBlock = block.num_frames;
    if (!m_clusters.empty())
        ++m_clusters.back().blockCount;
    return webm::Status(webm::Status::kOkCompleted);
}

webm::Status WebMContainer::OnSimpleBlockBegin(const webm::ElementMetadata& metadata,
                                               const webm::SimpleBlock& block, webm::Action* action)
{
    beginBlock(block);
    return webm::Callback::OnSimpleBlockBegin(metadata, block, action);
}

webm::Status WebMContainer::OnSimpleBlockEnd(const webm::ElementMetadata& metadata, const webm::SimpleBlock& block)
{
    updateFramesFlag(static_cast<std::size_t>(std::max(block.num_frames, 0)), block.is_visible,
                     block.is_discardable, block.is_key_frame);
    return webm::Callback::OnSimpleBlockEnd(metadata, block);
}

webm::Status WebMContainer::OnBlockGroupBegin(const webm::ElementMetadata& metadata, webm::Action* action)
{
    return webm::Callback::OnBlockGroupBegin(metadata, action);
}

webm::Status WebMContainer::OnBlockBegin(const webm::ElementMetadata& metadata, const webm::Block& block,
                                         webm::Action* action)
{
    beginBlock(block);
    return webm::Callback::OnBlockBegin(metadata, block, action);
}

webm::Status WebMContainer::OnBlockEnd(const webm::ElementMetadata& metadata, const webm::Block& block)
{
    return webm::Callback::OnBlockEnd(metadata, block);
}

webm::Status WebMContainer::OnBlockGroupEnd(const webm::ElementMetadata& metadata, const webm::BlockGroup& group)
{
    const webm::Block& block = group.block.value();
    F2::GetLogger()->trace("Block group: {}", block.timecode);
    m_blockHasDuration = group.duration.is_present();
    if (group.duration.is_present()) {
        const std::uint64_t ticks = group.duration.value();
        m_frameStep = scaleTicks(ticks > static_cast<std::uint64_t>(kMaxTime) ? kMaxTime
                                                                                : static_cast<std::int64_t>(ticks),
                                 m_timecodeScale);
    } else {
        m_frameStep = static_cast<std::int64_t>(m_defaultFrameDuration / 1000);
    }
    updateFramesFlag(static_cast<std::size_t>(std::max(block.num_frames, 0)), block.is_visible, false,
                     group.references.empty());
    return webm::Callback::OnBlockGroupEnd(metadata, group);
}

webm::Status WebMContainer::OnFrame(const webm::FrameMetadata&, webm::Reader* reader, std::uint64_t* bytesRemaining)
{
    if (*bytesRemaining == 0)
        return webm::Status(webm::Status::kOkCompleted);
    if (!m_frameInProgress) {
        m_pendingFrameOffset = reader->Position();
        m_pendingFrameSize = *bytesRemaining;
    }
    webm::Status status(webm::Status::kOkCompleted);
    do {
        std::uint64_t skipped = 0;
        status = reader->Skip(*bytesRemaining, &skipped);
        *bytesRemaining -= std::min(skipped, *bytesRemaining);
    } while (status.code == webm::Status::kOkPartial && *bytesRemaining > 0);

    if (*bytesRemaining > 0) {
        m_frameInProgress = true;
        return status.completed_ok() ? webm::Status(webm::Status::kWouldBlock) : status;
    }
    m_frameInProgress = false;
    if (m_currentFrames) {
        if (m_currentFrames->size() >= g_maxFramesPerTrack.load() || m_indexedFrames >= g_maxFrames.load()) {
            F2::GetLogger()->error("Frame index is full: {} frames of track {}, {} in all", m_currentFrames->size(),
                                   m_blockTrack, m_indexedFrames);
            return webm::Status(webm::Status::kNotEnoughMemory);
        }
        m_currentFrames->push_back({0, m_pendingFrameOffset, m_pendingFrameSize, false, false, true});
        ++m_indexedFrames;
    }
    return webm::Status(webm::Status::kOkCompleted);
}

std::int64_t WebMContainer::laceDuration(const Frame& frame)
{
    const auto audio = m_audioTracks.find(m_blockTrack);
    if (audio == m_audioTracks.end() || m_blockTrack == m_videoTrackId)
        return m_frameStep;
    // Sound packets carry their own length; the video's frame step has nothing to do with them.
    if (audio->second.codecId == "A_OPUS") {
        if (const std::int64_t d = opusPacketDuration(m_source, frame.offset, frame.size))
            return d;
    }
    if (audio->second.codecId == "A_VORBIS") {
        if (const std::int64_t d = vorbisPacketDuration(audio->second, m_source, frame.offset, frame.size))
            return d;
    }
    if (audio->second.defaultDuration != 0)
        return static_cast<std::int64_t>(std::min<std::uint64_t>(audio->second.defaultDuration / 1000, kMaxTime));
    if (m_blockHasDuration && m_framesInBlock > 0)
        return m_frameStep / m_framesInBlock;
    return 0;
}

void WebMContainer::updateFramesFlag(std::size_t count, bool visible, bool discardable, bool keyFrame)
{
    if (!m_currentFrames)
        return;
    std::deque<Frame>& frames = *m_currentFrames;
    std::size_t k = std::min(m_blockFirstFrame, frames.size());
    // Only a parse that went back over bytes it had indexed has jumped back; frames laced ahead
    // of the next block's time have not.
    if (k > 0 && k < frames.size() && frames[k - 1].timecode > m_blockTimecode &&
        frames[k - 1].offset >= frames[k].offset) {
        const auto first = std::upper_bound(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(k),
                                            m_blockTimecode,
                                            [](std::int64_t value, const Frame& f) { return value < f.timecode; });
        const std::size_t index = static_cast<std::size_t>(first - frames.begin());
        F2::GetLogger()->trace("Removing frames as the stream has jumped back: [{}, {})", index, frames.size());
        frames.erase(first, frames.begin() + static_cast<std::ptrdiff_t>(k));
        m_indexedFrames -= std::min(m_indexedFrames, k - index);
        k = index;
    }
    const std::size_t end = std::min(frames.size(), k + count);
    std::int64_t time = m_blockTimecode;
    for (std::size_t j = k; j < end; ++j) {
        Frame& frame = frames[j];
        frame.timecode = time;
        time = saturatingAdd(time, laceDuration(frame));
        frame.keyFrame = keyFrame;
        frame.discardable = discardable;
        frame.visible = visible;
    }
}

webm::Status WebMContainer::OnClusterEnd(const webm::ElementMetadata& metadata, const webm::Cluster& cluster)
{
    if (m_seekPending) {
        // A jump may only land inside the segment: a Void reaching past its end would break the
        // parser's own size accounting (hostile cue positions must not do that).
        const std::uint64_t position = m_adapter->position;
        std::uint64_t room = m_segmentEnd > position ? m_segmentEnd - position : 0;
        // Cues read early still count against the segment until the parse passes them again.
        if (m_adapter->skippingCues && m_adapter->cuesStart >= position && m_adapter->cuesEnd >= m_adapter->cuesStart &&
            m_adapter->cuesEnd != static_cast<std::uint64_t>(-1))
            room -= std::min(room, m_adapter->cuesEnd - m_adapter->cuesStart);
        if (!m_adapter->readingCues && m_seekTarget > position && m_seekTarget - position < room)
            m_adapter->emulateVoid(m_seekTarget);
        m_seekPending = false;
    }
    return webm::Callback::OnClusterEnd(metadata, cluster);
}

webm::Status WebMContainer::OnTrackEntry(const webm::ElementMetadata& metadata, const webm::TrackEntry& entry)
{
    const std::uint64_t number = entry.track_number.value();
    F2::GetLogger()->trace(
        "Track info:\n\tID: {}\n\tName: {}\n\tFrame Duration: {}\n\tCodec: {}\n\tType: {}\n\tPrivate Data Size: "
        "{}\n\tCode Delay: {}\n\tSeekPreRoll: {}\n",
        number, entry.name.value(), static_cast<double>(entry.default_duration.value()) / 1e9,
        entry.codec_id.value(), static_cast<std::uint64_t>(entry.track_type.value()),
        entry.codec_private.value().size(), entry.codec_delay.value(), entry.seek_pre_roll.value());

    if (entry.track_type.value() == webm::TrackType::kAudio) {
        if (m_defaultAudioTrack == 0 || entry.is_default.value())
            m_defaultAudioTrack = number;
        m_languages[entry.language.value()] = number;
        const webm::Audio& audio = entry.audio.value();
        AudioTrackInfo info;
        info.codecPrivate = entry.codec_private.value();
        info.codecId = entry.codec_id.value();
        info.channels = static_cast<std::uint32_t>(std::min<std::uint64_t>(audio.channels.value(), 0xFFFFFFFFu));
        info.samplingFrequency = audio.sampling_frequency.value();
        info.outputFrequency = audio.output_frequency.value();
        info.bitDepth = audio.bit_depth.value();
        info.defaultDuration = entry.default_duration.is_present() ? entry.default_duration.value() : 0;
        if (info.codecId == "A_VORBIS")
            readVorbisModes(info);
        m_audioTracks[number] = std::move(info);
    } else if (entry.track_type.value() == webm::TrackType::kVideo) {
        if (m_videoTrackId == 0 || entry.is_default.value()) {
            const webm::Video& video = entry.video.value();
            m_videoTrackId = number;
            m_defaultFrameDuration = entry.default_duration.value();
            m_videoCodec = entry.codec_id.value();
            m_videoWidth = croppedSize(video.pixel_width.value(), video.pixel_crop_left.value(),
                                       video.pixel_crop_right.value());
            m_videoHeight = croppedSize(video.pixel_height.value(), video.pixel_crop_top.value(),
                                        video.pixel_crop_bottom.value());
            for (CuePoint& cue : m_cuePoints) {
                for (const CueTrack& position : cue.tracks) {
                    if (position.track == m_videoTrackId) {
                        cue.selected = position;
                        break;
                    }
                }
            }
        }
    }
    return webm::Callback::OnTrackEntry(metadata, entry);
}

webm::Status WebMContainer::OnCuePoint(const webm::ElementMetadata& metadata, const webm::CuePoint& cuePoint)
{
    CuePoint cue;
    cue.time = convertTimecode(cuePoint.time.value());
    F2::GetLogger()->trace("CuePoint: {}", static_cast<double>(cue.time) / 1000.0);
    bool videoSelected = false;
    for (const auto& element : cuePoint.cue_track_positions) {
        const webm::CueTrackPositions& positions = element.value();
        CueTrack track;
        track.track = positions.track.value();
        track.clusterPosition = saturatingAddU(m_segmentDataStart, positions.cluster_position.value());
        track.relativePosition = positions.relative_position.is_present() ? positions.relative_position.value() : 0;
        track.blockNumber = positions.block_number.value();
        if (!videoSelected && (cue.tracks.empty() || track.track == m_videoTrackId)) {
            cue.selected = track;
            videoSelected = m_videoTrackId != 0 && track.track == m_videoTrackId;
        }
        cue.tracks.push_back(track);
    }
    // Times must not run backwards, or the bisection over cue points would be meaningless.
    if (m_cuePoints.empty() || m_cuePoints.back().time <= cue.time)
        m_cuePoints.push_back(std::move(cue));
    m_cuesRead = true;
    return webm::Callback::OnCuePoint(metadata, cuePoint);
}

} // namespace F2::media::container
