#include "f2/json/JsonStreamWriter.h"

#include <cmath>

#include <rapidjson/writer.h>

#include "f2/json/details/JsonOSOutputStream.h"

namespace F2::json {

struct JsonStreamWriter::Impl {
    explicit Impl(JsonOutputStream* stream) : output(stream), writer(output) {}

    details::JsonOSOutputStream output;
    rapidjson::Writer<details::JsonOSOutputStream> writer;
};

JsonStreamWriter::JsonStreamWriter(JsonOutputStream* stream) : m_impl(std::make_unique<Impl>(stream)) {}

JsonStreamWriter::~JsonStreamWriter() = default;

bool JsonStreamWriter::writeNull()
{
    return m_impl->writer.Null();
}

bool JsonStreamWriter::writeBoolean(bool flag)
{
    return m_impl->writer.Bool(flag);
}

bool JsonStreamWriter::writeInteger(long long value)
{
    return m_impl->writer.Int64(value);
}

bool JsonStreamWriter::writeUnsignedInteger(unsigned long long value)
{
    return m_impl->writer.Uint64(value);
}

bool JsonStreamWriter::writeNumber(double value)
{
    // The writer would refuse NaN and the infinities only after placing the separator,
    // leaving a key without a value; null keeps the document well-formed and the false
    // result still tells the caller.
    if (!std::isfinite(value)) {
        m_impl->writer.Null();
        return false;
    }
    return m_impl->writer.Double(value);
}

bool JsonStreamWriter::writeString(const char* data, std::size_t length)
{
    return m_impl->writer.String(data ? data : "", static_cast<rapidjson::SizeType>(data ? length : 0));
}

bool JsonStreamWriter::startObject()
{
    return m_impl->writer.StartObject();
}

bool JsonStreamWriter::writeKey(const char* data, std::size_t length)
{
    return m_impl->writer.Key(data ? data : "", static_cast<rapidjson::SizeType>(data ? length : 0));
}

bool JsonStreamWriter::endObject()
{
    return m_impl->writer.EndObject();
}

bool JsonStreamWriter::startArray()
{
    return m_impl->writer.StartArray();
}

bool JsonStreamWriter::endArray()
{
    return m_impl->writer.EndArray();
}

bool JsonStreamWriter::failed() const
{
    return m_impl->output.failed();
}

} // namespace F2::json
