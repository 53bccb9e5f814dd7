#include "f2/core/element/StringPool.h"

namespace {
const std::string& emptyText()
{
    static const std::string* empty = new std::string;
    return *empty;
}
} // namespace

StringPool::StringRef::StringRef(const StringRef& other) : m_entry(other.m_entry)
{
    if (m_entry) {
        std::lock_guard<std::mutex> lock(m_entry->pool->m_mutex);
        ++m_entry->refs;
    }
}

StringPool::StringRef& StringPool::StringRef::operator=(const StringRef& other)
{
    if (this != &other) {
        StringRef copy(other);
        std::swap(m_entry, copy.m_entry);
    }
    return *this;
}

StringPool::StringRef& StringPool::StringRef::operator=(StringRef&& other) noexcept
{
    if (this != &other) {
        release();
        m_entry = other.m_entry;
        other.m_entry = nullptr;
    }
    return *this;
}

const std::string& StringPool::StringRef::str() const
{
    return m_entry ? m_entry->text : emptyText();
}

void StringPool::StringRef::release()
{
    if (!m_entry)
        return;
    Entry* entry = m_entry;
    m_entry = nullptr;
    StringPool* pool = entry->pool;
    std::lock_guard<std::mutex> lock(pool->m_mutex);
    if (--entry->refs == 0) {
        pool->m_entries.erase(entry->text);
        delete entry;
    }
}

StringPool::StringPool()
{
    m_empty = store("", 0);
}

StringPool& StringPool::GetInstance()
{
    // Never destroyed: references held by other statics may be released during exit.
    static StringPool* pool = new StringPool;
    return *pool;
}

StringPool::StringRef StringPool::store(const char* text, std::size_t length)
{
    const std::string_view key(text ? text : "", text ? length : 0);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (auto it = m_entries.find(key); it != m_entries.end()) {
        ++it->second->refs;
        return StringRef(it->second);
    }
    auto* entry = new Entry{std::string(key), 1, this};
    m_entries.emplace(entry->text, entry);
    return StringRef(entry);
}

std::size_t StringPool::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

namespace F2::ui {
StringPool& GetMainStringPool()
{
    return StringPool::GetInstance();
}
} // namespace F2::ui
