#include "f2/l10n/details/MessagePart.h"

#include <cstring>

#include "f2/parsing/Allocator.h"

namespace F2::l10n::details {

void MessagePart::appendMessagePart(MessagePart* part) noexcept
{
    MessagePart* tail = this;
    while (tail->m_next)
        tail = tail->m_last;
    tail->m_next = part;
    tail->m_last = part;
    m_last = part;
}

void MessagePart::write(OutputBuffer& buffer, const FormatStringContext& context) const
{
    for (const MessagePart* part = this; part; part = part->m_next)
        part->writeSelf(buffer, context);
}

TextMessagePart::TextMessagePart(parsing::Allocator* allocator, const char* text, std::size_t length)
    : MessagePart(TextPart)
{
    if (!text || length == 0)
        return;
    m_text = static_cast<char*>(allocator->allocateMessageObject(length));
    std::memcpy(m_text, text, length);
    m_length = length;
}

void TextMessagePart::writeSelf(OutputBuffer& buffer, const FormatStringContext&) const
{
    if (m_length)
        buffer.append(m_text, m_text + m_length);
}

} // namespace F2::l10n::details
