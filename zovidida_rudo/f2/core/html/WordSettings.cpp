#include "f2/core/html/WordSettings.h"

#include <unordered_map>

#include "f2/core/html/Css.h"

namespace F2::html {

using css::StyleValue;

void VerticalAlign::readStyleAlign(const std::string& text)
{
    static const std::unordered_map<std::string, Type> table = {
        {StyleValue::TOP, TOP},           {StyleValue::MIDDLE, MIDDLE},   {StyleValue::BOTTOM, BOTTOM},
        {StyleValue::BASELINE, BOTTOM},   {StyleValue::INHERIT, INHERIT}};
    if (auto it = table.find(text); it != table.end())
        m_initial = it->second;
}

void WordSettings::readWordWrap(const std::string& text)
{
    static const std::unordered_map<std::string, Wrap> table = {
        {StyleValue::NORMAL, NORMAL}, {StyleValue::BREAK_WORD, BREAK_WORD}, {StyleValue::INHERIT, INHERIT}};
    if (auto it = table.find(text); it != table.end())
        m_initial = it->second;
}

} // namespace F2::html
