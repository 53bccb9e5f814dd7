#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "f2/media/IMediaStream.h"
#include "f2/media/audio/ISoundSink.h"
#include "mv/utils/log/Logger.h"

namespace F2::media::codecs_test {

// Bytes in memory; `limit` cuts reads short to stand for data that has not arrived.
class VectorStream : public IMediaStream {
public:
    VectorStream() = default;
    explicit VectorStream(std::vector<std::uint8_t> bytes) : data(std::move(bytes)), limit(data.size()) {}

    // Appends a packet and returns its offset.
    std::uint64_t add(const std::vector<std::uint8_t>& packet)
    {
        const std::uint64_t offset = data.size();
        data.insert(data.end(), packet.begin(), packet.end());
        limit = data.size();
        return offset;
    }

    bool hasMoreData() const override { return false; }
    std::uint64_t getAvailableSize() const override { return limit; }
    std::uint64_t getExpectedSize() const override { return data.size(); }
    std::uint64_t read(std::uint64_t offset, std::uint64_t size, std::uint8_t* buffer) const override
    {
        ++reads;
        if (offset >= limit)
            return 0;
        const std::uint64_t n = std::min<std::uint64_t>(size, limit - offset);
        if (buffer != nullptr)
            std::memcpy(buffer, data.data() + offset, n);
        return n;
    }
    bool canSeekToPosition(std::uint64_t position) const override { return position <= data.size(); }

    std::vector<std::uint8_t> data;
    std::uint64_t limit = 0;
    mutable int reads = 0;
};

// A sink with `periods` free period buffers; every write takes one, `drain` frees them again.
class RecordingSink : public ISoundSink {
public:
    explicit RecordingSink(std::uint64_t periodBytes, int periods = 3) : period(periodBytes), freePeriods(periods) {}

    int getStatus() const override { return 1; }
    std::int64_t getProcessedTime() const override { return 0; }
    void start() override {}
    void suspend() override {}
    void resume() override {}
    void stop() override {}
    void reset() override {}
    std::uint64_t getPeriodSize() const override { return period; }
    std::uint64_t getAvailableSize() const override { return static_cast<std::uint64_t>(freePeriods) * period; }
    std::uint64_t writeData(const std::uint8_t* bytes, std::uint64_t size) override
    {
        if (freePeriods == 0)
            return 0;
        --freePeriods;
        writes.push_back(size);
        const auto* samples = reinterpret_cast<const std::int16_t*>(bytes);
        pcm.insert(pcm.end(), samples, samples + size / 2);
        return size;
    }
    void setVolume(float) override {}
    float getVolume() const override { return 1.0f; }

    void drain(int periods = 3) { freePeriods = periods; }

    std::uint64_t period;
    int freePeriods;
    std::vector<std::uint64_t> writes;
    std::vector<std::int16_t> pcm;
};

// The newest line of the process log's in-memory tail.
inline std::string LastLogLine()
{
    std::string text = F2::GetLastLoggedMessages();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const std::size_t nl = text.rfind('\n');
    return nl == std::string::npos ? text : text.substr(nl + 1);
}

// Logs a line of its own so that a later LastLogLine() shows whether anything was logged since.
inline void MarkLog(const std::string& marker) { F2::GetLogger()->error("{}", marker); }

} // namespace F2::media::codecs_test
