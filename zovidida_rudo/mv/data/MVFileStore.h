#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "mv/data/MVDataSource.h"
#include "mv/data/MVFileStoreFormat.h"
#include "mv/io/ByteArray.h"

// The archive built into the program (kestrel_embed_resources). Declared weak so that a
// program without one still links; the store then finds no built-in data.
extern "C" {
extern const unsigned char gSectionResVdatData[] __attribute__((weak));
extern const unsigned char gSectionResVdatEnd[] __attribute__((weak));
extern const std::uint32_t gSectionResVdatSize __attribute__((weak));
}

namespace F2 {

class MemoryMap;

// A read-only index over a resource archive: the archive built into the program when the
// location names "res.vdat", else a memory-mapped file. Filled once by the constructor and
// only read afterwards, so lookups from several threads need no lock. Streams and
// factories handed out point into the archive's memory: the store must outlive them.
class MVFileStore {
public:
    struct Item {
        std::uint32_t size = 0;
        std::uint32_t offset = 0;
        std::string md5;
    };

    explicit MVFileStore(const std::string& location, MVFileStoreLayout layout = MVFileStoreLayout::WithMD5);
    // A store over an archive already in memory; the caller keeps the bytes alive for as long
    // as the store and everything it hands out. location only names it in log lines.
    MVFileStore(const std::string& location, const void* data, std::uint64_t size,
                MVFileStoreLayout layout = MVFileStoreLayout::WithMD5);
    ~MVFileStore();
    MVFileStore(const MVFileStore&) = delete;
    MVFileStore& operator=(const MVFileStore&) = delete;

    // Loads the directory unless data is present; after a failed load it tries again.
    void loadItems();
    bool checkExistance() const;

    static std::uint32_t ReadLong(const unsigned char* bytes);

    bool hasItem(const std::string& name) const;
    // The item's 32 hexadecimal digits; empty for a missing item and in stores without MD5s.
    std::string getItemMD5(const std::string& name) const;
    io::ByteArray loadFile(const std::string& name) const;
    std::shared_ptr<MVDataSource> getFileStream(const std::string& name) const;
    std::shared_ptr<MVDataSourceFactory> createResourceFactory(const std::string& name) const;
    bool extractFile(const std::string& name, const std::string& targetPath) const;
    // Whether the store ends with the MD5 of everything before it.
    bool checkSignature() const;

    const std::string& location() const { return m_location; }
    std::size_t itemCount() const { return m_items.size(); }
    const std::unordered_map<std::string, Item>& items() const { return m_items; }

private:
    const Item* findItem(const std::string& name) const;
    void logMissing(const std::string& name) const;
    void clear();
    void indexDirectory();
    void indexEntries(std::uint32_t count);

    std::string m_location;
    MVFileStoreLayout m_layout;
    std::unordered_map<std::string, Item> m_items;
    const unsigned char* m_data = nullptr;
    std::uint64_t m_size = 0;
    std::unique_ptr<MemoryMap> m_mapping;
    const unsigned char* m_callerData = nullptr;
    std::uint64_t m_callerSize = 0;
};

} // namespace F2
