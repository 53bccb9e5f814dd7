#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "updater/update-service/updater/misc/Message.h"

// Cuts a byte stream into brace-delimited frames and hands each decoded message on, in
// stream order. A frame may arrive split over any number of calls. Bytes outside frames
// are dropped; a frame body that grows past the size limit is dropped whole (one error
// line), and the parser looks for the next "{".
class UpdaterProtocolParser {
public:
    using Handler = std::function<void(const Message&)>;

    // Update messages carry paths, versions and short texts; 4 MiB leaves ample room.
    static constexpr size_t DefaultMaxFrameSize = 4 * 1024 * 1024;

    UpdaterProtocolParser();

    void parseMessage(const char* begin, const char* end);
    // Decodes the buffer, hands the message to the handler and empties the buffer.
    void processMessage();
    void save(char byte);
    void save(const std::string& bytes);
    // Drops what was collected; a frame being read stays open until its "}".
    void clearBuffer();
    void setMessageHandler(Handler&& handler);

    void setMaxFrameSize(size_t bytes) { m_maxFrameSize = bytes; }
    int state() const { return m_state; }
    const std::string& buffer() const { return m_buffer; }

private:
    void append(const char* begin, const char* end);

    int m_state = 0; // 0: looking for "{"; 1: collecting a body up to "}"
    Handler m_handler;
    std::string m_buffer;
    size_t m_maxFrameSize = DefaultMaxFrameSize;
};
