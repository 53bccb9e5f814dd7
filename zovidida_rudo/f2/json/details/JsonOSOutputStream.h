#pragma once

#include <cstddef>

#include "f2/json/JsonOutputStream.h"

namespace F2::json::details {

// The output stream RapidJSON's writers write through: characters gather in a fixed buffer
// and reach the target in few large writes.
class JsonOSOutputStream {
public:
    using Ch = char;

    explicit JsonOSOutputStream(JsonOutputStream* target) : m_target(target) {}
    JsonOSOutputStream(const JsonOSOutputStream&) = delete;
    JsonOSOutputStream& operator=(const JsonOSOutputStream&) = delete;

    void Put(char c)
    {
        if (m_position == m_end)
            Flush();
        *m_position++ = c;
    }

    void Flush()
    {
        const long long used = m_position - m_buffer;
        if (used == 0)
            return;
        if (!m_target || m_target->write(m_buffer, used) != used)
            m_failed = true;
        m_position = m_buffer;
    }

    bool failed() const { return m_failed; }

private:
    static constexpr std::size_t BufferSize = 4096;

    JsonOutputStream* m_target;
    char m_buffer[BufferSize];
    char* m_position = m_buffer;
    char* m_end = m_buffer + BufferSize;
    bool m_failed = false;
};

} // namespace F2::json::details
