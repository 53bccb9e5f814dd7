// Codec private data of audio tracks comes straight from the media file: the Opus identification
// header and the Xiph-laced Vorbis headers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "f2/media/audio/AudioHeaders.h"
#include "f2/media/audio/OpusDecoder.h"
#include "f2/media/audio/VorbisDecoder.h"
#include "mv/utils/log/Logger.h"

using namespace F2::media::audio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        F2::SetLogLevel(spdlog::level::off);
        return true;
    }();
    (void)quiet;

    // Exact-size copy so a read one past the end is caught.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size == 0 ? 1 : size]);
    if (size != 0)
        std::memcpy(copy.get(), data, size);
    const std::uint8_t* bytes = size == 0 ? nullptr : copy.get();

    OpusHeader header;
    std::string error;
    ParseOpusHeader(bytes, size, header, error);

    // Oracle: lacing rebuilt from the split sizes reproduces the input exactly.
    std::vector<LacedPacket> packets;
    if (SplitXiphLacing(bytes, size, packets)) {
        if (packets.empty() || packets.size() != static_cast<std::size_t>(bytes[0]) + 1)
            std::abort();
        std::vector<std::uint8_t> rebuilt{bytes[0]};
        for (std::size_t i = 0; i + 1 < packets.size(); ++i) {
            std::size_t s = packets[i].size;
            while (s >= 255) {
                rebuilt.push_back(255);
                s -= 255;
            }
            rebuilt.push_back(static_cast<std::uint8_t>(s));
        }
        if (rebuilt.size() != packets[0].offset || std::memcmp(rebuilt.data(), bytes, rebuilt.size()) != 0)
            std::abort();
        std::size_t end = packets[0].offset;
        for (const LacedPacket& p : packets) {
            if (p.offset != end)
                std::abort();
            end += p.size;
        }
        if (end != size)
            std::abort();
    }

    const std::vector<std::uint8_t> codecPrivate(data, data + size);
    OpusDecoder opus(codecPrivate);
    opus.reset();
    VorbisDecoder vorbis(codecPrivate);
    vorbis.reset();
    return 0;
}
