#pragma once

#include <cstdint>
#include <string>

namespace F2::html {

// The vertical-align property of a tag.
class VerticalAlign {
public:
    enum Type : std::int32_t { TOP = 0, MIDDLE = 1, BOTTOM = 2, INHERIT = 3 };

    // "top", "middle", "bottom" and "baseline" (as bottom), "inherit"; other texts change nothing.
    void readStyleAlign(const std::string& text);
    void assign(Type parentType) { m_current = m_initial == INHERIT ? parentType : m_initial; }
    Type getCurrent() const { return m_current; }

private:
    Type m_current = BOTTOM;
    Type m_initial = BOTTOM; // baseline
};

// The word-wrap property of a tag.
class WordSettings {
public:
    enum Wrap : std::int32_t { NORMAL = 0, BREAK_WORD = 1, INHERIT = 2 };

    void initializeWrap(Wrap wrap) { m_current = m_initial = wrap; }
    void readWordWrap(const std::string& text);
    void assignWordWrap(Wrap parentWrap) { m_current = m_initial == INHERIT ? parentWrap : m_initial; }
    Wrap getWrap() const { return m_current; }

private:
    Wrap m_current = NORMAL;
    Wrap m_initial = INHERIT;
};

} // namespace F2::html
