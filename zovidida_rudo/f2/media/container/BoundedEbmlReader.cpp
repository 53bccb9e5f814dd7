#include "f2/media/container/BoundedEbmlReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "mv/utils/log/Logger.h"

namespace F2::media::container {

namespace {

constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kCluster = 0x1F43B675;
constexpr std::uint32_t kSimpleBlock = 0xA3;
constexpr std::uint32_t kBlock = 0xA1;

// The elements whose children the parser reads.
bool isMaster(std::uint32_t id)
{
    switch (id) {
    case 0x1A45DFA3: // EBML header
    case kSegment:
    case 0x114D9B74: // SeekHead
    case 0x4DBB: // Seek
    case 0x1549A966: // Info
    case 0x1654AE6B: // Tracks
    case 0xAE: // TrackEntry
    case 0xE0: // Video
    case 0x55B0: // Colour
    case 0x55D0: // MasteringMetadata
    case 0x7670: // Projection
    case 0xE1: // Audio
    case 0x6D80: // ContentEncodings
    case 0x6240: // ContentEncoding
    case 0x5035: // ContentEncryption
    case 0x47E7: // ContentEncAESSettings
    case kCluster:
    case 0xA0: // BlockGroup
    case 0x75A1: // BlockAdditions
    case 0xA6: // BlockMore
    case 0x8E: // Slices
    case 0xE8: // TimeSlice
    case 0x1C53BB6B: // Cues
    case 0xBB: // CuePoint
    case 0xB7: // CueTrackPositions
    case 0x1043A770: // Chapters
    case 0x45B9: // EditionEntry
    case 0xB6: // ChapterAtom
    case 0x80: // ChapterDisplay
    case 0x1254C367: // Tags
    case 0x7373: // Tag
    case 0x63C0: // Targets
    case 0x67C8: // SimpleTag
        return true;
    default:
        return false;
    }
}

// Whether an element of unknown size (a Segment or a Cluster) goes on past an element with `id`.
bool continuesWith(std::uint32_t parent, std::uint32_t id)
{
    if (id == 0xEC || id == 0xBF) // Void, CRC-32
        return true;
    if (parent == kSegment) {
        switch (id) {
        case 0x114D9B74:
        case 0x1549A966:
        case 0x1654AE6B:
        case kCluster:
        case 0x1C53BB6B:
        case 0x1941A469: // Attachments
        case 0x1043A770:
        case 0x1254C367:
            return true;
        default:
            return false;
        }
    }
    switch (id) {
    case 0xE7: // Timecode
    case 0xA7: // Position
    case 0xAB: // PrevSize
    case kSimpleBlock:
    case 0xA0: // BlockGroup
    case 0xAF: // EncryptedBlock
    case 0x5854: // SilentTracks
        return true;
    default:
        return false;
    }
}

// Length of an EBML variable-size integer from its first byte; 0 when invalid.
int vintLength(std::uint8_t first, int longest)
{
    for (int n = 1; n <= longest; ++n)
        if (first & (0x80 >> (n - 1)))
            return n;
    return 0;
}

} // namespace

webm::Status BoundedEbmlReader::refuse(const std::string& why)
{
    if (m_error.empty()) {
        m_error = why;
        F2::GetLogger()->error("Malformed WebM at byte {}: {}", m_position, why);
    }
    return webm::Status(webm::Status::kElementOverflow);
}

std::uint64_t BoundedEbmlReader::Position() const
{
    if (m_aheadNext < m_ahead.size())
        return m_aheadPosition[m_aheadNext];
    return m_source->Position();
}

webm::Status BoundedEbmlReader::fill(std::size_t want)
{
    std::uint8_t chunk[4096];
    while (m_ahead.size() < want) {
        const std::uint64_t at = m_source->Position();
        const std::size_t ask = std::min(sizeof chunk, want - m_ahead.size());
        std::uint64_t got = 0;
        const webm::Status status = m_source->Read(ask, chunk, &got);
        got = std::min<std::uint64_t>(got, ask);
        m_ahead.insert(m_ahead.end(), chunk, chunk + got);
        for (std::uint64_t i = 0; i < got; ++i)
            m_aheadPosition.push_back(at + i);
        if (got == 0 || (!status.completed_ok() && status.code != webm::Status::kOkPartial))
            return status.completed_ok() || status.code == webm::Status::kOkPartial
                ? webm::Status(webm::Status::kWouldBlock)
                : status;
    }
    return webm::Status(webm::Status::kOkCompleted);
}

webm::Status BoundedEbmlReader::prepareElement()
{
    webm::Status status = gatherElement();
    if (status.code == webm::Status::kEndOfFile && !m_ahead.empty()) {
        // No more bytes will ever come: the parser gets the cut element as in a whole file, and
        // the end after it.
        m_aheadReady = true;
        m_boundary = kUnknownEnd;
        return webm::Status(webm::Status::kOkCompleted);
    }
    return status;
}

webm::Status BoundedEbmlReader::gatherElement()
{
    // Everything below only gathers and reads m_ahead (from its start) until the element is
    // accepted, so an attempt cut short by missing bytes simply runs again later.
    webm::Status status = fill(1);
    if (!status.completed_ok())
        return status;
    const int idLength = vintLength(m_ahead[0], 4);
    if (idLength == 0)
        return refuse("invalid element id");
    if (!(status = fill(static_cast<std::size_t>(idLength) + 1)).completed_ok())
        return status;
    const int sizeLength = vintLength(m_ahead[static_cast<std::size_t>(idLength)], 8);
    if (sizeLength == 0)
        return refuse("invalid element size");
    const std::size_t headerLength = static_cast<std::size_t>(idLength + sizeLength);
    if (!(status = fill(headerLength)).completed_ok())
        return status;

    std::uint32_t id = 0;
    for (int i = 0; i < idLength; ++i)
        id = (id << 8) | m_ahead[static_cast<std::size_t>(i)];
    std::uint64_t size = m_ahead[static_cast<std::size_t>(idLength)] & (0xFFu >> sizeLength);
    bool allOnes = size == (0xFFu >> sizeLength);
    for (std::size_t i = static_cast<std::size_t>(idLength) + 1; i < headerLength; ++i) {
        size = (size << 8) | m_ahead[i];
        allOnes = allOnes && m_ahead[i] == 0xFF;
    }
    const bool unknownSize = allOnes;

    // An element of unknown size ends where something that cannot be its child begins.
    std::size_t depth = m_open.size();
    while (depth > 0 && m_open[depth - 1].end == kUnknownEnd && !continuesWith(m_open[depth - 1].id, id))
        --depth;
    std::uint64_t parentEnd = kUnknownEnd;
    for (std::size_t i = depth; i-- > 0;) {
        if (m_open[i].end != kUnknownEnd) {
            parentEnd = m_open[i].end;
            break;
        }
    }
    const std::uint64_t headerEnd = m_position + headerLength;
    if (headerEnd > parentEnd)
        return refuse("element header runs past its parent");
    const bool master = isMaster(id);
    if (unknownSize && id != kSegment && id != kCluster)
        return refuse("unknown size for an element that must have one");
    std::uint64_t end = kUnknownEnd;
    if (!unknownSize) {
        if (size > parentEnd - headerEnd || size > std::numeric_limits<std::uint64_t>::max() - headerEnd - 1)
            return refuse("element runs past its parent");
        end = headerEnd + size;
    }
    if (master && depth >= kMaxDepth)
        return refuse("elements nested too deeply");

    if (!master && size + headerLength <= kWholeElement) {
        if (!(status = fill(headerLength + static_cast<std::size_t>(size))).completed_ok())
            return status;
    } else if (!master && (id == kSimpleBlock || id == kBlock)) {
        // A large block: its header and lace sizes arrive whole; the frames follow as they come.
        std::size_t at = headerLength;
        auto need = [&](std::size_t n) -> webm::Status {
            if (at + n > headerLength + size || at + n > kWholeElement)
                return refuse("block header does not fit its block");
            return fill(at + n);
        };
        if (!(status = need(1)).completed_ok())
            return status;
        const int trackLength = vintLength(m_ahead[at], 8);
        if (trackLength == 0)
            return refuse("invalid block track number");
        at += static_cast<std::size_t>(trackLength);
        if (!(status = need(3)).completed_ok())
            return status;
        const int lacing = (m_ahead[at + 2] >> 1) & 3;
        at += 3;
        if (lacing != 0) {
            if (!(status = need(1)).completed_ok())
                return status;
            const int frames = m_ahead[at] + 1;
            at += 1;
            if (lacing == 1) { // Xiph: each size a run of 255s ended by a smaller byte
                for (int f = 0; f + 1 < frames; ++f) {
                    do {
                        if (!(status = need(1)).completed_ok())
                            return status;
                        ++at;
                    } while (m_ahead[at - 1] == 255);
                }
            } else if (lacing == 3) { // EBML: one size, then signed differences
                for (int f = 0; f + 1 < frames; ++f) {
                    if (!(status = need(1)).completed_ok())
                        return status;
                    const int length = vintLength(m_ahead[at], 8);
                    if (length == 0)
                        return refuse("invalid lace size");
                    if (!(status = need(static_cast<std::size_t>(length))).completed_ok())
                        return status;
                    at += static_cast<std::size_t>(length);
                }
            }
        }
    }

    // Accepted: close what ended, open this element, hand its gathered bytes on.
    m_open.resize(depth);
    if (master) {
        m_open.push_back({ id, end });
        m_boundary = headerEnd;
    } else {
        m_boundary = end;
    }
    m_aheadReady = true;
    return webm::Status(webm::Status::kOkCompleted);
}

void BoundedEbmlReader::consumed(std::uint64_t count)
{
    m_position += count;
    for (std::size_t i = 0; i < m_open.size(); ++i) {
        if (m_open[i].end != kUnknownEnd && m_open[i].end <= m_position) {
            m_open.resize(i);
            break;
        }
    }
}

webm::Status BoundedEbmlReader::take(std::uint64_t count, std::uint8_t* buffer, std::uint64_t* taken)
{
    *taken = 0;
    if (!m_error.empty())
        return webm::Status(webm::Status::kElementOverflow);
    if (count == 0)
        return webm::Status(webm::Status::kOkCompleted);
    if (!m_aheadReady && m_position == m_boundary) {
        const webm::Status status = prepareElement();
        if (!status.completed_ok())
            return status;
    }
    if (m_aheadReady) {
        const std::uint64_t n = std::min<std::uint64_t>(count, m_ahead.size() - m_aheadNext);
        if (buffer)
            std::memcpy(buffer, m_ahead.data() + m_aheadNext, static_cast<std::size_t>(n));
        m_aheadNext += static_cast<std::size_t>(n);
        if (m_aheadNext == m_ahead.size()) {
            m_ahead.clear();
            m_aheadPosition.clear();
            m_aheadNext = 0;
            m_aheadReady = false;
        }
        consumed(n);
        *taken = n;
        return webm::Status(n < count ? webm::Status::kOkPartial : webm::Status::kOkCompleted);
    }

    // Inside the body of an element whose bytes need no check: straight from the source, but
    // never past the element's end.
    const std::uint64_t room = m_boundary == kUnknownEnd ? count : m_boundary - m_position;
    const std::uint64_t want = std::min(count, room);
    std::uint64_t got = 0;
    webm::Status status(webm::Status::kOkCompleted);
    if (buffer)
        status = m_source->Read(static_cast<std::size_t>(want), buffer, &got);
    else
        status = m_source->Skip(want, &got);
    got = std::min(got, want);
    consumed(got);
    *taken = got;
    if (status.completed_ok() && got < count)
        return webm::Status(webm::Status::kOkPartial);
    return status;
}

webm::Status BoundedEbmlReader::Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* actuallyRead)
{
    return take(count, buffer, actuallyRead);
}

webm::Status BoundedEbmlReader::Skip(std::uint64_t count, std::uint64_t* actuallySkipped)
{
    return take(count, nullptr, actuallySkipped);
}

} // namespace F2::media::container
