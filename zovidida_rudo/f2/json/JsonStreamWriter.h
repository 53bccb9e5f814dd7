#pragma once

#include <cstddef>
#include <memory>

#include "f2/json/JsonOutputStream.h"

namespace F2::json {

// Streams compact JSON text into an output stream through a 4096-byte buffer; the text
// reaches the stream when the top-level value is complete. The caller issues a well-formed
// sequence of calls; the order is not checked.
class JsonStreamWriter {
public:
    explicit JsonStreamWriter(JsonOutputStream* stream);
    ~JsonStreamWriter();
    JsonStreamWriter(const JsonStreamWriter&) = delete;
    JsonStreamWriter& operator=(const JsonStreamWriter&) = delete;

    bool writeNull();
    bool writeBoolean(bool flag);
    bool writeInteger(long long value);
    bool writeUnsignedInteger(unsigned long long value);
    // NaN and the infinities are refused: JSON text has no form for them.
    bool writeNumber(double value);
    bool writeString(const char* data, std::size_t length);
    bool startObject();
    bool writeKey(const char* data, std::size_t length);
    bool endObject();
    bool startArray();
    bool endArray();

    // True once a write to the stream came up short.
    bool failed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace F2::json
