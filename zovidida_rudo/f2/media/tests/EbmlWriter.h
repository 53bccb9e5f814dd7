#pragma once

// A tiny EBML/WebM writer for building test files in code.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace media_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes idBytes(std::uint32_t id)
{
    Bytes out;
    for (int shift = 24; shift >= 0; shift -= 8)
        if ((id >> shift) != 0 || shift == 0)
            out.push_back(static_cast<std::uint8_t>(id >> shift));
    return out;
}

// An EBML variable-size integer; width 0 picks the shortest.
inline Bytes vint(std::uint64_t value, int width = 0)
{
    if (width == 0) {
        width = 1;
        while (value + 1 >= (std::uint64_t{1} << (7 * width)))
            ++width;
    }
    const std::uint64_t marked = value | (std::uint64_t{1} << (7 * width));
    Bytes out;
    for (int i = width - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(marked >> (8 * i)));
    return out;
}

inline Bytes element(std::uint32_t id, const Bytes& payload, int sizeWidth = 0)
{
    return idBytes(id) + vint(payload.size(), sizeWidth) + payload;
}

inline Bytes uintElement(std::uint32_t id, std::uint64_t value)
{
    Bytes payload;
    int bytes = 1;
    while (bytes < 8 && (value >> (8 * bytes)) != 0)
        ++bytes;
    for (int i = bytes - 1; i >= 0; --i)
        payload.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return element(id, payload);
}

inline Bytes floatElement(std::uint32_t id, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    Bytes payload;
    for (int i = 7; i >= 0; --i)
        payload.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return element(id, payload);
}

inline Bytes stringElement(std::uint32_t id, const std::string& text)
{
    return element(id, Bytes(text.begin(), text.end()));
}

inline Bytes ebmlHeader()
{
    return element(0x1A45DFA3, stringElement(0x4282, "webm") + uintElement(0x4287, 2) + uintElement(0x4285, 2));
}

// Laced block payload: track 1-byte vint, int16 time, flags, then the frames.
enum class Lacing { None, Xiph, Fixed, Ebml };

inline Bytes blockPayload(std::uint64_t track, std::int16_t time, std::uint8_t flags,
                          const std::vector<Bytes>& frames, Lacing lacing = Lacing::None)
{
    Bytes out = vint(track);
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(time) >> 8));
    out.push_back(static_cast<std::uint8_t>(time & 0xFF));
    std::uint8_t laceBits = 0;
    if (lacing == Lacing::Xiph)
        laceBits = 0x02;
    else if (lacing == Lacing::Fixed)
        laceBits = 0x04;
    else if (lacing == Lacing::Ebml)
        laceBits = 0x06;
    out.push_back(static_cast<std::uint8_t>(flags | laceBits));
    if (lacing != Lacing::None) {
        out.push_back(static_cast<std::uint8_t>(frames.size() - 1));
        if (lacing == Lacing::Xiph) {
            for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
                std::size_t n = frames[i].size();
                while (n >= 255) {
                    out.push_back(255);
                    n -= 255;
                }
                out.push_back(static_cast<std::uint8_t>(n));
            }
        } else if (lacing == Lacing::Ebml) {
            out = out + vint(frames[0].size());
            for (std::size_t i = 1; i + 1 < frames.size(); ++i) {
                // Signed difference, biased by half the 1-byte range.
                const auto diff = static_cast<std::int64_t>(frames[i].size()) - static_cast<std::int64_t>(frames[i - 1].size());
                out = out + vint(static_cast<std::uint64_t>(diff + 63), 1);
            }
        }
    }
    for (const Bytes& frame : frames)
        out = out + frame;
    return out;
}

inline Bytes frameBytes(std::size_t size, std::uint8_t seed)
{
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(seed + i);
    return out;
}

struct TrackSpec {
    std::uint64_t number = 1;
    int type = 1; // 1 video, 2 audio
    std::string codec = "V_VP8";
    std::uint64_t defaultDuration = 0;
    int flagDefault = -1; // -1 absent
    std::string language;
    std::uint64_t width = 0, height = 0, cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
    Bytes codecPrivate;
};

inline Bytes trackEntry(const TrackSpec& t)
{
    Bytes body = uintElement(0xD7, t.number) + uintElement(0x73C5, t.number) + uintElement(0x83, static_cast<std::uint64_t>(t.type)) +
                 stringElement(0x86, t.codec);
    if (t.defaultDuration)
        body = body + uintElement(0x23E383, t.defaultDuration);
    if (t.flagDefault >= 0)
        body = body + uintElement(0x88, static_cast<std::uint64_t>(t.flagDefault));
    if (!t.language.empty())
        body = body + stringElement(0x22B59C, t.language);
    if (!t.codecPrivate.empty())
        body = body + element(0x63A2, t.codecPrivate);
    if (t.type == 1) {
        Bytes video = uintElement(0xB0, t.width) + uintElement(0xBA, t.height);
        if (t.cropBottom)
            video = video + uintElement(0x54AA, t.cropBottom);
        if (t.cropTop)
            video = video + uintElement(0x54BB, t.cropTop);
        if (t.cropLeft)
            video = video + uintElement(0x54CC, t.cropLeft);
        if (t.cropRight)
            video = video + uintElement(0x54DD, t.cropRight);
        body = body + element(0xE0, video);
    } else if (t.type == 2) {
        body = body + element(0xE1, floatElement(0xB5, 48000.0) + uintElement(0x9F, 2));
    }
    return element(0xAE, body);
}

inline Bytes info(std::uint64_t timecodeScale, double duration)
{
    return element(0x1549A966, uintElement(0x2AD7B1, timecodeScale) + floatElement(0x4489, duration) +
                                    stringElement(0x7BA9, "test"));
}

inline Bytes simpleBlock(const Bytes& payload) { return element(0xA3, payload); }

inline Bytes blockGroup(const Bytes& blockPayloadBytes, std::int64_t duration, bool reference)
{
    Bytes body = element(0xA1, blockPayloadBytes);
    if (duration >= 0)
        body = body + uintElement(0x9B, static_cast<std::uint64_t>(duration));
    if (reference)
        body = body + element(0xFB, Bytes{0xFF}); // -1 tick
    return element(0xA0, body);
}

inline Bytes cluster(std::uint64_t timecode, const Bytes& blocks) { return element(0x1F43B675, uintElement(0xE7, timecode) + blocks); }

inline Bytes voidElement(std::size_t payload) { return element(0xEC, Bytes(payload, 0)); }

struct CueSpec {
    std::uint64_t time;
    std::uint64_t track;
    std::uint64_t clusterPosition; // relative to the segment data
    std::uint64_t blockNumber;
};

inline Bytes cues(const std::vector<CueSpec>& points)
{
    Bytes body;
    for (const CueSpec& c : points) {
        const Bytes positions = uintElement(0xF7, c.track) + uintElement(0xF1, c.clusterPosition) + uintElement(0x5378, c.blockNumber);
        body = body + element(0xBB, uintElement(0xB3, c.time) + element(0xB7, positions));
    }
    return element(0x1C53BB6B, body);
}

inline Bytes seekHead(std::uint32_t id, std::uint64_t position)
{
    return element(0x114D9B74, element(0x4DBB, element(0x53AB, idBytes(id)) + element(0x53AC, [&] {
                                                      Bytes p(8);
                                                      for (int i = 0; i < 8; ++i)
                                                          p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(position >> (8 * (7 - i)));
                                                      return p;
                                                  }())));
}

// A segment with an 8-byte size field, so the data start is the segment's position + 12.
inline Bytes segment(const Bytes& children) { return element(0x18538067, children, 8); }

} // namespace media_test
