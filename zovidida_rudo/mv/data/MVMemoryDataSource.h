#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mv/data/MVDataSource.h"

namespace F2 {

// A stream over a block of memory. Without copy the caller's bytes are read in place and
// must outlive the source; with copy the source keeps its own copy until close().
class MVMemoryDataSource : public MVDataSource {
public:
    MVMemoryDataSource(const void* data, std::uint64_t size, bool copy);
    ~MVMemoryDataSource() override;

    // Without copy every stream reads the caller's bytes; with copy the factory keeps a
    // private copy and every stream it creates takes its own.
    static std::shared_ptr<MVDataSourceFactory> CreateFactory(const std::string& uri, const void* data,
                                                              std::uint64_t size, bool copy);

    std::uint64_t read(void* destination, std::uint64_t count) override;
    std::uint64_t peek(void* destination, std::uint64_t count) override;
    bool mark(std::uint64_t position) override;
    bool reset() override;
    void close() override;

private:
    std::uint64_t available() const;

    const unsigned char* m_data = nullptr;
    std::uint64_t m_mark = 0;
    std::uint64_t m_position = 0;
    std::uint64_t m_size = 0;
    std::unique_ptr<unsigned char[]> m_ownedCopy;
};

} // namespace F2
