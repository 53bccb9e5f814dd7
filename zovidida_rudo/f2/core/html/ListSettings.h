#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "f2/core/html/Word.h"

namespace F2::html {

// The list-style-type of a tag, its position in its list and the marker word shown in front
// of an li.
class ListSettings {
public:
    enum Type : int { DEFAULT = 0, NONE = 1, DISC = 2, SQUARE = 3, DECIMAL = 4, INHERIT = 5 };

    ListSettings();

    void initialize(Type type);
    // Unknown keywords give "default". Returns the new initial type.
    Type readStyleType(const std::string& keyword);
    void assign(Type parentType, int parentTagId);
    void makeWord();

    void setItemIndex(std::uint32_t index) { m_itemIndex = index; }
    std::uint32_t getItemIndex() const { return m_itemIndex; }
    Type getType() const { return m_type; }
    Type getInitialType() const { return m_initialType; }
    std::shared_ptr<Word> getIndexWord() const { return m_word; }

private:
    std::uint32_t m_itemIndex = 0;
    Type m_type = DEFAULT;
    Type m_initialType = DEFAULT;
    std::shared_ptr<Word> m_word;
};

} // namespace F2::html
