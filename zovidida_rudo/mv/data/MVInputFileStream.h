#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mv/data/MVDataSource.h"

namespace F2 {

namespace io {
class FileDevice;
}

// A window [offset, offset + length) of a file, read through a file device.
class MVInputFileStream : public MVDataSource {
public:
    // The length that stands for "to the end of the file".
    static constexpr std::uint64_t WholeFile = 9223372036854775807ull;

    MVInputFileStream(const std::string& path, std::uint64_t offset, std::uint64_t length);
    ~MVInputFileStream() override;

    static std::shared_ptr<MVDataSourceFactory> CreateFactory(const std::string& path, std::uint64_t offset,
                                                              std::uint64_t length);
    // uri names the streams; an empty one falls back to the path.
    static std::shared_ptr<MVDataSourceFactory> CreateFactory(const std::string& uri, const std::string& path,
                                                              std::uint64_t offset, std::uint64_t length);

    std::uint64_t read(void* destination, std::uint64_t count) override;
    std::uint64_t peek(void* destination, std::uint64_t count) override;
    bool mark(std::uint64_t position) override;
    bool reset() override;
    void close() override;

private:
    std::uint64_t window(std::uint64_t count) const;

    std::unique_ptr<io::FileDevice> m_device;
    std::uint64_t m_position = 0;
    std::uint64_t m_mark = 0;
    std::uint64_t m_start = 0;
    std::uint64_t m_end = 0;
};

class MVInputFileStreamFactory : public MVDataSourceFactory {
public:
    MVInputFileStreamFactory(std::string uri, std::string path, std::uint64_t offset, std::uint64_t length);

    std::string uri() const override;
    std::shared_ptr<MVDataSource> createDataSource() override;

private:
    std::string m_path;
    std::string m_uri;
    std::uint64_t m_offset = 0;
    std::uint64_t m_length = 0;
};

} // namespace F2
