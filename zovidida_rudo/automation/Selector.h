#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

class IElement;

// Element queries in the style engine's selector form, the part tests use: compounds of a
// type ("*" or a legacy class name), ".class" and "#name", joined by descendant (space) and
// child (">") combinators; "," separates alternatives. Text that does not parse matches
// nothing.
class TreeQuery {
public:
    static TreeQuery FromString(std::string_view text);

    bool isValid() const { return !m_alternatives.empty(); }
    // The first match, trying the context itself and then its subtree in document order.
    IElement* match(IElement* context) const;
    std::vector<IElement*> matchAll(IElement* context) const;
    bool matches(const IElement* element) const;
    // The canonical text of a parsed query (empty when invalid); parses back to the same query.
    std::string toString() const;

    struct Compound {
        std::string type; // empty: any
        std::string name;
        std::vector<std::string> classes;
    };
    struct Step {
        Compound compound;
        // How this step relates to the step before it: true for ">".
        bool child = false;
    };

private:
    bool matchesFrom(const std::vector<Step>& steps, std::size_t index, const IElement* element) const;

    std::vector<std::vector<Step>> m_alternatives;
};

} // namespace automation
