#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace F2 {

// A readable byte stream that can be peeked, marked and reset. One thread uses a source at
// a time.
class MVDataSource {
public:
    virtual ~MVDataSource() = default;

    // Copies up to count bytes and advances; 0 at the end or once closed.
    virtual std::uint64_t read(void* destination, std::uint64_t count) = 0;
    // As read, without advancing.
    virtual std::uint64_t peek(void* destination, std::uint64_t count) = 0;
    virtual bool mark(std::uint64_t position) = 0;
    // Returns to the marked position.
    virtual bool reset() = 0;
    virtual void close() = 0;

    // Everything left, read in blocks of 4,096 bytes until a block comes back short.
    // Result is a text or a byte container.
    template <typename Result>
    Result readAll()
    {
        constexpr std::uint64_t kBlock = 4096;
        Result result;
        for (;;) {
            const auto before = result.size();
            result.resize(before + kBlock);
            const auto got = read(result.data() + before, kBlock);
            result.resize(before + got);
            if (got < kBlock)
                return result;
        }
    }
};

// Opens the same content again and again, each time as a new stream at its start.
class MVDataSourceFactory {
public:
    virtual ~MVDataSourceFactory() = default;

    // A name for what the factory opens.
    virtual std::string uri() const = 0;
    virtual std::shared_ptr<MVDataSource> createDataSource() = 0;
};

} // namespace F2
