#pragma once

#include <cstddef>

#include <fmt/format.h>

namespace F2::parsing {
class Allocator;
}

namespace F2::l10n {
class FormatStringContext;
}

namespace F2::l10n::details {

// Every formatted message is assembled here; 500 bytes inline cover nearly all of them.
using OutputBuffer = fmt::basic_memory_buffer<char, 500>;

// One node of a parsed message. Nodes live in an Allocator's message pool and are never
// destroyed; a chain is read-only once built, so it may be written on several threads.
class MessagePart {
public:
    enum Type : int {
        ArgumentPart = 0,
        TextPart = 1,
    };

    explicit MessagePart(Type type) noexcept : m_type(type) {}
    MessagePart(const MessagePart&) = delete;
    MessagePart& operator=(const MessagePart&) = delete;
    virtual ~MessagePart() = default;

    // Links `part` after the last part of this chain.
    void appendMessagePart(MessagePart* part) noexcept;
    // Writes this part and every part chained after it.
    void write(OutputBuffer& buffer, const FormatStringContext& context) const;

    Type getType() const noexcept { return m_type; }
    const MessagePart* getNext() const noexcept { return m_next; }

protected:
    virtual void writeSelf(OutputBuffer& buffer, const FormatStringContext& context) const = 0;

private:
    MessagePart* m_next = nullptr;
    // A part further down the chain (the tail, when this part is a chain's head): appending
    // to a long message stays linear instead of walking every part each time.
    MessagePart* m_last = nullptr;
    Type m_type;
};

class TextMessagePart final : public MessagePart {
public:
    TextMessagePart() noexcept : MessagePart(TextPart) {}
    // Copies the bytes into the message pool; a null text or a length of 0 holds nothing.
    TextMessagePart(parsing::Allocator* allocator, const char* text, std::size_t length);

    const char* getText() const noexcept { return m_text; }
    std::size_t getLength() const noexcept { return m_length; }

protected:
    void writeSelf(OutputBuffer& buffer, const FormatStringContext& context) const override;

private:
    char* m_text = nullptr;
    std::size_t m_length = 0;
};

} // namespace F2::l10n::details
