#pragma once

#include <string>

#include "mv/io/ByteArray.h"

namespace F2::io {
class IODevice;
}

namespace F2::json {

// Byte sink of the JSON writers.
class JsonOutputStream {
public:
    virtual ~JsonOutputStream() = default;
    // Returns the number of bytes accepted; anything short of length counts as a failure.
    virtual long long write(const char* data, long long length) = 0;
};

class StringOutputStream : public JsonOutputStream {
public:
    long long write(const char* data, long long length) override
    {
        m_string.append(data, static_cast<std::size_t>(length));
        return length;
    }

    std::string& getString() { return m_string; }
    const std::string& getString() const { return m_string; }

private:
    std::string m_string;
};

// Writes to a device it doesn't own; the device is neither opened nor closed here.
class IODeviceOutputStream : public JsonOutputStream {
public:
    explicit IODeviceOutputStream(F2::io::IODevice* device) : m_device(device) {}
    long long write(const char* data, long long length) override;

private:
    F2::io::IODevice* m_device;
};

// Appends to a byte array it doesn't own.
class ByteArrayOutputStream : public JsonOutputStream {
public:
    explicit ByteArrayOutputStream(F2::io::ByteArray* bytes) : m_bytes(bytes) {}
    long long write(const char* data, long long length) override
    {
        m_bytes->append(data, static_cast<std::size_t>(length));
        return length;
    }

private:
    F2::io::ByteArray* m_bytes;
};

} // namespace F2::json
