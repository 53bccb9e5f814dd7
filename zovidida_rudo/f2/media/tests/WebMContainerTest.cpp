#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "f2/media/container/ContainerFactory.h"
#include "f2/media/container/WebMContainer.h"
#include "f2/media/streams/MemoryMediaStream.h"
#include "f2/media/tests/EbmlWriter.h"
#include "mv/utils/log/Logger.h"

using namespace media_test;
using F2::media::IMediaContainer;
using F2::media::IMediaStream;
using F2::media::container::ContainerFactory;
using F2::media::container::WebMContainer;
using F2::media::streams::MemoryMediaStream;

namespace {

// Bytes present only where revealed; records every offset a read asks for.
class SparseStream : public IMediaStream {
public:
    explicit SparseStream(Bytes bytes) : m_bytes(std::move(bytes)), m_present(m_bytes.size(), false) {}
    void reveal(std::size_t begin, std::size_t end)
    {
        std::fill(m_present.begin() + static_cast<std::ptrdiff_t>(begin), m_present.begin() + static_cast<std::ptrdiff_t>(end), true);
    }
    bool hasMoreData() const override { return !finished; }
    std::uint64_t getAvailableSize() const override { return static_cast<std::uint64_t>(std::count(m_present.begin(), m_present.end(), true)); }
    std::uint64_t getExpectedSize() const override { return m_bytes.size(); }
    std::uint64_t read(std::uint64_t offset, std::uint64_t size, std::uint8_t* buffer) const override
    {
        reads.insert(offset);
        std::uint64_t n = 0;
        while (n < size && offset + n < m_bytes.size() && m_present[offset + n]) {
            if (buffer)
                buffer[n] = m_bytes[offset + n];
            ++n;
        }
        return n;
    }
    bool canSeekToPosition(std::uint64_t position) const override { return position < m_bytes.size(); }

    mutable std::set<std::uint64_t> reads;
    bool finished = false;

private:
    Bytes m_bytes;
    std::vector<bool> m_present;
};

struct Parsed {
    WebMContainer container;
    int lastPoll = 0;
};

int pollToEnd(WebMContainer& container)
{
    int status = 3;
    for (int i = 0; i < 100000 && status == 3; ++i)
        status = container.poll();
    return status;
}

TrackSpec videoTrack(std::uint64_t number = 1)
{
    TrackSpec t;
    t.number = number;
    t.type = 1;
    t.codec = "V_VP9";
    t.defaultDuration = 40'000'000;
    t.width = 1920;
    t.height = 1088;
    t.cropBottom = 8;
    return t;
}

TrackSpec audioTrack(std::uint64_t number, const std::string& language, int flagDefault = -1)
{
    TrackSpec t;
    t.number = number;
    t.type = 2;
    t.codec = "A_OPUS";
    t.language = language;
    t.flagDefault = flagDefault;
    t.codecPrivate = {'O', 'p', 'u', 's'};
    return t;
}

// Returns the byte offset of `needle` in `haystack`.
std::size_t find(const Bytes& haystack, const Bytes& needle)
{
    return static_cast<std::size_t>(std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) - haystack.begin());
}

} // namespace

TEST(ContainerFactoryTest, RecognisesSignaturesAndKinds)
{
    MemoryMediaStream webm(Bytes{0x1A, 0x45, 0xDF, 0xA3, 0x00});
    MemoryMediaStream gif87(Bytes{'G', 'I', 'F', '8', '7', 'a'});
    MemoryMediaStream gif89(Bytes{'G', 'I', 'F', '8', '9', 'a', 0});
    MemoryMediaStream gif88(Bytes{'G', 'I', 'F', '8', '8', 'a', 0});
    MemoryMediaStream shortStream(Bytes{0x1A, 0x45});
    EXPECT_TRUE(ContainerFactory::IsWebm(&webm));
    EXPECT_TRUE(ContainerFactory::ContainerIsSupported(&webm));
    EXPECT_NE(ContainerFactory::LoadContainer(&webm), nullptr);
    EXPECT_TRUE(ContainerFactory::IsGif(&gif87));
    EXPECT_TRUE(ContainerFactory::IsGif(&gif89));
    EXPECT_FALSE(ContainerFactory::IsGif(&gif88));
    EXPECT_FALSE(ContainerFactory::IsWebm(&gif88));
    EXPECT_EQ(ContainerFactory::LoadContainer(&gif89), nullptr);
    EXPECT_FALSE(ContainerFactory::IsWebm(&shortStream));
    EXPECT_TRUE(ContainerFactory::ContainerIsSupported(std::string("video/webm")));
    EXPECT_TRUE(ContainerFactory::ContainerIsSupported(std::string("audio/webm")));
    EXPECT_TRUE(ContainerFactory::ContainerIsSupported(std::string("webm")));
    EXPECT_FALSE(ContainerFactory::ContainerIsSupported(std::string("Video/WebM")));
    EXPECT_FALSE(ContainerFactory::ContainerIsSupported(std::string("video/mp4")));
    EXPECT_EQ(ContainerFactory::GetContainersList(), std::vector<std::string>{"video/webm"});
}

TEST(ContainerFactoryTest, StalledStreamTimesOut)
{
    MemoryMediaStream stalled; // never finishes, never delivers
    ContainerFactory::SetSignatureTimeout(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ContainerFactory::IsWebm(&stalled));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ContainerFactory::SetSignatureTimeout(std::chrono::milliseconds(15000));
}

TEST(WebMContainerTest, NoSourcePollFails)
{
    WebMContainer container;
    EXPECT_EQ(container.poll(), 0);
    EXPECT_FALSE(container.isReadyForPlayback());
}

TEST(WebMContainerTest, TracksCropAndLanguages)
{
    TrackSpec video = videoTrack();
    const Bytes file = ebmlHeader() + segment(info(1'000'000, 5000.0) +
                                              element(0x1654AE6B, trackEntry(video) + trackEntry(audioTrack(2, "eng", 1)) +
                                                                      trackEntry(audioTrack(3, "rus", 0))));
    MemoryMediaStream stream(file);
    WebMContainer container(&stream);
    EXPECT_NE(pollToEnd(container), 0);
    EXPECT_EQ(container.getVideoTrackID(), 1u);
    EXPECT_EQ(container.getVideoCodec(), "V_VP9");
    EXPECT_EQ(container.getVideoWidth(), 1920u);
    EXPECT_EQ(container.getVideoHeight(), 1080u);
    EXPECT_EQ(container.getTotalDuration().count(), 5'000'000);
    EXPECT_EQ(container.getAudioTracksCount(), 2u);
    EXPECT_EQ(container.getDefaultAudioTrack(), 2u); // FlagDefault 0 does not take over
    EXPECT_EQ(container.getTrackForLanguage("rus"), 3u);
    EXPECT_EQ(container.getTrackLanguage(3), "rus");
    EXPECT_EQ(container.getTrackLanguage(5), "");
    EXPECT_EQ(container.getAudioCodec(2), "A_OPUS");
    EXPECT_EQ(container.getAudioTrackCodecHeader(2), (Bytes{'O', 'p', 'u', 's'}));
    EXPECT_FALSE(container.isReadyForPlayback());

    const IMediaContainer::Frame& invalid = container.getFrame(1, 0);
    EXPECT_EQ(invalid.size, 0u);
    EXPECT_TRUE(invalid.visible);
}

TEST(WebMContainerTest, LaterAudioTrackWithoutFlagBecomesDefault)
{
    const Bytes file = ebmlHeader() + segment(info(1'000'000, 0) + element(0x1654AE6B, trackEntry(audioTrack(2, "eng")) +
                                                                                          trackEntry(audioTrack(3, "ger"))));
    MemoryMediaStream stream(file);
    WebMContainer container(&stream);
    pollToEnd(container);
    EXPECT_EQ(container.getDefaultAudioTrack(), 3u);
}

TEST(WebMContainerTest, CropsLargerThanThePictureAreIgnored)
{
    TrackSpec video = videoTrack();
    video.width = 100;
    video.cropLeft = 80;
    video.cropRight = 40;
    const Bytes file = ebmlHeader() + segment(info(1'000'000, 0) + element(0x1654AE6B, trackEntry(video)));
    MemoryMediaStream stream(file);
    WebMContainer container(&stream);
    pollToEnd(container);
    EXPECT_EQ(container.getVideoWidth(), 100u); // not a wrapped 32-bit value
    EXPECT_EQ(container.getVideoHeight(), 1080u);
}

TEST(WebMContainerTest, ZeroTimecodeScaleIsAParseError)
{
    const Bytes file = ebmlHeader() + segment(info(0, 10) + element(0x1654AE6B, trackEntry(videoTrack())));
    MemoryMediaStream stream(file);
    WebMContainer container(&stream);
    EXPECT_EQ(pollToEnd(container), 0);
}

TEST(WebMContainerTest, HugeTimecodesSaturateInsteadOfWrapping)
{
    const Bytes frame = frameBytes(4, 1);
    const Bytes file = ebmlHeader() +
                       segment(info(1'000'000'000'000ull, 0) + element(0x1654AE6B, trackEntry(videoTrack())) +
                               cluster(0xFFFFFFFFFFFFull, simpleBlock(blockPayload(1, 100, 0x80, {frame}))));
    MemoryMediaStream stream(file);
    WebMContainer container(&stream);
    EXPECT_NE(pollToEnd(container), 0);
    ASSERT_EQ(container.getAvailableFramesCount(1), 1u);
    EXPECT_EQ(container.getFrame(1, 0).timecode, std::numeric_limits<std::int64_t>::max());
}

TEST(WebMContainerTest, LacedFramesGetTimesOffsetsAndFlags)
{
    struct Case {
        Lacing lacing;
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {{Lacing::Fixed, {10, 10, 10}}, {Lacing::Xiph, {300, 7, 20}}, {Lacing::Ebml, {30, 40, 5}}};
    for (const Case& c : cases) {
        std::vector<Bytes> frames;
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            frames.push_back(frameBytes(c.sizes[i], static_cast<std::uint8_t>(i * 50)));
        const Bytes file = ebmlHeader() + segment(info(1'000'000, 0) + element(0x1654AE6B, trackEntry(videoTrack())) +
                                                  cluster(1000, simpleBlock(blockPayload(1, 0, 0x80 | 0x01, frames, c.lacing))));
        MemoryMediaStream stream(file);
        WebMContainer container(&stream);
        EXPECT_NE(pollToEnd(container), 0);
        ASSERT_EQ(container.getAvailableFramesCount(1), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& frame = container.getFrame(1, i);
            EXPECT_EQ(frame.timecode, 1'000'000 + static_cast<std::int64_t>(i) * 40'000);
            EXPECT_TRUE(frame.keyFrame);
            EXPECT_TRUE(frame.discardable);
            EXPECT_TRUE(frame.visible);
            ASSERT_EQ(frame.size, c.sizes[i]);
            Bytes data(frame.size);
            ASSERT_EQ(stream.read(frame.offset, frame.size, data.data()), frame.size);
            EXPECT_EQ(data, frames[i]);
        }
        EXPECT_TRUE(container.isReadyForPlayback());
        EXPECT_EQ(container.getAvailableVideoTrackDuration().count(), 1'080'000 + 40'000);
        EXPECT_EQ(container.getFrame(1, 3).size, 0u);
    }
}

TEST(WebMContainerTest, BlockGroupsUseDurationAndReferences)
{
    const Bytes a = frameBytes(5, 1), b = frameBytes(5, 2);
    const Bytes blocks = blockGroup(blockPayload(1, 0, 0, {a, b}, Lacing::Fixed), 20, false) +
                         blockGroup(blockPayload(1, 50, 0x08, {b}), -1, true);
    const Bytes file = ebmlHeader() + segment(info(1'000'000, 0) + element(0x1654AE6B, trackEntry(videoTrack())) + cluster(0, blocks));
    MemoryMediaStream stream(file);
    WebMContainer container(&stream);
    pollToEnd(container);
    ASSERT_EQ(container.getAvailableFramesCount(1), 3u);
    EXPECT_EQ(container.getFrame(1, 0).timecode, 0);
    EXPECT_EQ(container.getFrame(1, 1).timecode, 20'000);
    EXPECT_TRUE(container.getFrame(1, 0).keyFrame);
    EXPECT_EQ(container.getFrame(1, 2).timecode, 50'000);
    EXPECT_FALSE(container.getFrame(1, 2).keyFrame);
    EXPECT_FALSE(container.getFrame(1, 2).discardable);
}

TEST(WebMContainerTest, VoidElementsAreSkipped)
{
    const Bytes frame = frameBytes(8, 3);
    const Bytes file = ebmlHeader() + voidElement(5) +
                       segment(voidElement(0) + info(1'000'000, 0) + voidElement(200) + element(0x1654AE6B, trackEntry(videoTrack())) +
                               cluster(0, voidElement(3) + simpleBlock(blockPayload(1, 0, 0x80, {frame})) + voidElement(70)));
    MemoryMediaStream stream(file);
    WebMContainer container(&stream);
    EXPECT_NE(pollToEnd(container), 0);
    ASSERT_EQ(container.getAvailableFramesCount(1), 1u);
    EXPECT_EQ(container.getFrame(1, 0).offset, find(file, frame));
}

namespace {

// Three clusters of ten frames (every fifth a key frame), 400 ms apart; Cues at the end named
// by the SeekHead.
struct CuedFile {
    Bytes bytes;
    std::vector<std::size_t> clusterOffsets;
    std::size_t cuesOffset = 0;
};

CuedFile cuedFile(bool withSeekHead = true, std::uint64_t lastCueOverride = 0)
{
    const Bytes head = info(1'000'000, 1200) + element(0x1654AE6B, trackEntry(videoTrack()));
    std::vector<Bytes> clusters;
    for (int c = 0; c < 3; ++c) {
        Bytes blocks;
        for (int f = 0; f < 10; ++f)
            blocks = blocks + simpleBlock(blockPayload(1, static_cast<std::int16_t>(f * 40), f % 5 == 0 ? 0x80 : 0,
                                                       {frameBytes(50, static_cast<std::uint8_t>(c * 10 + f))}));
        clusters.push_back(cluster(static_cast<std::uint64_t>(c) * 400, blocks));
    }
    const Bytes seek = seekHead(0x1C53BB6B, 0);
    const std::size_t headSize = (withSeekHead ? seek.size() : 0) + head.size();
    std::vector<std::uint64_t> relative;
    std::size_t at = headSize;
    for (const Bytes& c : clusters) {
        relative.push_back(at);
        at += c.size();
    }
    const Bytes cueBytes = cues({{0, 1, relative[0], 1}, {400, 1, relative[1], 1}, {800, 1, lastCueOverride ? lastCueOverride : relative[2], 1}});
    Bytes children = withSeekHead ? seekHead(0x1C53BB6B, at) : Bytes{};
    children = children + head;
    for (const Bytes& c : clusters)
        children = children + c;
    children = children + cueBytes;

    CuedFile out;
    const Bytes header = ebmlHeader();
    out.bytes = header + segment(children);
    const std::size_t dataStart = header.size() + 12;
    for (std::uint64_t r : relative)
        out.clusterOffsets.push_back(dataStart + r);
    out.cuesOffset = dataStart + at;
    return out;
}

} // namespace

TEST(WebMContainerTest, ByteAtATimeParsesLikeTheWholeFile)
{
    const CuedFile file = cuedFile();
    MemoryMediaStream whole(file.bytes);
    WebMContainer reference(&whole);
    EXPECT_EQ(pollToEnd(reference), 2);

    MemoryMediaStream trickle;
    WebMContainer container(&trickle);
    for (std::uint8_t byte : file.bytes) {
        trickle.append(&byte, 1);
        EXPECT_EQ(container.poll(), 3);
    }
    trickle.finish();
    EXPECT_EQ(pollToEnd(container), 2);

    ASSERT_EQ(container.getAvailableFramesCount(1), reference.getAvailableFramesCount(1));
    EXPECT_EQ(container.getAvailableFramesCount(1), 30u);
    for (std::uint64_t i = 0; i < 30; ++i) {
        const auto& a = container.getFrame(1, i);
        const auto& b = reference.getFrame(1, i);
        EXPECT_EQ(a.timecode, b.timecode);
        EXPECT_EQ(a.offset, b.offset);
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.keyFrame, b.keyFrame);
    }
    EXPECT_EQ(container.getCuePointsCount(), reference.getCuePointsCount());
    EXPECT_EQ(reference.getCuePointsCount(), 3u);
}

TEST(WebMContainerTest, SeekInfoOverParsedFrames)
{
    const CuedFile file = cuedFile(false);
    MemoryMediaStream stream(file.bytes);
    WebMContainer container(&stream);
    pollToEnd(container);
    ASSERT_EQ(container.getAvailableFramesCount(1), 30u);
    using std::chrono::microseconds;
    struct Case {
        std::int64_t time;
        std::int64_t key, frame, timecode;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {305'000, 5, 7, 280'000},           // after key frame 5
        {400'000, 10, 10, 400'000},         // exactly on a key frame
        {1'160'000, 25, 29, 1'160'000},     // the last frame
    };
    for (const Case& c : cases) {
        const auto info = container.getSeekInfo(1, microseconds(c.time));
        EXPECT_EQ(info.keyFrameIndex, c.key) << c.time;
        EXPECT_EQ(info.frameIndex, c.frame) << c.time;
        EXPECT_EQ(info.timecode, c.timecode) << c.time;
        EXPECT_EQ(info.position, 0u);
    }
    // Beyond the parsed frames without cue points: nothing to jump to.
    const auto beyond = container.getSeekInfo(1, microseconds(5'000'000));
    EXPECT_EQ(beyond.keyFrameIndex, -1);
    EXPECT_EQ(beyond.position, file.clusterOffsets[2]); // the last cue's cluster
    EXPECT_EQ(container.getSeekInfo(7, microseconds(0)).frameIndex, -1);
}

TEST(WebMContainerTest, CuesAreReadEarlyAndAJumpSkipsUnloadedClusters)
{
    const CuedFile file = cuedFile();
    SparseStream stream(file.bytes);
    // Header and tracks, the Cues, and only the first half of cluster 0.
    stream.reveal(0, file.clusterOffsets[0] + 100);
    stream.reveal(file.cuesOffset, file.bytes.size());
    WebMContainer container(&stream);
    EXPECT_EQ(container.poll(), 3);
    EXPECT_EQ(container.getCuePointsCount(), 3u);

    const auto info = container.getSeekInfo(1, std::chrono::microseconds(900'000));
    EXPECT_EQ(info.keyFrameIndex, -1);
    EXPECT_EQ(info.position, file.clusterOffsets[2]);
    container.forceSeekTo(info);
    container.forceSeekTo(info); // the same jump again changes nothing

    // The rest of cluster 0 and cluster 2 arrive; cluster 1 never does.
    stream.reveal(file.clusterOffsets[0], file.clusterOffsets[1]);
    stream.reveal(file.clusterOffsets[2], file.cuesOffset);
    EXPECT_EQ(pollToEnd(container), 3); // everything parsed; waiting past the end
    stream.finished = true;
    const int status = pollToEnd(container);
    EXPECT_TRUE(status == 1 || status == 2) << status;
    for (std::uint64_t offset : stream.reads)
        EXPECT_FALSE(offset >= file.clusterOffsets[1] && offset < file.clusterOffsets[2]) << offset;
    ASSERT_EQ(container.getAvailableFramesCount(1), 20u);
    EXPECT_EQ(container.getFrame(1, 10).timecode, 800'000);
    EXPECT_EQ(container.getCuePointsCount(), 3u); // the Cues met again are skipped

    const auto after = container.getSeekInfo(1, std::chrono::microseconds(900'000));
    EXPECT_EQ(after.keyFrameIndex, 10);
    EXPECT_EQ(after.frameIndex, 12);
}

TEST(WebMContainerTest, EmulatedVoidHeaders)
{
    struct Case {
        std::uint64_t length;
        Bytes header;
    };
    const Case cases[] = {{1000, {0xEC, 0x43, 0xE5}}, {126, {0xEC, 0xFC}}, {127, {0xEC, 0x40, 0x7C}}};
    MemoryMediaStream stream(Bytes(5000, 0));
    for (const Case& c : cases) {
        WebMContainer::MediaSourceAdapter adapter(&stream);
        adapter.position = 10;
        adapter.emulateVoid(10 + c.length);
        EXPECT_EQ(adapter.voidHeader, c.header);
        Bytes out(c.length + 5, 0xAA);
        std::uint64_t total = 0;
        webm::Status status(webm::Status::kOkCompleted);
        do {
            std::uint64_t got = 0;
            status = adapter.Read(out.size() - total, out.data() + total, &got);
            total += got;
        } while (status.code == webm::Status::kOkPartial && adapter.position < 10 + c.length);
        EXPECT_EQ(total, c.length);
        EXPECT_TRUE(std::equal(c.header.begin(), c.header.end(), out.begin()));
        EXPECT_EQ(adapter.position, 10 + c.length);
    }
    WebMContainer::MediaSourceAdapter adapter(&stream);
    adapter.position = 10;
    adapter.emulateVoid(11); // too close
    EXPECT_TRUE(adapter.voidHeader.empty());
    adapter.emulateVoid(9000); // beyond the stream
    EXPECT_TRUE(adapter.voidHeader.empty());
}

TEST(WebMContainerTest, TruncatedAndGarbageInputEnds)
{
    const CuedFile file = cuedFile();
    for (std::size_t cut : {std::size_t{3}, std::size_t{40}, file.clusterOffsets[1] + 7}) {
        MemoryMediaStream stream(Bytes(file.bytes.begin(), file.bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        WebMContainer container(&stream);
        EXPECT_EQ(pollToEnd(container), 1) << cut;
    }
    Bytes garbage = file.bytes;
    garbage[4] = 0x00; // an invalid size of the EBML header
    MemoryMediaStream stream(garbage);
    WebMContainer container(&stream);
    EXPECT_EQ(pollToEnd(container), 0);
}

TEST(WebMContainerTest, HostileCueBeyondTheSegmentIsNotJumpedTo)
{
    CuedFile file = cuedFile(true, 1'000'000);
    file.bytes.resize(file.bytes.size() + 1'100'000, 0); // junk after the segment
    SparseStream stream(file.bytes);
    stream.reveal(0, file.clusterOffsets[0] + 100);
    stream.reveal(file.cuesOffset, file.bytes.size());
    WebMContainer container(&stream);
    EXPECT_EQ(container.poll(), 3);
    const auto info = container.getSeekInfo(1, std::chrono::microseconds(900'000));
    ASSERT_EQ(info.keyFrameIndex, -1);
    EXPECT_GT(info.position, file.cuesOffset);
    container.forceSeekTo(info);
    stream.reveal(0, file.bytes.size());
    stream.finished = true;
    EXPECT_NE(pollToEnd(container), 3);
    EXPECT_EQ(container.getAvailableFramesCount(1), 30u); // parsed on instead of jumping
}

namespace {

// Video every 40 ms on track 1; sound on track 2 in laced blocks of eight 20 ms packets, as
// common muxers write it. Each packet starts with `toc`.
Bytes LacedSoundFile(const std::string& codec, std::uint8_t toc, int soundBlocks, Lacing lacing)
{
    TrackSpec sound = audioTrack(2, "eng");
    sound.codec = codec;
    Bytes blocks;
    for (int b = 0; b < soundBlocks; ++b) {
        std::vector<Bytes> packets;
        for (int p = 0; p < 8; ++p) {
            Bytes packet = frameBytes(static_cast<std::size_t>(3 + (b + p) % 5), static_cast<std::uint8_t>(b * 8 + p));
            packet[0] = toc;
            packets.push_back(packet);
        }
        blocks = blocks + simpleBlock(blockPayload(2, static_cast<std::int16_t>(b * 160), 0x80, packets, lacing));
        for (int v = 0; v < 4; ++v)
            blocks = blocks + simpleBlock(blockPayload(1, static_cast<std::int16_t>(b * 160 + v * 40), v == 0 ? 0x80 : 0,
                                                       {frameBytes(20, static_cast<std::uint8_t>(v))}));
    }
    return ebmlHeader() + segment(info(1'000'000, soundBlocks * 160.0) +
                                  element(0x1654AE6B, trackEntry(videoTrack()) + trackEntry(sound)) + cluster(0, blocks));
}

} // namespace

TEST(WebMContainerTest, LacedSoundKeepsEveryPacketInOrder)
{
    struct Case {
        const char* name;
        std::string codec;
        std::uint8_t toc;
        Lacing lacing;
        std::int64_t step; // expected microseconds between packets; 0 = all at the block time
    };
    const Case cases[] = {
        {"opus 20 ms, xiph", "A_OPUS", 0xF8, Lacing::Xiph, 20'000},
        {"opus 20 ms, ebml", "A_OPUS", 0xF8, Lacing::Ebml, 20'000},
        {"opus 2 x 10 ms", "A_OPUS", 0xF1, Lacing::Xiph, 20'000},
        // Vorbis packets name no length here: they keep their block's time, and all are kept.
        {"vorbis", "A_VORBIS", 0x00, Lacing::Xiph, 0},
    };
    constexpr int kBlocks = 12;
    for (const Case& c : cases) {
        const Bytes file = LacedSoundFile(c.codec, c.toc, kBlocks, c.lacing);
        MemoryMediaStream stream(file);
        WebMContainer container(&stream);
        EXPECT_NE(pollToEnd(container), 0) << c.name;
        ASSERT_EQ(container.getAvailableFramesCount(2), 8u * kBlocks) << c.name;
        EXPECT_EQ(container.getAvailableFramesCount(1), 4u * kBlocks) << c.name;
        for (std::uint64_t i = 0; i < 8u * kBlocks; ++i) {
            const auto& packet = container.getFrame(2, i);
            const std::int64_t block = static_cast<std::int64_t>(i / 8) * 160'000;
            EXPECT_EQ(packet.timecode, block + (c.step ? static_cast<std::int64_t>(i % 8) * c.step : 0)) << c.name << " " << i;
            if (i > 0) {
                EXPECT_GT(packet.offset, container.getFrame(2, i - 1).offset) << c.name << " " << i;
                EXPECT_GE(packet.timecode, container.getFrame(2, i - 1).timecode) << c.name << " " << i;
            }
            Bytes data(packet.size);
            ASSERT_EQ(stream.read(packet.offset, packet.size, data.data()), packet.size);
            EXPECT_EQ(data[1], static_cast<std::uint8_t>(i + 1)) << "packet " << i << " in place";
        }
        // Seeking the sound still finds the packet at or before a time.
        const auto info = container.getSeekInfo(2, std::chrono::microseconds(500'000));
        EXPECT_EQ(container.getFrame(2, static_cast<std::uint64_t>(info.frameIndex)).timecode <= 500'000, true) << c.name;
    }
}

TEST(WebMContainerTest, FrameIndexIsCappedPerTrackAndInAll)
{
    struct Case {
        const char* name;
        int videoFrames;
        int soundFrames;
        bool fits;
    };
    const Case cases[] = {
        {"within both caps", 5, 3, true},
        {"one track over", 6, 0, false},
        {"all tracks over", 5, 4, false},
    };
    WebMContainer::SetIndexLimits(5, 8);
    for (const Case& c : cases) {
        Bytes blocks;
        for (int i = 0; i < c.videoFrames; ++i)
            blocks = blocks + simpleBlock(blockPayload(1, static_cast<std::int16_t>(i * 40), 0x80, {frameBytes(4, 1)}));
        std::vector<Bytes> sound(static_cast<std::size_t>(std::max(c.soundFrames, 1)), frameBytes(3, 0xF8));
        if (c.soundFrames > 0)
            blocks = blocks + simpleBlock(blockPayload(2, 0, 0x80, sound, Lacing::Fixed));
        const Bytes file = ebmlHeader() + segment(info(1'000'000, 0) +
                                                  element(0x1654AE6B, trackEntry(videoTrack()) + trackEntry(audioTrack(2, "eng"))) +
                                                  cluster(0, blocks));
        MemoryMediaStream stream(file);
        WebMContainer container(&stream);
        const int status = pollToEnd(container);
        if (c.fits) {
            EXPECT_NE(status, 0) << c.name;
            EXPECT_EQ(container.getAvailableFramesCount(1) + container.getAvailableFramesCount(2),
                      static_cast<std::uint64_t>(c.videoFrames + c.soundFrames));
        } else {
            EXPECT_EQ(status, 0) << c.name;
            EXPECT_NE(F2::GetLastLoggedMessages().find("Frame index is full"), std::string::npos) << c.name;
        }
        EXPECT_LE(container.getAvailableFramesCount(1), 5u) << c.name;
    }
    WebMContainer::SetIndexLimits(WebMContainer::kDefaultMaxFramesPerTrack, WebMContainer::kDefaultMaxFrames);
}

TEST(WebMContainerTest, MalformedInputInPiecesFailsWithoutEndingTheProcess)
{
    // Each of these once ended the whole process when its bytes arrived in pieces.
    const Bytes overflowingChild = {0x1a, 0x45, 0xdf, 0xa3, 0x8f, 0x42, 0x82, 0x84, 0x77, 0x65, 0x62, 0x6d, 0x42, 0x87,
                                    0x81, 0x02, 0x42, 0x85, 0x81, 0x02, 0x18, 0x53, 0x80, 0x67, 0x40, 0x01, 0x73, 0xc5,
                                    0x81, 0x01, 0x83, 0x81, 0x01, 0x86, 0x85, 0x56, 0x5f, 0x56, 0x50, 0x38, 0x23, 0xe3,
                                    0x83, 0x84, 0x02, 0x62, 0x5a, 0x00, 0xe0, 0x86, 0xb0, 0x81, 0x40, 0xba, 0x81, 0x30,
                                    0xae, 0xa8, 0xd7, 0x81, 0x02, 0x73, 0x1a, 0x45, 0xdf, 0xa3, 0xc5, 0x81, 0x8f, 0x42,
                                    0x82};
    const Bytes tracks = element(0x1654AE6B, trackEntry(videoTrack()));
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"child header past a one-byte segment", overflowingChild},
        // Info holds 4 bytes, its TimecodeScale claims 8 more.
        {"child body past its parent", ebmlHeader() + segment(element(0x1549A966, Bytes{0x2A, 0xD7, 0xB1, 0x88}) + tracks)},
        {"unknown size for a track entry", ebmlHeader() + segment(Bytes{0x16, 0x54, 0xAE, 0x6B, 0xFF, 0xAE, 0xFF} + tracks)},
        {"lace sizes past their block",
         ebmlHeader() + segment(info(1'000'000, 0) + tracks +
                                cluster(0, simpleBlock(Bytes{0x81, 0, 0, 0x82, 0x05, 0xFF, 0xFF, 0xFF}) +
                                               simpleBlock(blockPayload(1, 0, 0x80, {frameBytes(4, 1)}))))},
    };
    for (const auto& c : cases) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
            MemoryMediaStream stream;
            WebMContainer container(&stream);
            int status = 3;
            for (std::size_t at = 0; at < c.bytes.size() && status == 3; at += piece) {
                stream.append(c.bytes.data() + at, std::min(piece, c.bytes.size() - at));
                status = container.poll();
            }
            stream.finish();
            if (status == 3)
                status = pollToEnd(container);
            EXPECT_NE(status, 2) << c.name << " in pieces of " << piece;
            EXPECT_EQ(container.poll(), status == 0 ? 0 : container.poll()) << "a failed parse stays failed";
        }
    }
}
