#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "f2/media/IMediaStream.h"

namespace F2::media::streams {

// Bytes held in memory, optionally arriving piece by piece: appended data become readable at once,
// and until finish() the stream tells its reader that more may come.
class MemoryMediaStream : public IMediaStream {
public:
    MemoryMediaStream() = default;
    // A complete stream over a copy of the bytes.
    explicit MemoryMediaStream(std::vector<std::uint8_t> bytes, bool complete = true);

    void append(const std::uint8_t* data, std::size_t size);
    // Announces the total size before all bytes are there (0 = unknown).
    void setExpectedSize(std::uint64_t size);
    void finish();

    bool hasMoreData() const override;
    std::uint64_t getAvailableSize() const override;
    std::uint64_t getExpectedSize() const override;
    std::uint64_t read(std::uint64_t offset, std::uint64_t size, std::uint8_t* buffer) const override;
    bool canSeekToPosition(std::uint64_t position) const override;

private:
    mutable std::mutex m_mutex;
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_expectedSize = 0;
    bool m_finished = false;
};

} // namespace F2::media::streams
