#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The style text parser: style sheets, selector lists and value lists. Its output is plain data
// owned by the caller; nothing refers back into the parsed text.
namespace F2::core::css {

// CSS keywords and names compare case-insensitively in ASCII only, whatever the locale.
inline bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}


// Deeper nesting (blocks, functions, negations) than this fails the parse; it bounds the
// parser's recursion on hostile input.
inline constexpr int MaxNesting = 32;
// Longer text is refused outright.
inline constexpr std::size_t MaxInputLength = 16u << 20;

struct ParseError {
    std::uint32_t line = 0;
    std::string message;
};

// One value of a declaration or value text.
struct Value {
    enum class Unit : std::uint8_t {
        Number,
        Percentage,
        Em,
        Ex,
        Px,
        Cm,
        Mm,
        In,
        Pt,
        Pc,
        Deg,
        Rad,
        Grad,
        Turn,
        Ms,
        S,
        Hz,
        KHz,
        Rem,
        Ch,
        Vw,
        Vh,
        Vmin,
        Vmax,
        Dppx,
        Dpi,
        Dpcm,
        Fr,
        String,
        Uri,
        Ident,
        Hash,
        UnicodeRange,
        Function,
        Operator,
    };

    Unit unit = Unit::Number;
    // Numbers: written as an integer (no "." and no exponent).
    bool isInteger = false;
    // Operators: the character ("," or "/" and the like).
    char op = 0;
    double number = 0;
    // Numeric units: the raw text ("50%", "20ms"). String: unescaped, without quotes. Uri: the
    // address. Ident: the name. Hash: the text without "#". UnicodeRange: the raw text.
    // Function: the name with its "(" ("rgba(").
    std::string text;
    // Function arguments, commas included as operators.
    std::vector<Value> arguments;

    bool isNumeric() const { return unit <= Unit::Fr; }
    // The number as an integer, truncated toward zero, when it is finite and fits.
    std::optional<std::int64_t> toInteger() const;
};

enum class SelectorMatch : std::uint8_t {
    Tag,
    Id,
    Class,
    PseudoClass,
    PseudoElement,
    PagePseudoClass,
    AttributeExact, // [a=v]
    AttributeSet, // [a]
    AttributeList, // [a~=v]
    AttributeHyphen, // [a|=v]
    AttributeContain, // [a*=v]
    AttributeBegin, // [a^=v]
    AttributeEnd, // [a$=v]
};

enum class SelectorRelation : std::uint8_t {
    None, // the next item belongs to the same compound
    Descendant,
    Child,
    DirectAdjacent, // +
    IndirectAdjacent, // ~
};

struct SelectorChain;

// One simple selector of a chain.
struct SimpleSelector {
    SelectorMatch match = SelectorMatch::Tag;
    // On the last item of a compound: the combinator joining it to the compound on its left.
    SelectorRelation relation = SelectorRelation::None;
    // Tag: the type name ("*" for any). Attribute kinds: the attribute name.
    std::string name;
    // Id and class: the name. Pseudo-classes and pseudo-elements: the keyword, functional ones
    // with their "(" ("nth-child("). Attribute kinds: the value.
    std::string value;
    // Functional pseudo-classes other than negation: the argument text, trimmed ("2n+1").
    std::string argument;
    // Negation: the selectors inside it.
    std::vector<SelectorChain> selectorList;
};

// One complex selector: the rightmost compound first, each compound's items in source order
// (the type name first); the last item of each compound carries its relation to the left.
struct SelectorChain {
    std::vector<SimpleSelector> items;

    // ids 0x10000, classes, attributes and pseudo-classes 0x100, a type other than "*" 1; each
    // of the three bytes stops at 0xFF.
    std::uint64_t specificity() const;
};

using SelectorList = std::vector<SelectorChain>;

struct MediaExpression {
    std::string feature;
    // The value's text as written, trimmed; none for "(feature)" alone.
    std::optional<std::string> value;
};

struct MediaQueryData {
    enum class Restrictor : std::uint8_t { None, Only, Not };
    Restrictor restrictor = Restrictor::None;
    // Empty when the query names only expressions.
    std::string mediaType;
    std::vector<MediaExpression> expressions;
};

using MediaList = std::vector<MediaQueryData>;

struct Declaration {
    std::string property;
    std::vector<Value> values;
    bool important = false;
};

struct Rule {
    enum class Kind : std::uint8_t { Style, Media, FontFace, Page, Keyframes, Charset, Supports, Unknown };
    Kind kind = Kind::Style;
    // At-rules: the name without "@" ("media", "font-face"); empty for a style rule.
    std::string name;
    SelectorList selectors;
    std::vector<Declaration> declarations;
    // Media rules: the list and the rules of the block.
    MediaList media;
    std::vector<Rule> rules;
};

struct Import {
    std::string href;
    MediaList media;
};

struct ParsedStyleSheet {
    std::vector<Import> imports;
    std::vector<Rule> rules;
    std::vector<ParseError> errors;
    // False when the text was refused as a whole (too long or nested too deeply).
    bool complete = true;
};

struct ParsedSelectors {
    SelectorList selectors;
    std::vector<ParseError> errors;
};

struct ParsedValues {
    // None after a syntax error.
    std::optional<std::vector<Value>> values;
    std::vector<ParseError> errors;
};

struct ParsedMediaList {
    MediaList media;
    std::vector<ParseError> errors;
};

class CSSSyntax {
public:
    static ParsedStyleSheet ParseStyleSheet(std::string_view text);
    // A comma-separated selector list; any error drops the whole list.
    static ParsedSelectors ParseSelectors(std::string_view text);
    // A blank- or comma-separated value list, as on the right of a declaration.
    static ParsedValues ParseValues(std::string_view text);
    // The prelude of an "@media" rule.
    static ParsedMediaList ParseMediaList(std::string_view text);
};

} // namespace F2::core::css
