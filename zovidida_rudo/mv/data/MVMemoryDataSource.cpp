#include "mv/data/MVMemoryDataSource.h"

#include <algorithm>
#include <cstring>

namespace F2 {

namespace {

std::unique_ptr<unsigned char[]> copyBytes(const void* data, std::uint64_t size)
{
    if (!data || size == 0)
        return nullptr;
    auto copy = std::make_unique_for_overwrite<unsigned char[]>(size);
    std::memcpy(copy.get(), data, size);
    return copy;
}

class MVMemoryDataSourceFactory : public MVDataSourceFactory {
public:
    MVMemoryDataSourceFactory(std::string uri, const void* data, std::uint64_t size, bool copy)
        : m_uri(std::move(uri)), m_size(size), m_copy(copy)
    {
        if (copy) {
            m_ownedCopy = copyBytes(data, size);
            m_data = m_ownedCopy.get();
        } else {
            m_data = static_cast<const unsigned char*>(data);
        }
    }

    std::string uri() const override { return m_uri; }

    std::shared_ptr<MVDataSource> createDataSource() override
    {
        return std::make_shared<MVMemoryDataSource>(m_data, m_size, m_copy);
    }

private:
    std::string m_uri;
    const unsigned char* m_data = nullptr;
    std::uint64_t m_size = 0;
    bool m_copy = false;
    std::unique_ptr<unsigned char[]> m_ownedCopy;
};

} // namespace

MVMemoryDataSource::MVMemoryDataSource(const void* data, std::uint64_t size, bool copy) : m_size(size)
{
    if (copy) {
        m_ownedCopy = copyBytes(data, size);
        m_data = m_ownedCopy.get();
        // A zero-length copy still counts as data present, like the caller's own bytes.
        if (!m_data && data)
            m_data = static_cast<const unsigned char*>(data);
    } else {
        m_data = static_cast<const unsigned char*>(data);
    }
}

MVMemoryDataSource::~MVMemoryDataSource() = default;

std::shared_ptr<MVDataSourceFactory> MVMemoryDataSource::CreateFactory(const std::string& uri, const void* data,
                                                                       std::uint64_t size, bool copy)
{
    return std::make_shared<MVMemoryDataSourceFactory>(uri, data, size, copy);
}

std::uint64_t MVMemoryDataSource::available() const
{
    if (!m_data || m_position >= m_size)
        return 0;
    return m_size - m_position;
}

std::uint64_t MVMemoryDataSource::read(void* destination, std::uint64_t count)
{
    const auto got = peek(destination, count);
    m_position += got;
    return got;
}

std::uint64_t MVMemoryDataSource::peek(void* destination, std::uint64_t count)
{
    const auto got = std::min(count, available());
    if (got)
        std::memcpy(destination, m_data + m_position, got);
    return got;
}

bool MVMemoryDataSource::mark(std::uint64_t position)
{
    if (!m_data || position >= m_size)
        return false;
    m_mark = position;
    return true;
}

bool MVMemoryDataSource::reset()
{
    m_position = m_mark;
    return m_data != nullptr;
}

void MVMemoryDataSource::close()
{
    m_ownedCopy.reset();
    m_data = nullptr;
}

} // namespace F2
