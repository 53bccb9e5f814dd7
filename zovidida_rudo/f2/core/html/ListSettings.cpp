#include "f2/core/html/ListSettings.h"

#include <unordered_map>

#include <fmt/format.h>

#include "f2/core/html/Css.h"
#include "mv/utils/log/Logger.h"

namespace F2::html {

namespace {

const char* const CHAR_DISC = "\xE2\x80\xA2 ";
const char* const CHAR_SQUARE = "\xE2\x96\xAA ";
const char* const EMPTY = "";

} // namespace

ListSettings::ListSettings() : m_word(std::make_shared<Word>(0)) {}

void ListSettings::initialize(Type type)
{
    m_type = type;
    m_initialType = type;
    makeWord();
}

ListSettings::Type ListSettings::readStyleType(const std::string& keyword)
{
    using css::StyleValue;
    static const std::unordered_map<std::string, Type> STRING_TO_ITEM_TYPE = {
        {StyleValue::DEFAULT, DEFAULT}, {StyleValue::NONE, NONE},       {StyleValue::DISC, DISC},
        {StyleValue::SQUARE, SQUARE},   {StyleValue::DECIMAL, DECIMAL}, {StyleValue::INHERIT, INHERIT}};
    auto it = STRING_TO_ITEM_TYPE.find(keyword);
    m_initialType = it == STRING_TO_ITEM_TYPE.end() ? DEFAULT : it->second;
    return m_initialType;
}

void ListSettings::assign(Type parentType, int parentTagId)
{
    Type type = m_initialType;
    if (m_initialType == INHERIT)
        type = parentType;
    else if (m_initialType == DEFAULT)
        type = (parentTagId == UL || parentTagId == OL) ? parentType : DEFAULT;
    if (type != m_type) {
        m_type = type;
        makeWord();
    }
}

void ListSettings::makeWord()
{
    switch (m_type) {
    case DEFAULT:
    case DISC:
        m_word = WordsMaker::makeWord(CHAR_DISC);
        break;
    case NONE:
        m_word = WordsMaker::makeWord(EMPTY);
        break;
    case SQUARE:
        m_word = WordsMaker::makeWord(CHAR_SQUARE);
        break;
    case DECIMAL:
        m_word = WordsMaker::makeWord(fmt::format("{}", m_itemIndex) + ". ");
        break;
    default:
        GetLogger()->error("Unhandled list style type: {}", static_cast<int>(m_type));
        break;
    }
}

} // namespace F2::html
