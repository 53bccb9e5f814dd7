#pragma once

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace F2 {

// Wire names of an enumeration that travels by name. Each such enumeration specialises it:
//
//     template <> struct MVEnum<Side> {
//         static const std::vector<std::pair<Side, const char*>>& mapper();
//     };
//
// mapper() returns a list of (value, name) pairs in a fixed order, built on first use with
// thread-safe initialisation and never changed afterwards.
template <typename E>
struct MVEnum;

// The name of the first pair holding `value`; "" when no pair does.
template <typename E>
std::string_view enumToString(E value)
{
    for (const auto& [entry, name] : MVEnum<E>::mapper()) {
        if (entry == value)
            return name ? std::string_view(name) : std::string_view();
    }
    return {};
}

// The value of the first pair named exactly `name` (byte for byte, no trimming, case kept);
// E{} when none is. Callers wanting another default check enumHasName first.
template <typename E>
E enumFromString(std::string_view name)
{
    for (const auto& [entry, text] : MVEnum<E>::mapper()) {
        if (!text)
            continue;
        const std::size_t length = std::strlen(text);
        if (length == name.size() && std::memcmp(text, name.data(), length) == 0)
            return entry;
    }
    return E{};
}

template <typename E>
bool enumHasValue(E value)
{
    for (const auto& entry : MVEnum<E>::mapper()) {
        if (entry.first == value)
            return true;
    }
    return false;
}

} // namespace F2
