#include "f2/parsing/Allocator.h"

#include <cstring>

namespace F2::parsing {

Allocator::~Allocator()
{
    parsingFinished();
}

void* Allocator::allocateParserObject(std::size_t size)
{
    if (!m_parserPool)
        m_parserPool = new ParserPool();
    return m_parserPool->allocate(size);
}

void* Allocator::reAllocateParserObject(void* pointer, std::size_t size)
{
    if (!pointer)
        return allocateParserObject(size);
    const std::size_t usable = ParserPool::usableSize(pointer);
    if (usable >= size)
        return pointer;
    void* fresh = allocateParserObject(size);
    std::memcpy(fresh, pointer, usable);
    return fresh;
}

void Allocator::freeParserObject(void*) noexcept
{
    // The space comes back with the whole pool at parsingFinished().
}

void Allocator::parsingFinished() noexcept
{
    delete m_parserPool;
    m_parserPool = nullptr;
}

char* Allocator::copyString(const char* text, std::size_t length)
{
    auto* copy = static_cast<char*>(allocateMessageObject(length + 1));
    if (length)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char* Allocator::copyString(const char* text)
{
    return copyString(text, text ? std::strlen(text) : 0);
}

} // namespace F2::parsing
