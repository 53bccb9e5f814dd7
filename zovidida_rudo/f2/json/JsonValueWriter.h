#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "f2/json/JsonValue.h"

namespace F2::json {

namespace details {
class RapidJsonToJsonValueHandler;
}

// Builds a JsonValue from the same sequence of calls that JsonStreamWriter turns into text.
class JsonValueWriter {
public:
    bool writeNull();
    bool writeBoolean(bool flag);
    bool writeInteger(long long value);
    bool writeUnsignedInteger(unsigned long long value);
    bool writeNumber(double value);
    // A length of 0 measures a NUL-terminated text.
    bool writeString(const char* data, std::size_t length);
    bool startObject();
    // Fails unless the open container is an object. The key stays current until the next one.
    bool writeKey(const char* data, std::size_t length);
    bool endObject();
    bool startArray();
    bool endArray();

    // The value, once every container is closed; null (and the root kept) otherwise.
    JsonValue takeResult();
    bool looksLikeValidJSON() const { return m_frames.empty(); }
    // Back to a fresh writer, open containers and root dropped. Modest scratch capacity is
    // kept for the next document; whatever a large one grew is released.
    void reset();

private:
    friend class details::RapidJsonToJsonValueHandler;

    bool put(JsonValue&& value);
    bool setKey(std::string_view key);
    void closeObject();
    void closeArray();
    void place(JsonValue&& container);

    // The reader's path: keys and values always alternate, so a key opens its member at
    // once and the value is stored straight into it, without the current-key copy.
    void readerKey(std::string_view key)
    {
        m_objects.back().emplace_back(std::piecewise_construct, std::forward_as_tuple(key.data(), key.size()), std::forward_as_tuple());
    }
    JsonValue& readerSlot()
    {
        if (m_frames.empty())
            return m_root;
        if (m_frames.back())
            return m_objects.back().back().second;
        return m_arrays.back().emplace_back();
    }
    bool readerOpen(bool isObject);

    JsonValue m_root;
    // Open containers, innermost last: true for an object. Their members and elements are
    // built in place in the lists below, one per open object or array, and move into the
    // value whole when the container closes.
    std::vector<bool> m_frames;
    std::vector<JsonValue::ObjectType> m_objects;
    std::vector<JsonValue::ArrayType> m_arrays;
    // Member count of the object last closed at each depth: messages repeat their shapes
    // (a list of candles, the next quote), so the next object there is sized right away.
    std::vector<std::uint32_t> m_shapes;
    // Element count of the array last closed at each depth, for the same reason: a history
    // of candles is as long as the last one, and growing it by doubling costs copies.
    std::vector<std::uint32_t> m_arrayShapes;
    static constexpr std::size_t MaxShapeDepth = 64;
    static constexpr std::size_t MaxShapeMembers = 256;
    static constexpr std::size_t MaxShapeElements = 1 << 14;
    std::string m_key;
};

} // namespace F2::json
