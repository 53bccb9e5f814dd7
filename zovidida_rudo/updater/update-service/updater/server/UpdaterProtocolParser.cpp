#include "updater/update-service/updater/server/UpdaterProtocolParser.h"

#include <cstring>

#include "mv/utils/log/Logger.h"

UpdaterProtocolParser::UpdaterProtocolParser() : m_handler([](const Message&) {}) {}

void UpdaterProtocolParser::parseMessage(const char* begin, const char* end)
{
    const char* p = begin;
    while (p < end) {
        const auto left = static_cast<size_t>(end - p);
        if (m_state == 0) {
            const auto* open = static_cast<const char*>(std::memchr(p, '{', left));
            if (!open)
                return;
            m_state = 1;
            p = open + 1;
            continue;
        }
        const auto* close = static_cast<const char*>(std::memchr(p, '}', left));
        append(p, close ? close : end);
        if (!close)
            return;
        p = close + 1;
        if (m_state == 1) {
            m_state = 0;
            processMessage();
        }
    }
}

void UpdaterProtocolParser::append(const char* begin, const char* end)
{
    if (m_state != 1)
        return;
    const auto count = static_cast<size_t>(end - begin);
    if (m_buffer.size() + count > m_maxFrameSize) {
        F2::GetLogger()->error("Update frame longer than {} bytes dropped", m_maxFrameSize);
        m_buffer.clear();
        m_buffer.shrink_to_fit();
        // Base64 holds no braces: the next "{" starts the next frame.
        m_state = 0;
        return;
    }
    m_buffer.append(begin, count);
}

void UpdaterProtocolParser::processMessage()
{
    const Message message = Message::decode(m_buffer);
    m_buffer.clear();
    if (m_handler)
        m_handler(message);
}

void UpdaterProtocolParser::save(char byte)
{
    m_buffer.push_back(byte);
}

void UpdaterProtocolParser::save(const std::string& bytes)
{
    m_buffer.append(bytes);
}

void UpdaterProtocolParser::clearBuffer()
{
    m_buffer.clear();
}

void UpdaterProtocolParser::setMessageHandler(Handler&& handler)
{
    m_handler = std::move(handler);
}
