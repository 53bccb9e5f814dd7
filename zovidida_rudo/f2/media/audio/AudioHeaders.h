#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace F2::media::audio {

constexpr std::uint32_t SampleRate = 48000;

// Largest compressed audio packet read from a file; anything bigger is refused, not allocated.
constexpr std::uint64_t kMaxAudioPacketSize = 4u << 20;

// The Opus identification header carried as codec private data (little-endian).
struct OpusHeader {
    std::uint8_t version = 0;
    std::uint8_t channels = 0;
    std::uint16_t preSkip = 0;
    std::uint32_t inputSampleRate = 0;
    std::int16_t outputGain = 0;
    std::uint8_t mappingFamily = 0;
    std::uint8_t streamCount = 0;
    std::uint8_t coupledCount = 0;
    std::array<std::uint8_t, 255> mapping{};
};

constexpr std::size_t kOpusHeaderSize = 19;

// Fills `header` from codec private data; false with a reason when the data is too short for
// the header or for its channel mapping. Family 0 gets its implied one-stream mapping.
bool ParseOpusHeader(const std::uint8_t* data, std::size_t size, OpusHeader& header, std::string& error);

struct LacedPacket {
    std::size_t offset = 0;
    std::size_t size = 0;
};

// Splits Xiph-laced codec private data into its packets. False when a lace runs past the data or
// the sizes add up to more than it holds.
bool SplitXiphLacing(const std::uint8_t* data, std::size_t size, std::vector<LacedPacket>& packets);

// libvorbis error code to its name; "Unknown code" for anything else.
const char* VorbisErrorName(int code);

} // namespace F2::media::audio
