#include "f2/l10n/FormatStringContext.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "f2/l10n/LocalizationSeam.h"

namespace F2::l10n {

namespace {
std::atomic<std::chrono::seconds::rep> g_defaultTZOffset{0};
}

FormatStringContext::FormatStringContext()
    : m_localeCode(GetProcessLocaleCode())
    , m_tzOffset(g_defaultTZOffset.load(std::memory_order_relaxed))
{
    m_namedValues.max_load_factor(1.0f);
}

FormatStringContext::~FormatStringContext() = default;

void FormatStringContext::SetDefaultTZOffset(std::chrono::seconds offset)
{
    g_defaultTZOffset.store(offset.count(), std::memory_order_relaxed);
}

void FormatStringContext::addValue(ModelValue value)
{
    m_item = ModelIndex();
    m_values.push_back(std::move(value));
}

void FormatStringContext::addValue(const std::string& name, ModelValue value)
{
    m_item = ModelIndex();
    m_namedValues.insert_or_assign(name, std::move(value));
}

void FormatStringContext::addValue(int index, ModelValue value)
{
    if (index < 0)
        return;
    m_item = ModelIndex();
    while (m_values.size() <= static_cast<std::size_t>(index))
        m_values.push_back(ModelValue());
    m_values[static_cast<std::size_t>(index)] = std::move(value);
}

ModelValue FormatStringContext::getValue(unsigned long index) const
{
    if (m_item.isValid()) {
        if (index > static_cast<unsigned long>(INT32_MAX))
            return {};
        const ModelIndex item = m_item.getSibling(m_item.getRow(), static_cast<int>(index));
        return item.isValid() ? item.getData(Role::Display) : ModelValue();
    }
    return index < m_values.size() ? m_values[index] : ModelValue();
}

ModelValue FormatStringContext::getValue(const char* name) const
{
    if (!name)
        return {};
    if (m_item.isValid())
        return getBoundValue(name);
    // Looked up without building a std::string key only when the map is empty.
    if (m_namedValues.empty())
        return {};
    const auto it = m_namedValues.find(name);
    return it != m_namedValues.end() ? it->second : ModelValue();
}

// A plain name is a role of the bound item. "[column]role" reads another column of the same
// row: the column by number, or by name in apostrophes ("['price']"); the role defaults to
// "display".
ModelValue FormatStringContext::getBoundValue(const char* name) const
{
    if (name[0] != '[')
        return m_item.getData(name);

    const char* close = std::strchr(name + 1, ']');
    if (!close || std::strcmp(name, "[]") == 0)
        return ModelValue(ModelIndex());

    long column = -1;
    if (name[1] == '\'') {
        if (close - name < 3)
            return {};
        // The character just before "]" is taken to be the closing apostrophe.
        const std::string columnName(name + 2, static_cast<std::size_t>(close - 1 - (name + 2)));
        column = m_item.getModel()->getColumnIndexByName(columnName);
    } else {
        column = std::strtol(name + 1, nullptr, 10);
    }
    if (column < 0 || column > INT32_MAX)
        return {};

    const ModelIndex item = m_item.getSibling(m_item.getRow(), static_cast<int>(column));
    if (!item.isValid())
        return {};
    const char* role = close + 1;
    return item.getData(*role ? std::string_view(role) : Role::Display);
}

void FormatStringContext::setModelIndex(const ModelIndex& index)
{
    m_values.clear();
    m_namedValues.clear();
    m_item = index;
}

void FormatStringContext::reset()
{
    m_item = ModelIndex();
    m_values.clear();
    m_namedValues.clear();
}

} // namespace F2::l10n
