#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <webm/reader.h>

namespace F2::media::container {

// Sits between the WebM parser and its byte source and checks the EBML structure before the
// parser sees it. The packaged parser asserts (ending the process) on some malformed files when it
// has to resume inside an element, so every element header arrives whole and is checked against
// its parent first, small elements and block headers arrive whole as well, and an element that
// does not fit its parent is refused with an error status instead of being handed on.
//
// Only the sequence of bytes the parser reads is walked, whatever jumps the source makes; the
// positions reported are the source's own.
class BoundedEbmlReader : public webm::Reader {
public:
    // Elements up to this size (header included) are handed over only once complete.
    static constexpr std::size_t kWholeElement = 64 * 1024;
    static constexpr std::size_t kMaxDepth = 32;

    explicit BoundedEbmlReader(webm::Reader* source)
        : m_source(source)
    {
    }

    webm::Status Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* actuallyRead) override;
    webm::Status Skip(std::uint64_t count, std::uint64_t* actuallySkipped) override;
    std::uint64_t Position() const override;

    // Why the structure was refused; empty while it is sound.
    const std::string& error() const { return m_error; }

private:
    static constexpr std::uint64_t kUnknownEnd = ~std::uint64_t { 0 };

    struct Open {
        std::uint32_t id;
        std::uint64_t end; // kUnknownEnd for an element of unknown size
    };

    webm::Status take(std::uint64_t count, std::uint8_t* buffer, std::uint64_t* taken);
    // At an element boundary: gathers what must arrive whole and checks it.
    webm::Status prepareElement();
    webm::Status gatherElement();
    // Reads from the source until `want` bytes are gathered.
    webm::Status fill(std::size_t want);
    void consumed(std::uint64_t count);
    webm::Status refuse(const std::string& why);

    webm::Reader* m_source;
    std::vector<std::uint8_t> m_ahead;
    std::vector<std::uint64_t> m_aheadPosition; // the source position of every gathered byte
    std::size_t m_aheadNext = 0;
    bool m_aheadReady = false;
    std::uint64_t m_position = 0; // bytes handed to the parser
    std::uint64_t m_boundary = 0; // where the next element header starts
    std::vector<Open> m_open;
    std::string m_error;
};

} // namespace F2::media::container
