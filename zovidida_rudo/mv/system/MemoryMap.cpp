#include "mv/system/MemoryMap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "mv/utils/log/Logger.h"

namespace F2 {

class MemoryMap::MemoryMapImpl {
public:
    ~MemoryMapImpl()
    {
        if (heap)
            std::free(memory);
        else if (memory)
            ::munmap(memory, static_cast<size_t>(length));
        if (descriptor != -1)
            ::close(descriptor);
    }

    int descriptor = -1;
    void* memory = nullptr;
    std::uint64_t length = 0;
    bool heap = false;
};

MemoryMap::MemoryMap() = default;
MemoryMap::MemoryMap(std::unique_ptr<MemoryMapImpl> impl) : m_impl(std::move(impl)) {}
MemoryMap::MemoryMap(MemoryMap&& other) noexcept = default;
MemoryMap& MemoryMap::operator=(MemoryMap&& other) noexcept = default;
MemoryMap::~MemoryMap() = default;

MemoryMap MemoryMap::Create(MemoryMapMode mode, const std::string& path)
{
    auto impl = std::make_unique<MemoryMapImpl>();
    const bool writable = mode != MemoryMapMode::Read;
    const int flags = writable ? (O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC);
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0644);
    } while (fd == -1 && errno == EINTR);
    if (fd == -1) {
        const int error = errno;
        GetLogger()->critical("open('{}') failed: {}", path, error);
        return MemoryMap();
    }
    impl->descriptor = fd;

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        GetLogger()->critical("stat('{}') failed: {}", path, error);
        return MemoryMap();
    }
    impl->length = static_cast<std::uint64_t>(info.st_size);

    const int protection = writable ? (PROT_READ | PROT_WRITE) : PROT_READ;
    void* memory = ::mmap(nullptr, static_cast<size_t>(impl->length), protection, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        const int error = errno;
        GetLogger()->critical("mmap () failed: {}", error);
    } else
        impl->memory = memory;
    return MemoryMap(std::move(impl));
}

MemoryMap MemoryMap::Create(MemoryMapMode mode, std::uint64_t length)
{
    auto impl = std::make_unique<MemoryMapImpl>();
    impl->length = length;
    const int protection = mode != MemoryMapMode::Read ? (PROT_READ | PROT_WRITE) : PROT_READ;
    void* memory = ::mmap(nullptr, static_cast<size_t>(length), protection, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        const int error = errno;
        GetLogger()->critical("mmap () failed: {}", error);
        impl->memory = std::malloc(static_cast<size_t>(length));
        impl->heap = impl->memory != nullptr;
    } else {
        impl->memory = memory;
    }
    return MemoryMap(std::move(impl));
}

bool MemoryMap::isValid() const
{
    return m_impl && m_impl->memory != nullptr;
}

void* MemoryMap::getMappedPointer() const
{
    return m_impl ? m_impl->memory : nullptr;
}

std::uint64_t MemoryMap::getMappedSize() const
{
    return m_impl ? m_impl->length : 0;
}

void MemoryMap::reset()
{
    m_impl.reset();
}

} // namespace F2
