#pragma once

#include <cstddef>
#include <cstdint>

namespace F2::testing {

// Reads a fuzz script byte by byte; past the end every read answers 0.
class ScriptBytes {
public:
    ScriptBytes(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool done() const noexcept { return m_at >= m_size; }
    int next() noexcept { return m_at < m_size ? m_data[m_at++] : 0; }
    int below(int n) noexcept { return n > 0 ? next() % n : 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

} // namespace F2::testing
