// The entry points over the base layer's byte devices and byte arrays.
#include "f2/json/JsonOutputStream.h"
#include "f2/json/JsonSerialization.h"
#include "mv/io/IODevice.h"

namespace F2::json {

long long IODeviceOutputStream::write(const char* data, long long length)
{
    return m_device ? m_device->write(data, length) : -1;
}

F2::io::ByteArray serializeJSON(const JsonValue& value, bool pretty)
{
    F2::io::ByteArray bytes;
    ByteArrayOutputStream stream(&bytes);
    serializeJSON(&stream, value, pretty);
    return bytes;
}

bool serializeJSON(F2::io::IODevice* device, const JsonValue& value, bool pretty)
{
    IODeviceOutputStream stream(device);
    return serializeJSON(&stream, value, pretty);
}

JsonValue deserializeJSON(const F2::io::ByteArray& bytes, bool* ok, std::string* error)
{
    if (bytes.empty())
        return JsonValue();
    return deserializeJSON(bytes.data(), bytes.size(), ok, error);
}

JsonValue deserializeJSON(F2::io::IODevice* device, bool* ok, std::string* error)
{
    if (!device)
        return JsonValue();
    return details::deserializeJSONChunks([device](char* buffer, long long capacity) { return device->read(buffer, capacity); }, ok, error);
}

} // namespace F2::json
