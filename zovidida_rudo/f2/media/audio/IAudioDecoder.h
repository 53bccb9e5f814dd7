#pragma once

#include <cstdint>

#include "f2/media/IMediaStream.h"
#include "f2/media/audio/ISoundSink.h"

namespace F2::media {

enum class AudioDecodeResult : int {
    Wait = 0,     // packet consumed; the sink has no room for another period
    Continue = 1, // packet consumed (or silent); feed the next one
    Pending = 2,  // samples of this packet still wait for room; call again with the same packet
    Failed = 3,   // packet refused (logged); skip it
};

class IAudioDecoder {
public:
    virtual ~IAudioDecoder() = default;
    virtual bool isDecoderReady() const = 0;
    // The stream's own channel count, not reduced by downmixing.
    virtual std::uint32_t getChannelsCount() const = 0;
    virtual std::uint32_t getSamplesRate() const = 0;
    virtual AudioDecodeResult decode(const IMediaStream* stream, std::uint64_t offset, std::uint64_t size,
                                     ISoundSink* sink) = 0;
    virtual void flush(ISoundSink* sink) = 0;
    virtual void reset() = 0;
    virtual void downmixToStereo(bool enable) = 0;
    // Frames (per channel) from the last reset to the end of the track; what a decoder produces
    // beyond them is padding of the last packet and is dropped. Decoders that cannot tell ignore it.
    virtual void setPlayableFrames(std::uint64_t frames) { (void)frames; }
};

} // namespace F2::media
