#pragma once

#include <string>
#include <utility>
#include <vector>

namespace F2::renderer::api {

// The preprocessor definitions handed to shader compilation, in order. An empty value stands
// for a bare definition.
class EffectDefinitions {
public:
    using Entry = std::pair<std::string, std::string>;

    EffectDefinitions() = default;
    EffectDefinitions(std::initializer_list<Entry> entries) : m_entries(entries) {}

    // Appends without looking for an existing entry of the same name.
    EffectDefinitions& add(const std::string& name);
    EffectDefinitions& add(const std::string& name, const std::string& value);

    // base with each pair of other folded in: a known name takes the new value in place, a new
    // name goes to the end.
    static EffectDefinitions merge(EffectDefinitions&& base, const EffectDefinitions& other);
    template <typename... Rest>
    static EffectDefinitions merge(EffectDefinitions&& base, const EffectDefinitions& other, const Rest&... rest)
    {
        return merge(merge(std::move(base), other), rest...);
    }

    // "a;b=1" for the list a, (b, 1).
    std::string toString() const;

    // The same pairs in any order; what effect sharing and the shader cache compare.
    bool sameDefinitions(const EffectDefinitions& other) const;

    const std::vector<Entry>& entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    friend bool operator==(const EffectDefinitions& a, const EffectDefinitions& b) { return a.sameDefinitions(b); }

private:
    std::vector<Entry> m_entries;
};

} // namespace F2::renderer::api
