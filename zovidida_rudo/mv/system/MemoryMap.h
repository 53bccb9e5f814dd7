#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace F2 {

// 0 is Read; any other value gives read and write access.
enum class MemoryMapMode : int {
    Read = 0,
    ReadWrite = 1,
};

// Owns one mapping: a whole file, or an anonymous block (a heap block when the system
// refuses the mapping). Movable, not copyable.
class MemoryMap {
public:
    class MemoryMapImpl;

    MemoryMap();
    MemoryMap(MemoryMap&& other) noexcept;
    MemoryMap& operator=(MemoryMap&& other) noexcept;
    MemoryMap(const MemoryMap&) = delete;
    MemoryMap& operator=(const MemoryMap&) = delete;
    ~MemoryMap();

    static MemoryMap Create(MemoryMapMode mode, const std::string& path);
    static MemoryMap Create(MemoryMapMode mode, std::uint64_t length);

    bool isValid() const;
    void* getMappedPointer() const;
    // Meaningful only when isValid(): a failed file map records the file's length.
    std::uint64_t getMappedSize() const;
    void reset();

private:
    explicit MemoryMap(std::unique_ptr<MemoryMapImpl> impl);

    std::unique_ptr<MemoryMapImpl> m_impl;
};

} // namespace F2
