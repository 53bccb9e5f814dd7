#include "f2/renderer/api/EffectDefinitions.h"

#include <algorithm>

namespace F2::renderer::api {

EffectDefinitions& EffectDefinitions::add(const std::string& name)
{
    m_entries.emplace_back(name, std::string());
    return *this;
}

EffectDefinitions& EffectDefinitions::add(const std::string& name, const std::string& value)
{
    m_entries.emplace_back(name, value);
    return *this;
}

EffectDefinitions EffectDefinitions::merge(EffectDefinitions&& base, const EffectDefinitions& other)
{
    EffectDefinitions result(std::move(base));
    for (const Entry& entry : other.m_entries) {
        auto found = std::find_if(result.m_entries.begin(), result.m_entries.end(),
                                  [&](const Entry& e) { return e.first == entry.first; });
        if (found != result.m_entries.end())
            found->second = entry.second;
        else
            result.m_entries.push_back(entry);
    }
    return result;
}

std::string EffectDefinitions::toString() const
{
    std::string text;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (i != 0)
            text += ';';
        text += m_entries[i].first;
        if (!m_entries[i].second.empty()) {
            text += '=';
            text += m_entries[i].second;
        }
    }
    return text;
}

bool EffectDefinitions::sameDefinitions(const EffectDefinitions& other) const
{
    return m_entries.size() == other.m_entries.size() &&
           std::is_permutation(m_entries.begin(), m_entries.end(), other.m_entries.begin());
}

} // namespace F2::renderer::api
