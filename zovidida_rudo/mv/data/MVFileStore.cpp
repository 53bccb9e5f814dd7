#include "mv/data/MVFileStore.h"

#include <cstring>

#include "mv/data/MVMemoryDataSource.h"
#include "mv/io/File.h"
#include "mv/system/MemoryMap.h"
#include "mv/utils/encrypt/MD5.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

using namespace filestore;

namespace {

constexpr std::string_view kBuiltInName = "res.vdat";

} // namespace

MVFileStore::MVFileStore(const std::string& location, MVFileStoreLayout layout)
    : m_location(location), m_layout(layout)
{
    if (m_layout == MVFileStoreLayout::WithMD5)
        F2::GetLogger()->trace("File store location: '{}'", m_location);
    loadItems();
}

MVFileStore::MVFileStore(const std::string& location, const void* data, std::uint64_t size, MVFileStoreLayout layout)
    : m_location(location), m_layout(layout), m_callerData(static_cast<const unsigned char*>(data)), m_callerSize(size)
{
    loadItems();
}

MVFileStore::~MVFileStore() = default;

std::uint32_t MVFileStore::ReadLong(const unsigned char* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
           std::uint32_t(bytes[3]);
}

bool MVFileStore::checkExistance() const
{
    return io::File::isExists(m_location);
}

void MVFileStore::clear()
{
    m_items.clear();
    m_data = nullptr;
    m_size = 0;
    m_mapping.reset();
}

void MVFileStore::loadItems()
{
    if (m_data)
        return;

    if (m_callerData) {
        m_data = m_callerData;
        m_size = m_callerSize;
        indexDirectory();
        return;
    }

    // The update service's store is always a file; only the client carries a built-in one.
    const bool builtIn = m_layout == MVFileStoreLayout::WithMD5 && m_location.find(kBuiltInName) != std::string::npos;
    if (builtIn) {
        if (!gSectionResVdatData || !&gSectionResVdatSize) {
            F2::GetLogger()->error("Store '{}' does not exists: this program carries no built-in archive", m_location);
            return;
        }
        m_data = gSectionResVdatData;
        m_size = gSectionResVdatSize;
    } else {
        if (!io::File::isExists(m_location)) {
            F2::GetLogger()->error("Store '{}' does not exists", m_location);
            return;
        }
        auto mapping = std::make_unique<MemoryMap>(MemoryMap::Create(MemoryMapMode::Read, m_location));
        if (mapping->isValid()) {
            m_data = static_cast<const unsigned char*>(mapping->getMappedPointer());
            m_size = mapping->getMappedSize();
        }
        m_mapping = std::move(mapping);
    }
    indexDirectory();
}

void MVFileStore::indexDirectory()
{
    if (m_size <= 3) {
        F2::GetLogger()->error("Failed to load store '{}': File is too small", m_location);
        clear();
        return;
    }

    const auto count = static_cast<std::int32_t>(ReadLong(m_data));
    F2::GetLogger()->trace("Storage file count: {}", count);

    // 64-bit arithmetic: a negative count reads as a huge unsigned one and fails here.
    const std::uint64_t headerSize =
        std::uint64_t(static_cast<std::uint32_t>(count)) * entrySize(m_layout) + CountSize;
    if (m_size < headerSize) {
        F2::GetLogger()->error("Failed to load store '{}': file size is less, then expected header size", m_location);
        clear();
        return;
    }

    indexEntries(static_cast<std::uint32_t>(count));
}

void MVFileStore::indexEntries(std::uint32_t count)
{
    const std::size_t stride = entrySize(m_layout);
    const std::size_t nameOffset = nameFieldOffset(m_layout);
    m_items.reserve(count);

    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* entry = m_data + CountSize + std::size_t(i) * stride;
        const unsigned char* nameField = entry + nameOffset;

        // A name must end inside its field, and an item's bytes inside the file: anything
        // else would have later reads run past the archive's memory.
        const void* terminator = std::memchr(nameField, 0, NameFieldLength);
        if (!terminator) {
            F2::GetLogger()->error("Store '{}': entry {} has no name terminator; ignored", m_location, i);
            continue;
        }
        std::string name(reinterpret_cast<const char*>(nameField),
                          static_cast<const unsigned char*>(terminator) - nameField);

        Item item;
        item.size = ReadLong(entry + SizeFieldOffset);
        item.offset = ReadLong(entry + OffsetFieldOffset);
        if (std::uint64_t(item.offset) + item.size > m_size) {
            F2::GetLogger()->error("Store '{}': item '{}' lies outside the file (offset {}, size {}); ignored",
                                   m_location, name, item.offset, item.size);
            continue;
        }
        if (m_layout == MVFileStoreLayout::WithMD5)
            item.md5.assign(reinterpret_cast<const char*>(entry + MD5FieldOffset), MD5Length);

        if (m_items.contains(name)) {
            F2::GetLogger()->trace("Item '{}' duplicate found", name);
            continue;
        }
        m_items.emplace(std::move(name), std::move(item));
    }
}

const MVFileStore::Item* MVFileStore::findItem(const std::string& name) const
{
    const auto found = m_items.find(name);
    return found == m_items.end() ? nullptr : &found->second;
}

void MVFileStore::logMissing(const std::string& name) const
{
    F2::GetLogger()->trace("Failed to load '{}' from '{}'", name, m_location);
}

bool MVFileStore::hasItem(const std::string& name) const
{
    return findItem(name) != nullptr;
}

std::string MVFileStore::getItemMD5(const std::string& name) const
{
    const Item* item = findItem(name);
    return item ? item->md5 : std::string();
}

io::ByteArray MVFileStore::loadFile(const std::string& name) const
{
    const Item* item = findItem(name);
    if (!item || static_cast<std::int32_t>(item->size) <= 0) {
        logMissing(name);
        return {};
    }
    return io::ByteArray(reinterpret_cast<const char*>(m_data + item->offset), item->size);
}

std::shared_ptr<MVDataSource> MVFileStore::getFileStream(const std::string& name) const
{
    const Item* item = findItem(name);
    if (!item) {
        logMissing(name);
        return nullptr;
    }
    return std::make_shared<MVMemoryDataSource>(m_data + item->offset, item->size, false);
}

std::shared_ptr<MVDataSourceFactory> MVFileStore::createResourceFactory(const std::string& name) const
{
    const Item* item = findItem(name);
    if (!item) {
        logMissing(name);
        return nullptr;
    }
    return MVMemoryDataSource::CreateFactory(name, m_data + item->offset, item->size, false);
}

bool MVFileStore::extractFile(const std::string& name, const std::string& targetPath) const
{
    const Item* item = findItem(name);
    bool saved = false;
    if (!item || item->size == 0) {
        logMissing(name);
    } else {
        const io::ByteArray bytes(reinterpret_cast<const char*>(m_data + item->offset), item->size);
        saved = io::File::save(targetPath, bytes, true);
    }
    if (!saved)
        F2::GetLogger()->error("Could not extract file {} to {}", name, targetPath);
    return saved;
}

bool MVFileStore::checkSignature() const
{
    if (!m_data || m_size < SignatureLength)
        return false;
    const auto bodySize = m_size - SignatureLength;
    const std::string digest = MD5::md5(m_data, bodySize);
    return std::memcmp(digest.data(), m_data + bodySize, SignatureLength) == 0;
}

} // namespace F2
