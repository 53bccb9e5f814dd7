#include "f2/json/JsonSerialization.h"

#include <cstring>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/writer.h>

#include "f2/json/details/IndentingWriter.h"
#include "f2/json/details/JsonOSOutputStream.h"
#include "f2/json/details/JsonReaderHandler.h"
#include "mv/utils/log/Logger.h"

namespace F2::json {

namespace {

using details::JsonOSOutputStream;

constexpr unsigned WriteFlags = rapidjson::kWriteNanAndInfFlag;
using CompactWriter = rapidjson::Writer<JsonOSOutputStream, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator, WriteFlags>;
using PrettyWriter = details::IndentingWriter<JsonOSOutputStream, WriteFlags>;

template <typename Writer>
void walk(Writer& writer, const JsonValue& value)
{
    switch (value.getType()) {
    case ValueType::Null:
        writer.Null();
        break;
    case ValueType::Object:
        writer.StartObject();
        for (const JsonValue::Member& member : value.getObject()) {
            writer.Key(member.first.data(), static_cast<rapidjson::SizeType>(member.first.size()));
            walk(writer, member.second);
        }
        writer.EndObject();
        break;
    case ValueType::Array:
        writer.StartArray();
        for (const JsonValue& element : value.getArray())
            walk(writer, element);
        writer.EndArray();
        break;
    case ValueType::String: {
        const std::string& text = value.getStringReference();
        writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
        break;
    }
    case ValueType::Boolean:
        writer.Bool(value.getBoolean());
        break;
    case ValueType::Integer:
        writer.Int64(value.getInteger());
        break;
    case ValueType::UnsignedInteger:
        writer.Uint64(value.getUnsignedInteger());
        break;
    case ValueType::Number:
        writer.Double(value.getNumber());
        break;
    }
}

// Reads a memory range; the end reads as NUL, which RapidJSON takes as the end of input.
class InPlaceInputStream {
public:
    using Ch = char;

    InPlaceInputStream(const char* data, std::size_t length) : m_position(data), m_start(data), m_end(data + length) {}

    Ch Peek() const { return m_position < m_end ? *m_position : '\0'; }
    Ch Take() { return m_position < m_end ? *m_position++ : '\0'; }
    std::size_t Tell() const { return static_cast<std::size_t>(m_position - m_start); }
    const char* const* positionPointer() const { return &m_position; }

    // Only in-situ parsing writes to the input; never used.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

private:
    const char* m_position;
    const char* m_start;
    const char* m_end;
};

// Reads text that ends in a NUL, as a std::string's always does: the NUL is the end, so no
// character needs a bounds check. The reader stops at a NUL and never takes it.
class TerminatedInputStream {
public:
    using Ch = char;

    explicit TerminatedInputStream(const char* data) : m_position(data), m_start(data) {}

    Ch Peek() const { return *m_position; }
    Ch Take() { return *m_position++; }
    std::size_t Tell() const { return static_cast<std::size_t>(m_position - m_start); }
    const char* const* positionPointer() const { return &m_position; }

    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

private:
    const char* m_position;
    const char* m_start;
};

// Reads through a chunk reader, 4096 bytes at a time; once a read gives nothing, every
// later peek reads NUL.
class ChunkedInputStream {
public:
    using Ch = char;

    explicit ChunkedInputStream(const details::ChunkReader& read) : m_read(read) {}

    Ch Peek()
    {
        if (m_position == m_end && !refill())
            return '\0';
        return *m_position;
    }

    Ch Take()
    {
        if (m_position == m_end && !refill())
            return '\0';
        ++m_taken;
        return *m_position++;
    }

    std::size_t Tell() const { return m_taken; }

    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

private:
    static constexpr long long BufferSize = 4096;

    bool refill()
    {
        if (m_finished)
            return false;
        long long got = m_read(m_buffer, BufferSize);
        if (got <= 0) {
            m_finished = true;
            return false;
        }
        if (got > BufferSize)
            got = BufferSize;
        m_position = m_buffer;
        m_end = m_buffer + got;
        return true;
    }

    const details::ChunkReader& m_read;
    char m_buffer[BufferSize];
    char* m_position = m_buffer;
    char* m_end = m_buffer;
    std::size_t m_taken = 0;
    bool m_finished = false;
};

void report(const std::string& reason, bool* ok, std::string* error)
{
    if (ok)
        *ok = false;
    if (error)
        *error = "Failed to parse input JSON: " + reason;
    else
        F2::GetLogger()->error("Failed to parse input JSON: {}", reason);
}

// Each thread keeps one builder whose scratch lists outlive a parse, so a typical message
// costs no allocations beyond its own tree. Parsing from memory calls no outside code, so
// it never re-enters itself.
JsonValueWriter& threadWriter()
{
    thread_local JsonValueWriter writer;
    return writer;
}

template <unsigned Flags, typename InputStream>
JsonValue parse(InputStream& input, details::RapidJsonToJsonValueHandler& handler, JsonValueWriter& writer, bool* ok, std::string* error)
{
    writer.reset();
    rapidjson::Reader reader;
    rapidjson::ParseResult result = reader.Parse<rapidjson::kParseNanAndInfFlag | Flags>(input, handler);
    if (result.IsError()) {
        if (handler.tooDeep())
            report("The document nests containers deeper than " + std::to_string(MaxNestingDepth) + " levels.", ok, error);
        else if (handler.tooBig())
            report(rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig), ok, error);
        else
            report(rapidjson::GetParseError_En(result.Code()), ok, error);
    } else if (ok) {
        *ok = true;
    }
    JsonValue value = writer.takeResult();
    // A failed parse may leave containers open; their partial content goes now.
    writer.reset();
    return value;
}

} // namespace

bool serializeJSON(JsonOutputStream* stream, const JsonValue& value, bool pretty)
{
    JsonOSOutputStream output(stream);
    if (pretty) {
        PrettyWriter writer(output, 4);
        walk(writer, value);
    } else {
        CompactWriter writer(output);
        walk(writer, value);
    }
    output.Flush();
    return output.failed();
}

std::string serializeJSONString(const JsonValue& value, bool pretty)
{
    StringOutputStream stream;
    serializeJSON(&stream, value, pretty);
    return std::move(stream.getString());
}

JsonValue deserializeJSON(const char* data, std::size_t length, bool* ok, std::string* error)
{
    if (!data)
        return JsonValue();
    if (length == 0)
        length = std::strlen(data);
    InPlaceInputStream input(data, length);
    JsonValueWriter& writer = threadWriter();
    // In memory the handler finds each fraction's text just before the reader's position.
    details::RapidJsonToJsonValueHandler handler(writer, MaxNestingDepth, input.positionPointer(), data);
    return parse<0>(input, handler, writer, ok, error);
}

namespace {

JsonValue deserializeTerminated(const char* text, bool* ok, std::string* error)
{
    TerminatedInputStream input(text);
    JsonValueWriter& writer = threadWriter();
    details::RapidJsonToJsonValueHandler handler(writer, MaxNestingDepth, input.positionPointer(), text);
    return parse<0>(input, handler, writer, ok, error);
}

} // namespace

JsonValue deserializeJSON(const char* text, bool* ok, std::string* error)
{
    if (!text)
        return JsonValue();
    return deserializeTerminated(text, ok, error);
}

JsonValue deserializeJSON(const std::string& text, bool* ok, std::string* error)
{
    // Text after a NUL inside the string is never read, as with the bounded reader.
    return deserializeTerminated(text.c_str(), ok, error);
}

JsonValue deserializeJSON(std::string_view text, bool* ok, std::string* error)
{
    if (text.empty())
        return JsonValue();
    return deserializeJSON(text.data(), text.size(), ok, error);
}

namespace details {

JsonValue deserializeJSONChunks(const ChunkReader& read, bool* ok, std::string* error)
{
    ChunkedInputStream input(read);
    // Not the thread's shared builder: the reader callback is outside code and might
    // itself parse JSON.
    JsonValueWriter writer;
    // Chunks don't stay in memory, so numbers are handed over as text.
    details::RapidJsonToJsonValueHandler handler(writer, MaxNestingDepth, nullptr, nullptr);
    return parse<rapidjson::kParseNumbersAsStringsFlag>(input, handler, writer, ok, error);
}

} // namespace details

} // namespace F2::json
