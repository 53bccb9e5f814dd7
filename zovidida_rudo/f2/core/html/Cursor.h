#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace F2::html {

// The platform cursor numbers the application core takes: 0 arrow, 1 open hand, 2 closed
// hand, 3 pointing hand, 4 left-right resize, 5 up-down resize, 6 crosshair, 7 I-beam, 8 not
// allowed.
using SystemCursor = std::uint32_t;

// The cursor property of a tag, and the three operations that set the platform cursor.
class Cursor {
public:
    enum Type : int {
        AUTO = 0,
        DEFAULT = 1,
        POINTER = 2,
        GRAB = 3,
        GRABBING = 4,
        COL_RESIZE = 5,
        ROW_RESIZE = 6,
        ALL_SCROLL = 7,
        INHERIT = 8,
    };

    void initialize(Type type) { m_current = m_initial = type; }
    // A keyword outside the table leaves the initial value as it was.
    void readStyle(const std::string& keyword);
    void assign(Type parentCurrent) { m_current = m_initial == INHERIT ? parentCurrent : m_initial; }
    Type getCurrent() const { return m_current; }
    Type getInitial() const { return m_initial; }

    void applyCursor() const { applyCursor(m_current); }
    static void applyCursor(Type type);
    static void restoreCursor();
    static void resetCursor() { applyCursor(DEFAULT); }

    // Where platform cursors go: the application core's setCursor once the client wires it;
    // nothing is called while none is set. Frame thread only.
    static void setSystemCursorHandler(std::function<void(SystemCursor)> handler);

private:
    Type m_current = AUTO;
    Type m_initial = AUTO;
};

// The platform cursor the rich-text engine set last; 0 at start. Frame thread only.
extern SystemCursor prevSystemCursor;

} // namespace F2::html
