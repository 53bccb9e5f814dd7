#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "f2/json/JsonOutputStream.h"
#include "f2/json/JsonValue.h"

namespace F2::json {

// Containers nested deeper than this make the text unreadable: a hostile message must not
// be able to exhaust the stack of the reader or of the recursive walks over the tree.
inline constexpr std::size_t MaxNestingDepth = 512;

// Writes the value as JSON text: compact, or pretty with four-space indentation. Returns
// true when a write to the stream came up short.
bool serializeJSON(JsonOutputStream* stream, const JsonValue& value, bool pretty);
// A new byte array holding the text, without a terminating NUL.
F2::io::ByteArray serializeJSON(const JsonValue& value, bool pretty);
// Writes to the device's current position; true when a write came up short.
bool serializeJSON(F2::io::IODevice* device, const JsonValue& value, bool pretty);
std::string serializeJSONString(const JsonValue& value, bool pretty = false);

// Reads one JSON text. On failure *ok becomes false and the message "Failed to parse input
// JSON: ..." goes to *error, or to the process log at error level when error is null. An
// error inside a container gives null; text after a complete value gives that value.
// A length of 0 means data is NUL-terminated; a NUL byte ends the input in every case.
JsonValue deserializeJSON(const char* data, std::size_t length, bool* ok = nullptr, std::string* error = nullptr);
JsonValue deserializeJSON(const char* text, bool* ok = nullptr, std::string* error = nullptr);
JsonValue deserializeJSON(const std::string& text, bool* ok = nullptr, std::string* error = nullptr);
// An empty view gives null and leaves ok and error untouched.
JsonValue deserializeJSON(std::string_view text, bool* ok = nullptr, std::string* error = nullptr);
JsonValue deserializeJSON(const F2::io::ByteArray& bytes, bool* ok = nullptr, std::string* error = nullptr);
// Reads the device from its current position, 4096 bytes at a time.
JsonValue deserializeJSON(F2::io::IODevice* device, bool* ok = nullptr, std::string* error = nullptr);

namespace details {

// Reads text handed over in chunks: read(buffer, capacity) returns the bytes it stored,
// 0 or less at the end of the input. Used by the device entry point.
using ChunkReader = std::function<long long(char* buffer, long long capacity)>;
JsonValue deserializeJSONChunks(const ChunkReader& read, bool* ok, std::string* error);

} // namespace details

} // namespace F2::json
