#pragma once

#include <memory>
#include <mutex>

#include "f2/media/IMediaStream.h"
#include "mv/io/FileDevice.h"

namespace F2::media::streams {

// A local file: all of it is available at once.
class FileMediaStream : public IMediaStream {
public:
    explicit FileMediaStream(std::unique_ptr<io::FileDevice>&& device);
    ~FileMediaStream() override;

    bool hasMoreData() const override { return false; }
    std::uint64_t getAvailableSize() const override;
    std::uint64_t getExpectedSize() const override;
    std::uint64_t read(std::uint64_t offset, std::uint64_t size, std::uint8_t* buffer) const override;
    bool canSeekToPosition(std::uint64_t position) const override;

private:
    std::uint64_t fileSize() const;

    // Reads move the device's position, so concurrent readers take turns.
    mutable std::mutex m_mutex;
    std::unique_ptr<io::FileDevice> m_device;
};

} // namespace F2::media::streams
