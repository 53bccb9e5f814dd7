#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace F2::html {

// The tags the rich-text engine knows. 0 is an element it does not support, 2 a text run.
enum TagId : std::int32_t {
    UNKNOWN = 0,
    ROOT = 1,
    TEXT = 2,
    H1 = 3,
    H2 = 4,
    H3 = 5,
    H4 = 6,
    H5 = 7,
    H6 = 8,
    P = 9,
    BR = 10,
    B = 11,
    U = 12,
    S = 13,
    SPAN = 14,
    STRONG = 15,
    IMG = 16,
    A = 17,
    PRE = 18,
    UL = 19,
    OL = 20,
    LI = 21,
    DIV = 22,
    VIDEO = 23,
    BLOCKQUOTE = 24,
    I = 25,
    EM = 26,
    SUP = 27,
    SUB = 28,
};

// A set of declarations: property name to value text.
using Declarations = std::unordered_map<std::string, std::string>;

// The engine's fixed vocabulary. Documents, inline styles and style classes that spell a name
// otherwise have no effect, so every stage compares against these texts.
namespace css {

struct TagName {
    // Built on first use (a function-local static), so no other file's static initialiser
    // can see it half made.
    static const std::unordered_map<int, std::string>& ID_TO_STRING();
    // The name of the id; empty for an id outside the table.
    static std::string idToString(int id);
    // The id of the first entry whose name is exactly `name`; 0 when none.
    static int stringToId(const std::string& name);
};

struct StyleName {
    static constexpr const char* WIDTH = "width";
    static constexpr const char* HEIGHT = "height";
    static constexpr const char* DISPLAY = "display";
    static constexpr const char* COLOR = "color";
    static constexpr const char* BACKGROUND = "background";
    static constexpr const char* MARGIN = "margin";
    static constexpr const char* MARGIN_TOP = "margin-top";
    static constexpr const char* MARGIN_RIGHT = "margin-right";
    static constexpr const char* MARGIN_BOTTOM = "margin-bottom";
    static constexpr const char* MARGIN_LEFT = "margin-left";
    static constexpr const char* PADDING = "padding";
    static constexpr const char* PADDING_TOP = "padding-top";
    static constexpr const char* PADDING_RIGHT = "padding-right";
    static constexpr const char* PADDING_BOTTOM = "padding-bottom";
    static constexpr const char* PADDING_LEFT = "padding-left";
    static constexpr const char* BORDER = "border";
    static constexpr const char* BORDER_TOP = "border-top";
    static constexpr const char* BORDER_RIGHT = "border-right";
    static constexpr const char* BORDER_BOTTOM = "border-bottom";
    static constexpr const char* BORDER_LEFT = "border-left";
    static constexpr const char* LINE_HEIGHT = "line-height";
    static constexpr const char* TEXT_ALIGN = "text-align";
    static constexpr const char* VERTICAL_ALIGN = "vertical-align";
    static constexpr const char* FONT_SIZE = "font-size";
    static constexpr const char* FONT_WEIGHT = "font-weight";
    static constexpr const char* TEXT_DECORATION = "text-decoration";
    static constexpr const char* CURSOR = "cursor";
    static constexpr const char* WORD_WRAP = "word-wrap";
    static constexpr const char* LIST_STYLE_TYPE = "list-style-type";
};

struct StyleValue {
    static constexpr const char* AUTO = "auto";
    static constexpr const char* INHERIT = "inherit";
    static constexpr const char* PERCENT = "%";
    static constexpr const char* EM = "em";
    static constexpr const char* PIXELS = "px";
    static constexpr const char* LEFT = "left";
    static constexpr const char* RIGHT = "right";
    static constexpr const char* TOP = "top";
    static constexpr const char* BOTTOM = "bottom";
    static constexpr const char* CENTER = "center";
    static constexpr const char* JUSTIFY = "justify";
    static constexpr const char* BLOCK = "block";
    static constexpr const char* INLINE = "inline";
    static constexpr const char* INLINE_BLOCK = "inline-block";
    static constexpr const char* NONE = "none";
    static constexpr const char* START = "start";
    static constexpr const char* END = "end";
    static constexpr const char* MIDDLE = "middle";
    static constexpr const char* BASELINE = "baseline";
    static constexpr const char* NORMAL = "normal";
    static constexpr const char* BOLD = "bold";
    static constexpr const char* LIGHTER = "lighter";
    static constexpr const char* UNDERLINE = "underline";
    static constexpr const char* OVERLINE = "overline";
    static constexpr const char* LINE_THROUGH = "line-through";
    static constexpr const char* SOLID = "solid";
    static constexpr const char* DOTTED = "dotted";
    static constexpr const char* DASHED = "dashed";
    static constexpr const char* POINTER = "pointer";
    static constexpr const char* GRAB = "grab";
    static constexpr const char* GRABBING = "grabbing";
    static constexpr const char* COL_RESIZE = "col-resize";
    static constexpr const char* ROW_RESIZE = "row-resize";
    static constexpr const char* ALL_SCROLL = "all-scroll";
    static constexpr const char* DEFAULT = "default";
    static constexpr const char* BREAK_WORD = "break-word";
    static constexpr const char* DISC = "disc";
    static constexpr const char* SQUARE = "square";
    static constexpr const char* DECIMAL = "decimal";
};

struct AttributeName {
    static constexpr const char* SRC = "src";
    static constexpr const char* ALT = "alt";
    static constexpr const char* STYLE = "style";
    static constexpr const char* ID = "id";
    static constexpr const char* CLASS = "class";
    static constexpr const char* HREF = "href";
    static constexpr const char* POSTER = "poster";
    static constexpr const char* AUTOPLAY = "autoplay";
    static constexpr const char* CONTROLS = "controls";
    static constexpr const char* LOOP = "loop";
    static constexpr const char* MUTED = "muted";
    static constexpr const char* PRELOAD = "preload";
};

struct ClassSelector {
    static constexpr const char* ALL_ELEMENTS = "*";
    static constexpr const char* HOVER = ":hover";
};

// Adds the declarations of a style attribute's text to `declarations`; a name already in the
// map keeps its value. When `order` is given, the names added are appended to it in text
// order, so that a later step can apply a shorthand and its longhands in the order written
// rather than in the map's order.
void parseStyle(const std::string& text, Declarations& declarations, std::vector<std::string>* order = nullptr);

} // namespace css
} // namespace F2::html
