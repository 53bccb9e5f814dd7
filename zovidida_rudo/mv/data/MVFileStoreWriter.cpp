#include "mv/data/MVFileStoreWriter.h"

#include <cstdint>
#include <limits>

#include "mv/utils/encrypt/MD5.h"

namespace F2 {

using namespace filestore;

namespace {

void putLong(std::string& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<char>(value >> 24);
    out[at + 1] = static_cast<char>(value >> 16);
    out[at + 2] = static_cast<char>(value >> 8);
    out[at + 3] = static_cast<char>(value);
}

bool fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

} // namespace

bool MVFileStoreWriter::addItem(std::string name, std::string data, std::string* error)
{
    // The field keeps at least one zero byte, and a zero inside the name would cut it short.
    if (name.size() >= NameFieldLength)
        return fail(error, "name longer than " + std::to_string(NameFieldLength - 1) + " bytes: " + name);
    if (name.find('\0') != std::string::npos)
        return fail(error, "name holds a zero byte");
    m_items.push_back({std::move(name), std::move(data)});
    return true;
}

bool MVFileStoreWriter::compose(std::string& out, bool sign, std::string* error) const
{
    out.clear();
    const std::size_t stride = entrySize(m_layout);
    if (m_items.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        return fail(error, "too many items");

    std::uint64_t total = CountSize + std::uint64_t(m_items.size()) * stride;
    for (const auto& item : m_items) {
        if (item.data.size() > std::numeric_limits<std::uint32_t>::max())
            return fail(error, "item too large: " + item.name);
        // Every offset is a 32-bit number, so the last item must start below 4 GiB.
        if (total > std::numeric_limits<std::uint32_t>::max())
            return fail(error, "archive larger than 4 GiB");
        total += item.data.size();
    }

    out.assign(total, '\0');
    putLong(out, 0, static_cast<std::uint32_t>(m_items.size()));
    std::uint64_t offset = CountSize + std::uint64_t(m_items.size()) * stride;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const auto& item = m_items[i];
        const std::size_t entry = CountSize + i * stride;
        putLong(out, entry + SizeFieldOffset, static_cast<std::uint32_t>(item.data.size()));
        putLong(out, entry + OffsetFieldOffset, static_cast<std::uint32_t>(offset));
        if (m_layout == MVFileStoreLayout::WithMD5)
            out.replace(entry + MD5FieldOffset, MD5Length, MD5::md5(item.data));
        out.replace(entry + nameFieldOffset(m_layout), item.name.size(), item.name);
        out.replace(offset, item.data.size(), item.data);
        offset += item.data.size();
    }
    if (sign)
        out += MD5::md5(out);
    return true;
}

} // namespace F2
