#include "f2/json/JsonValueWriter.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace F2::json {

namespace {

std::string_view measured(const char* data, std::size_t length)
{
    if (!data)
        return {};
    return std::string_view(data, length ? length : std::strlen(data));
}

bool sameKey(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

unsigned keySignature(const std::string& key)
{
    if (key.empty())
        return 0;
    const std::uint32_t mixed = static_cast<std::uint32_t>(key.size()) * 0x9E3779B1u ^ static_cast<unsigned char>(key.front()) * 0x85EBCA6Bu
        ^ static_cast<unsigned char>(key[key.size() / 2]) * 0xC2B2AE35u ^ static_cast<unsigned char>(key.back()) * 0x27D4EB2Fu;
    return mixed >> 26; // 0 to 63
}

constexpr std::size_t SmallObject = 32;

// Members are kept by find-or-append: a repeated key keeps its first position and takes
// the last value. Members arrive in order, so repeats are folded when the object closes.
// Small objects first check a 64-bit set of key signatures and compare keys only where a
// signature repeats; large ones sort an index, so a hostile message with many keys costs n log n and no
// allocation per member.
void foldRepeatedKeys(JsonValue::ObjectType& members)
{
    const std::size_t count = members.size();
    if (count < 2)
        return;
    if (count <= SmallObject) {
        // Only members whose signature repeats are compared, and only with the earlier
        // members of the same signature.
        unsigned signatures[SmallObject];
        std::uint64_t seen = 0;
        bool repeated = false;
        for (std::size_t i = 0; i < count && !repeated; ++i) {
            signatures[i] = keySignature(members[i].first);
            const std::uint64_t bit = std::uint64_t{1} << signatures[i];
            if (seen & bit) {
                for (std::size_t j = 0; j < i && !repeated; ++j)
                    repeated = signatures[j] == signatures[i] && sameKey(members[j].first, members[i].first);
            }
            seen |= bit;
        }
        if (!repeated)
            return;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t j = 0;
            while (j < kept && !sameKey(members[j].first, members[i].first))
                ++j;
            if (j < kept) {
                members[j].second = std::move(members[i].second);
            } else {
                if (kept != i)
                    members[kept] = std::move(members[i]);
                ++kept;
            }
        }
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
        return;
    }

    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&members](std::uint32_t a, std::uint32_t b) { return members[a].first < members[b].first; });
    std::vector<bool> dropped(count, false);
    bool any = false;
    for (std::size_t run = 0; run < count;) {
        std::size_t end = run + 1;
        while (end < count && sameKey(members[order[run]].first, members[order[end]].first))
            ++end;
        if (end - run > 1) {
            // Stable: the run is in arrival order, first position first, last value last.
            members[order[run]].second = std::move(members[order[end - 1]].second);
            for (std::size_t k = run + 1; k < end; ++k)
                dropped[order[k]] = true;
            any = true;
        }
        run = end;
    }
    if (!any)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (dropped[i])
            continue;
        if (kept != i)
            members[kept] = std::move(members[i]);
        ++kept;
    }
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
}

} // namespace

bool JsonValueWriter::put(JsonValue&& value)
{
    if (m_frames.empty())
        m_root = std::move(value);
    else if (m_frames.back())
        m_objects.back().emplace_back(m_key, std::move(value));
    else
        m_arrays.back().push_back(std::move(value));
    return true;
}

bool JsonValueWriter::setKey(std::string_view key)
{
    if (m_frames.empty() || !m_frames.back())
        return false;
    m_key.assign(key.data(), key.size());
    return true;
}

bool JsonValueWriter::readerOpen(bool isObject)
{
    const std::size_t depth = m_frames.size();
    if (isObject) {
        m_objects.emplace_back();
        if (depth < m_shapes.size() && m_shapes[depth])
            m_objects.back().reserve(m_shapes[depth]);
    } else {
        m_arrays.emplace_back();
        if (depth < m_arrayShapes.size() && m_arrayShapes[depth])
            m_arrays.back().reserve(m_arrayShapes[depth]);
    }
    m_frames.push_back(isObject);
    return true;
}

void JsonValueWriter::place(JsonValue&& container)
{
    if (m_frames.empty()) {
        m_root = std::move(container);
    } else if (m_frames.back()) {
        // A fresh null placeholder: the container can't live inside it, so it is taken
        // directly rather than through the general move assignment.
        JsonValue& slot = m_objects.back().back().second;
        slot.destroy();
        slot.takeFrom(container);
    } else {
        m_arrays.back().push_back(std::move(container));
    }
}

void JsonValueWriter::closeObject()
{
    JsonValue object(ValueType::Object);
    JsonValue::ObjectType& members = object.m_storage.object;
    members = std::move(m_objects.back());
    m_objects.pop_back();
    m_frames.pop_back();
    const std::size_t depth = m_frames.size();
    if (depth <= MaxShapeDepth) {
        if (m_shapes.size() <= depth)
            m_shapes.resize(depth + 1, 0);
        m_shapes[depth] = static_cast<std::uint32_t>(std::min<std::size_t>(members.size(), MaxShapeMembers));
    }
    foldRepeatedKeys(members);
    // A shape guessed too large gives its room back.
    if (members.capacity() > 2 * members.size() + 4)
        members.shrink_to_fit();
    place(std::move(object));
}

void JsonValueWriter::closeArray()
{
    JsonValue array(ValueType::Array);
    JsonValue::ArrayType& elements = array.m_storage.array;
    elements = std::move(m_arrays.back());
    m_arrays.pop_back();
    m_frames.pop_back();
    const std::size_t depth = m_frames.size();
    if (depth <= MaxShapeDepth) {
        if (m_arrayShapes.size() <= depth)
            m_arrayShapes.resize(depth + 1, 0);
        m_arrayShapes[depth] = static_cast<std::uint32_t>(std::min<std::size_t>(elements.size(), MaxShapeElements));
    }
    // A length guessed too large gives its room back.
    if (elements.capacity() > 2 * elements.size() + 4)
        elements.shrink_to_fit();
    place(std::move(array));
}

bool JsonValueWriter::writeNull()
{
    return put(JsonValue());
}

bool JsonValueWriter::writeBoolean(bool flag)
{
    return put(JsonValue(flag));
}

bool JsonValueWriter::writeInteger(long long value)
{
    return put(JsonValue(value));
}

bool JsonValueWriter::writeUnsignedInteger(unsigned long long value)
{
    return put(JsonValue(value));
}

bool JsonValueWriter::writeNumber(double value)
{
    return put(JsonValue(value));
}

bool JsonValueWriter::writeString(const char* data, std::size_t length)
{
    const std::string_view text = measured(data, length);
    JsonValue value;
    value.setString(text.data(), text.size());
    return put(std::move(value));
}

bool JsonValueWriter::startObject()
{
    // Under an object the container takes its slot now, under the key current now.
    if (!m_frames.empty() && m_frames.back())
        m_objects.back().emplace_back(m_key, JsonValue());
    return readerOpen(true);
}

bool JsonValueWriter::writeKey(const char* data, std::size_t length)
{
    return setKey(measured(data, length));
}

bool JsonValueWriter::endObject()
{
    if (m_frames.empty() || !m_frames.back())
        return false;
    closeObject();
    return true;
}

bool JsonValueWriter::startArray()
{
    if (!m_frames.empty() && m_frames.back())
        m_objects.back().emplace_back(m_key, JsonValue());
    return readerOpen(false);
}

bool JsonValueWriter::endArray()
{
    if (m_frames.empty() || m_frames.back())
        return false;
    closeArray();
    return true;
}

void JsonValueWriter::reset()
{
    m_root.setNull();
    m_frames.clear();
    m_objects.clear();
    m_arrays.clear();
    m_key.clear();
    if (m_key.capacity() > 4096)
        std::string().swap(m_key);
}

JsonValue JsonValueWriter::takeResult()
{
    if (!m_frames.empty())
        return JsonValue();
    return std::move(m_root);
}

} // namespace F2::json
