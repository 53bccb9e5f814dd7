#include "f2/core/ui/AttributeValue.h"

#include <cstdint>

#include <fmt/format.h>

#include "f2/core/model/ModelBase.h"
#include "f2/core/model/ModelIndex.h"
#include "f2/core/model/ModelRoles.h"
#include "f2/core/model/ModelValue.h"

namespace F2::ui {

AttributeValue::AttributeValue(std::string text)
    : m_single(std::move(text))
    , m_holdsValue(true)
{
}

void AttributeValue::addPart(Part part)
{
    if (!m_holdsValue) {
        m_single = std::move(part);
        m_holdsValue = true;
        return;
    }
    if (!m_isList) {
        m_parts.reserve(2);
        m_parts.push_back(std::move(m_single));
        m_single = std::string();
        m_isList = true;
    }
    m_parts.push_back(std::move(part));
}

void AttributeValue::addText(std::string text)
{
    addPart(std::move(text));
}

void AttributeValue::addTemplatePlaceholder(std::string text)
{
    if (text.empty())
        return;
    // The number after the percent sign; leading digits only, 0 when there are none. A number
    // too long for the index saturates instead of wrapping onto a real argument.
    std::size_t index = 0;
    for (std::size_t i = 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const std::size_t digit = static_cast<std::size_t>(text[i] - '0');
        if (index > (kNoColumn - digit) / 10) {
            index = kNoColumn;
            break;
        }
        index = index * 10 + digit;
    }
    addPart(TemplatePlaceholder{std::move(text), index});
    m_hasTemplatePlaceholders = true;
}

void AttributeValue::addAttributeBinding(std::string role)
{
    addPart(Binding{std::move(role), std::string(), kNoColumn});
    m_hasBindings = true;
}

void AttributeValue::addAttributeBinding(std::string role, std::string columnName)
{
    addPart(Binding{std::move(role), std::move(columnName), kNoColumn});
    m_hasBindings = true;
}

void AttributeValue::addAttributeBinding(std::string role, std::size_t columnIndex)
{
    addPart(Binding{std::move(role), std::string(), columnIndex});
    m_hasBindings = true;
}

template <typename Fill>
void AttributeValue::forEachPlaceholder(Fill fill)
{
    if (!m_isList) {
        if (auto* placeholder = std::get_if<TemplatePlaceholder>(&m_single))
            fill(*placeholder);
        return;
    }
    for (Part& part : m_parts)
        if (auto* placeholder = std::get_if<TemplatePlaceholder>(&part))
            fill(*placeholder);
}

void AttributeValue::setTemplatePlaceholder(std::size_t index, const std::string& value)
{
    forEachPlaceholder([&](TemplatePlaceholder& placeholder) {
        if (placeholder.index == index)
            placeholder.text = value;
    });
}

void AttributeValue::setTemplatePlaceholders(std::vector<const char*> args)
{
    if (!m_hasTemplatePlaceholders)
        return;
    forEachPlaceholder([&](TemplatePlaceholder& placeholder) {
        if (placeholder.index < args.size())
            placeholder.text = args[placeholder.index] ? args[placeholder.index] : "";
    });
}

void AttributeValue::setTemplatePlaceholders(std::vector<std::string> args)
{
    if (!m_hasTemplatePlaceholders)
        return;
    forEachPlaceholder([&](TemplatePlaceholder& placeholder) {
        if (placeholder.index < args.size())
            placeholder.text = args[placeholder.index];
    });
}

template <typename Resolve>
std::string AttributeValue::build(Resolve resolve) const
{
    auto text = [&](const Part& part, fmt::basic_memory_buffer<char, 500>& out) {
        if (const auto* literal = std::get_if<std::string>(&part))
            out.append(*literal);
        else if (const auto* placeholder = std::get_if<TemplatePlaceholder>(&part))
            out.append(placeholder->text);
        else
            resolve(std::get<Binding>(part), out);
    };
    fmt::basic_memory_buffer<char, 500> out;
    if (!m_isList)
        text(m_single, out);
    else
        for (const Part& part : m_parts)
            text(part, out);
    return std::string(out.data(), out.size());
}

std::string AttributeValue::getValue() const
{
    if (!m_isList) {
        // The common single literal needs no buffer.
        if (const auto* literal = std::get_if<std::string>(&m_single))
            return *literal;
    }
    return build([](const Binding&, fmt::basic_memory_buffer<char, 500>&) {});
}

std::string AttributeValue::getValue(const ModelIndex& index) const
{
    return build([&](const Binding& binding, fmt::basic_memory_buffer<char, 500>& out) {
        out.append(binding.resolve(index));
    });
}

std::vector<AttributeValue::Part> AttributeValue::getParts() const
{
    if (!m_isList)
        return {m_single};
    return m_parts;
}

std::string AttributeValue::Binding::resolve(const ModelIndex& index) const
{
    if (!index.isValid())
        return {};
    int column = static_cast<int>(static_cast<std::int32_t>(columnIndex));
    if (!columnName.empty() && index.getModel())
        column = index.getModel()->getColumnIndexByName(columnName);
    const std::string_view roleName = role.empty() ? Role::Display : std::string_view(role);
    if (column == -1)
        return index.getData(roleName).getAsString(std::string());
    const ModelIndex sibling = index.getSibling(index.getRow(), column);
    if (!sibling.isValid())
        return {};
    return sibling.getData(roleName).getAsString(std::string());
}

} // namespace F2::ui
