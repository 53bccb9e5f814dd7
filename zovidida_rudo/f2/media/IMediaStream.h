#pragma once

#include <cstdint>

namespace F2::media {

// Random-access byte source under media playback. Reads never block: they return what is present
// now (possibly nothing) and a read of missing bytes may start fetching them in the background.
class IMediaStream {
public:
    virtual ~IMediaStream() = default;

    // Whether more bytes may still arrive, so that waiting can help.
    virtual bool hasMoreData() const = 0;
    virtual std::uint64_t getAvailableSize() const = 0;
    virtual std::uint64_t getExpectedSize() const = 0;
    // With a null buffer nothing is copied; the result is what such a read would return now.
    virtual std::uint64_t read(std::uint64_t offset, std::uint64_t size, std::uint8_t* buffer) const = 0;
    virtual bool canSeekToPosition(std::uint64_t position) const = 0;
};

} // namespace F2::media
