#pragma once

#include <cstdint>

namespace F2::media::audio {

// Folds interleaved 16-bit audio of three to eight channels (Vorbis channel order) into stereo.
// Stateless; the destination may be the source itself.
class ChannelDownmixer {
public:
    // Returns the number of 16-bit samples valid at dst: frames * 2 for 3..8 channels; for any
    // other channel count nothing is written and frames * channels is returned.
    static std::uint64_t Donwmix(const std::int16_t* src, std::uint64_t frames, std::uint32_t channels,
                                 std::int16_t* dst);

    static void Downmix3Ch(const std::int16_t* begin, const std::int16_t* end, std::int16_t* out);
    static void Downmix4Ch(const std::int16_t* begin, const std::int16_t* end, std::int16_t* out);
    static void Downmix5Ch(const std::int16_t* begin, const std::int16_t* end, std::int16_t* out);
    static void Downmix6Ch(const std::int16_t* begin, const std::int16_t* end, std::int16_t* out);
    static void Downmix7Ch(const std::int16_t* begin, const std::int16_t* end, std::int16_t* out);
    static void Downmix8Ch(const std::int16_t* begin, const std::int16_t* end, std::int16_t* out);
};

} // namespace F2::media::audio
