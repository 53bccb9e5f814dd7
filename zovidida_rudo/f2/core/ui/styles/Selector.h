#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "f2/core/element/StringPool.h"

namespace F2 {
class UIElement;
}

namespace F2::core::css {
struct SelectorChain;
struct SimpleSelector;
} // namespace F2::core::css

namespace F2::ui::styles {

// How a class test reads an element: style rules look at its class list only; tree queries
// also accept the legacy class name.
enum ClassesMatchMode : int {
    ClassListOnly = 0,
    ClassListOrLegacyClass = 1,
};

// The positions a·k + b, k = 0, 1, 2, ... of "nth-child(" and "nth-last-child(".
struct NthChildArgument {
    std::int16_t a = 0;
    std::int16_t b = 0;

    static NthChildArgument Parse(const char* text);
    std::string toString() const;
};

class Selector;

struct PseudoClass {
    enum Kind : int {
        None = 0,
        Root,
        Hover,
        Focus,
        Disabled,
        Checked,
        Down,
        Selected,
        Collapsed,
        Expanded,
        AlternateRow,
        FirstChild,
        LastChild,
        NthChild,
        NthLastChild,
        OnlyChild,
        Empty,
        HeaderRow,
        Not,
    };

    int kind = None;
    NthChildArgument argument;
    std::unique_ptr<Selector> innerSelector;

    bool matches(UIElement* element) const;
    std::string toString() const;
};

// One compound: the simple selectors written together without a combinator.
class SubSelector {
public:
    struct AttributeMatch {
        // 1 "=", 2 presence, 3 "~=", 4 "|=", 5 "*=", 6 "^=", 7 "$="; 0 no test.
        int op = 0;
        std::string attributeName;
        std::string value;

        bool matchesAttribute(UIElement* element) const;
    };

    // 0 none (leftmost compound), 1 child, 2 descendant, 3 adjacent sibling, 4 general sibling.
    enum Relation : int { NoRelation = 0, Child = 1, Descendant = 2, Adjacent = 3, General = 4 };

    SubSelector() = default;
    SubSelector(const SubSelector&) = delete;
    SubSelector& operator=(const SubSelector&) = delete;

    bool hasTypeName() const { return !m_typeName.isNull() && !m_typeName.empty(); }
    bool hasClassName() const { return !m_className.isNull() && !m_className.empty(); }
    bool hasID() const { return !m_name.isNull() && !m_name.empty(); }
    bool hasPseudoClass() const
    {
        return !m_pseudoClasses.empty() && m_pseudoClasses.front().kind != PseudoClass::Root;
    }
    bool isSimple() const { return !m_next; }

    const StringPool::StringRef& getTypeName() const { return m_typeName; }
    const StringPool::StringRef& getClassName() const { return m_className; }
    const StringPool::StringRef& getName() const { return m_name; }
    const std::vector<PseudoClass>& getPseudoClasses() const { return m_pseudoClasses; }
    int getRelation() const { return m_relation; }
    const SubSelector* getNext() const { return m_next.get(); }

    // The type, name and class tests.
    bool possiblyMatches(UIElement* element, ClassesMatchMode mode) const;
    // Every test of the compound.
    bool matches(UIElement* element, ClassesMatchMode mode) const;
    // From an element matching this compound, the element the next compound must match, and
    // that compound; both null when no element fits.
    std::pair<UIElement*, const SubSelector*> findNextMatch(UIElement* element, ClassesMatchMode mode) const;
    // This compound's text after those of the compounds to its left.
    std::string getSubSelectorString() const;

    // Null kind (0) for a keyword the table lacks, which is logged.
    static PseudoClass GetPseudoClass(const core::css::SimpleSelector& item);

private:
    friend class Selector;

    StringPool::StringRef m_typeName;
    StringPool::StringRef m_className;
    StringPool::StringRef m_name;
    std::vector<PseudoClass> m_pseudoClasses;
    int m_relation = NoRelation;
    std::unique_ptr<std::vector<AttributeMatch>> m_attributeTests;
    std::unique_ptr<SubSelector> m_next;
};

// One selector of a style rule or a tree query, ready to be tested against elements. Matching
// registers the states an element's styling depends on and leaves sibling and negation marks.
class Selector {
public:
    explicit Selector(const core::css::SelectorChain& chain);
    Selector(const Selector&) = delete;
    Selector& operator=(const Selector&) = delete;

    // The first selector of the text, or null when the text does not parse (errors logged).
    static std::unique_ptr<Selector> CreateSelector(std::string_view text);

    bool matches(UIElement* element, ClassesMatchMode mode) const;

    const std::string& getSelectorString() const { return m_text; }
    const SubSelector& getBaseSubselector() const { return m_base; }
    std::uint64_t getSpecificity() const { return m_specificity; }
    bool isRootRule() const;

    bool isSimple() const { return m_base.isSimple(); }
    bool hasTypeName() const { return m_base.hasTypeName(); }
    bool hasClassName() const { return m_base.hasClassName(); }
    bool hasID() const { return m_base.hasID(); }
    bool hasPseudoClass() const { return m_base.hasPseudoClass(); }

private:
    SubSelector m_base;
    std::uint64_t m_specificity = 0;
    std::string m_text;
};

} // namespace F2::ui::styles
