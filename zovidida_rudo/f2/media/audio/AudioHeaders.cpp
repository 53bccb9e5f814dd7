#include "f2/media/audio/AudioHeaders.h"

namespace F2::media::audio {

bool ParseOpusHeader(const std::uint8_t* data, std::size_t size, OpusHeader& header, std::string& error)
{
    if (data == nullptr || size < kOpusHeaderSize) {
        error = "header shorter than " + std::to_string(kOpusHeaderSize) + " bytes";
        return false;
    }
    header = OpusHeader{};
    header.version = data[8];
    header.channels = data[9];
    header.preSkip = static_cast<std::uint16_t>(data[10] | (data[11] << 8));
    header.inputSampleRate = static_cast<std::uint32_t>(data[12]) | (static_cast<std::uint32_t>(data[13]) << 8) |
                             (static_cast<std::uint32_t>(data[14]) << 16) | (static_cast<std::uint32_t>(data[15]) << 24);
    header.outputGain = static_cast<std::int16_t>(static_cast<std::uint16_t>(data[16] | (data[17] << 8)));
    header.mappingFamily = data[18];

    if (header.mappingFamily == 0) {
        header.streamCount = 1;
        header.coupledCount = header.channels == 1 ? 0 : 1;
        for (std::size_t i = 0; i < header.channels; ++i)
            header.mapping[i] = static_cast<std::uint8_t>(i);
        return true;
    }
    const std::size_t needed = 21 + static_cast<std::size_t>(header.channels);
    if (size < needed) {
        error = "channel mapping needs " + std::to_string(needed) + " bytes, header has " + std::to_string(size);
        return false;
    }
    header.streamCount = data[19];
    header.coupledCount = data[20];
    for (std::size_t i = 0; i < header.channels; ++i)
        header.mapping[i] = data[21 + i];
    return true;
}

bool SplitXiphLacing(const std::uint8_t* data, std::size_t size, std::vector<LacedPacket>& packets)
{
    packets.clear();
    if (data == nullptr || size == 0)
        return false;
    const std::size_t laced = data[0]; // every packet but the last has a lace
    std::size_t pos = 1;
    std::size_t total = 0; // bytes claimed by the laced packets
    std::vector<std::size_t> sizes;
    sizes.reserve(laced);
    for (std::size_t p = 0; p < laced; ++p) {
        std::size_t packetSize = 0;
        for (;;) {
            if (pos >= size)
                return false;
            const std::uint8_t lace = data[pos++];
            packetSize += lace;
            if (packetSize + total > size - pos)
                return false;
            if (lace < 255)
                break;
        }
        total += packetSize;
        sizes.push_back(packetSize);
    }
    if (total > size - pos)
        return false;
    std::size_t offset = pos;
    for (std::size_t s : sizes) {
        packets.push_back({offset, s});
        offset += s;
    }
    packets.push_back({offset, size - offset});
    return true;
}

const char* VorbisErrorName(int code)
{
    switch (code) {
    case -128: return "OV_EREAD";
    case -129: return "OV_EFAULT";
    case -130: return "OV_EIMPL";
    case -131: return "OV_EINVAL";
    case -132: return "OV_ENOTVORBIS";
    case -133: return "OV_EBADHEADER";
    case -134: return "OV_EVERSION";
    case -135: return "OV_ENOTAUDIO";
    case -136: return "OV_EBADPACKET";
    case -137: return "OV_EBADLINK";
    case -138: return "OV_ENOSEEK";
    default: return "Unknown code";
    }
}

} // namespace F2::media::audio
