#include "f2/core/ui/styles/Selector.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "f2/core/css/CSSSyntax.h"
#include "f2/core/element/UIElement.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"

namespace F2::ui::styles {

namespace {

using core::css::equalsIgnoringCase;

using core::css::SelectorMatch;
using core::css::SelectorRelation;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// strtol in base 10, held in 16 bits: out-of-range numbers stop at the nearest bound rather
// than wrapping into another position.
std::int16_t readShort(const char* text)
{
    errno = 0;
    long value = std::strtol(text, nullptr, 10);
    if (value > SHRT_MAX)
        value = SHRT_MAX;
    if (value < SHRT_MIN)
        value = SHRT_MIN;
    return static_cast<std::int16_t>(value);
}

std::string withSign(int value)
{
    return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

struct Keyword {
    std::string_view text;
    int kind;
};

constexpr Keyword Keywords[] = {
    { "root", PseudoClass::Root },
    { "hover", PseudoClass::Hover },
    { "focus", PseudoClass::Focus },
    { "disabled", PseudoClass::Disabled },
    { "checked", PseudoClass::Checked },
    { "down", PseudoClass::Down },
    { "selected", PseudoClass::Selected },
    { "collapsed", PseudoClass::Collapsed },
    { "expanded", PseudoClass::Expanded },
    { "alternate-row", PseudoClass::AlternateRow },
    { "first-child", PseudoClass::FirstChild },
    { "last-child", PseudoClass::LastChild },
    { "nth-child(", PseudoClass::NthChild },
    { "nth-last-child(", PseudoClass::NthLastChild },
    { "only-child", PseudoClass::OnlyChild },
    { "empty", PseudoClass::Empty },
    { "header-row", PseudoClass::HeaderRow },
    { "not(", PseudoClass::Not },
};

bool stateFlag(UIElement* element, UIElement::StyleState state)
{
    // Registered before the flag is read, so a later change of the state restyles the element
    // even when this test fails now.
    element->setHasSeparateStyleState(state);
    const UIElement::Styling& s = element->styling();
    switch (state) {
    case UIElement::Hover:
        return s.hover;
    case UIElement::Focus:
        return s.focus;
    case UIElement::Disabled:
        return s.disabled;
    case UIElement::Checked:
        return s.checked;
    case UIElement::Down:
        return s.down;
    case UIElement::Selected:
        return s.selected;
    case UIElement::Expanded:
        return s.expanded;
    }
    return false;
}

bool headerRow(const UIElement* element)
{
    const UIElement::Styling* s = element->getStyling();
    return s && s->headerRow;
}

} // namespace

// ---- NthChildArgument ----

NthChildArgument NthChildArgument::Parse(const char* text)
{
    NthChildArgument argument;
    if (!text)
        return argument;
    if (equalsIgnoringCase(text, "even"))
        return { 2, 0 };
    if (equalsIgnoringCase(text, "odd"))
        return { 2, 1 };
    const char* n = std::strchr(text, 'n');
    if (!n) {
        argument.b = readShort(text);
    } else if (n == text) {
        argument.a = 1;
        argument.b = readShort(n + 1);
    } else if (n == text + 1 && (text[0] == '+' || text[0] == '-')) {
        argument.a = text[0] == '-' ? -1 : 1;
        argument.b = readShort(n + 1);
    } else {
        argument.a = readShort(text);
        argument.b = readShort(n + 1);
    }
    return argument;
}

std::string NthChildArgument::toString() const
{
    const std::string tail = b != 0 ? withSign(b) : std::string();
    if (a == -1)
        return "-n" + tail;
    if (a == 1)
        return "n" + tail;
    if (a == 0)
        return b != 0 ? std::to_string(b) : std::string();
    return std::to_string(a) + "n" + tail;
}

// ---- PseudoClass ----

bool PseudoClass::matches(UIElement* element) const
{
    switch (kind) {
    case None:
        return true;
    case Root:
        return false;
    case Hover:
        return stateFlag(element, UIElement::Hover);
    case Focus:
        return stateFlag(element, UIElement::Focus);
    case Disabled:
        return stateFlag(element, UIElement::Disabled);
    case Checked:
        return stateFlag(element, UIElement::Checked);
    case Down:
        return stateFlag(element, UIElement::Down);
    case Selected:
        return stateFlag(element, UIElement::Selected);
    case Collapsed:
        return !stateFlag(element, UIElement::Expanded);
    case Expanded:
        return stateFlag(element, UIElement::Expanded);
    case AlternateRow: {
        const UIElement::Styling* s = element->getStyling();
        return s && !s->headerRow && s->alternateRow;
    }
    case FirstChild:
        return !headerRow(element) && element->matchesChildPseudoClass(0, 1);
    case LastChild:
        return !headerRow(element) && element->matchesReversedPseudoClass(0, 1);
    case NthChild:
        return !headerRow(element) && element->matchesChildPseudoClass(argument.a, argument.b);
    case NthLastChild:
        return !headerRow(element) && element->matchesReversedPseudoClass(argument.a, argument.b);
    case OnlyChild: {
        UIElement* parent = element->getStylingParent();
        return parent && parent->getChildrenWithProxy().size() == 1;
    }
    case Empty:
        return element->getChildrenWithProxy().empty();
    case HeaderRow:
        return headerRow(element);
    case Not:
        element->styling().dependsOnClasses = true;
        return !(innerSelector && innerSelector->matches(element, ClassListOnly));
    }
    return true;
}

std::string PseudoClass::toString() const
{
    switch (kind) {
    case NthChild:
        return ":nth-child(" + argument.toString() + ")";
    case NthLastChild:
        return ":nth-last-child(" + argument.toString() + ")";
    case Not:
        return ":not(" + (innerSelector ? innerSelector->getSelectorString() : std::string()) + ")";
    default:
        break;
    }
    for (const auto& keyword : Keywords)
        if (keyword.kind == kind)
            return ":" + std::string(keyword.text);
    return {};
}

// ---- SubSelector ----

bool SubSelector::AttributeMatch::matchesAttribute(UIElement* element) const
{
    const std::string text = element->getAttributeValue(attributeName);
    switch (op) {
    case 1:
        return text == value;
    case 2:
        return false;
    case 3: {
        // Only the first occurrence is tried.
        const std::size_t at = text.find(value);
        if (at == std::string::npos)
            return false;
        const std::size_t after = at + value.size();
        return (at == 0 || isSpace(text[at - 1])) && (after == text.size() || isSpace(text[after]));
    }
    case 4:
        return text == value
            || (text.size() > value.size() && text.compare(0, value.size(), value) == 0 && text[value.size()] == '-');
    case 5:
        return value.empty() || text.find(value) != std::string::npos;
    case 6:
        return MVStringUtils::startsWith(text, value);
    case 7:
        return MVStringUtils::endsWith(text, value);
    default:
        return true;
    }
}

bool SubSelector::possiblyMatches(UIElement* element, ClassesMatchMode mode) const
{
    if (hasTypeName() && !(m_typeName == std::string_view("*")) && !(element->getType() == m_typeName))
        return false;
    // A "*" compound still applies its name and class tests: the universal type says nothing
    // about them.
    if (hasID() && !(element->getName() == m_name))
        return false;
    if (hasClassName()) {
        if (mode == ClassListOrLegacyClass && element->getLegacyClassName() == m_className)
            return true;
        return element->hasClass(m_className);
    }
    return true;
}

bool SubSelector::matches(UIElement* element, ClassesMatchMode mode) const
{
    if (!possiblyMatches(element, mode))
        return false;
    for (const auto& pseudo : m_pseudoClasses)
        if (!pseudo.matches(element))
            return false;
    if (m_attributeTests)
        for (const auto& test : *m_attributeTests)
            if (test.op != 0 && !test.matchesAttribute(element))
                return false;
    return true;
}

std::pair<UIElement*, const SubSelector*> SubSelector::findNextMatch(UIElement* element, ClassesMatchMode mode) const
{
    const SubSelector* next = m_next.get();
    if (!next)
        return { nullptr, nullptr };
    switch (m_relation) {
    case Child: {
        UIElement* parent = element->getStylingParent();
        if (parent && next->matches(parent, mode))
            return { parent, next };
        return { nullptr, nullptr };
    }
    case Descendant:
        // The nearest matching ancestor only: matching never backtracks.
        for (UIElement* ancestor = element->getStylingParent(); ancestor; ancestor = ancestor->getStylingParent())
            if (next->matches(ancestor, mode))
                return { ancestor, next };
        return { nullptr, nullptr };
    case Adjacent:
    case General: {
        UIElement* parent = element->getParentWithProxy();
        if (!parent)
            return { nullptr, nullptr };
        UIElement* stylingParent = element->getStylingParent();
        UIElement* previous = nullptr;
        for (UIElement* child : parent->getChildrenWithProxy()) {
            if (child->getStylingParent() != stylingParent)
                continue;
            const bool candidate = next->possiblyMatches(child, mode);
            if (candidate && (child != element || m_relation == General))
                child->styling().siblingRestyle = true;
            if (child == element)
                break;
            if (m_relation == General && candidate && next->matches(child, mode))
                return { child, next };
            previous = child;
        }
        if (m_relation == Adjacent && previous && next->matches(previous, mode))
            return { previous, next };
        return { nullptr, nullptr };
    }
    default:
        return { nullptr, nullptr };
    }
}

std::string SubSelector::getSubSelectorString() const
{
    std::string text = m_typeName.isNull() ? std::string() : m_typeName.str();
    if (hasClassName())
        text += "." + m_className.str();
    if (hasID())
        text += "#" + m_name.str();
    for (const auto& pseudo : m_pseudoClasses)
        text += pseudo.toString();
    if (m_attributeTests) {
        static const char* const Operators[] = { "", "=", "", "~=", "|=", "*=", "^=", "$=" };
        for (const auto& test : *m_attributeTests)
            if (test.op != 2 && test.op >= 1 && test.op <= 7)
                text += "[" + test.attributeName + Operators[test.op] + "\"" + test.value + "\"]";
    }
    if (m_next && m_relation >= Child && m_relation <= General) {
        static const char* const Separators[] = { "", " > ", " ", " + ", " ~ " };
        return m_next->getSubSelectorString() + Separators[m_relation] + text;
    }
    return text;
}

PseudoClass SubSelector::GetPseudoClass(const core::css::SimpleSelector& item)
{
    PseudoClass pseudo;
    for (const auto& keyword : Keywords) {
        if (!equalsIgnoringCase(item.value, keyword.text))
            continue;
        pseudo.kind = keyword.kind;
        if (pseudo.kind == PseudoClass::NthChild || pseudo.kind == PseudoClass::NthLastChild)
            pseudo.argument = NthChildArgument::Parse(item.argument.c_str());
        if (pseudo.kind == PseudoClass::Not && !item.selectorList.empty())
            pseudo.innerSelector = std::make_unique<Selector>(item.selectorList.front());
        return pseudo;
    }
    GetLogger()->error("Unknown pseudoclass ':{}'", item.value);
    return pseudo;
}

// ---- Selector ----

Selector::Selector(const core::css::SelectorChain& chain)
    : m_specificity(chain.specificity())
{
    StringPool& pool = GetMainStringPool();
    SubSelector* current = &m_base;
    for (const auto& item : chain.items) {
        switch (item.match) {
        case SelectorMatch::Tag:
            current->m_typeName = item.name.empty() ? StringPool::StringRef() : pool.store(item.name);
            break;
        case SelectorMatch::Id:
            current->m_name = pool.store(item.value);
            break;
        case SelectorMatch::Class:
            // Only the last class of a compound counts.
            current->m_className = pool.store(item.value);
            break;
        case SelectorMatch::PseudoClass: {
            PseudoClass pseudo = SubSelector::GetPseudoClass(item);
            if (pseudo.kind != PseudoClass::None)
                current->m_pseudoClasses.push_back(std::move(pseudo));
            break;
        }
        case SelectorMatch::AttributeExact:
        case SelectorMatch::AttributeSet:
        case SelectorMatch::AttributeList:
        case SelectorMatch::AttributeHyphen:
        case SelectorMatch::AttributeContain:
        case SelectorMatch::AttributeBegin:
        case SelectorMatch::AttributeEnd: {
            if (!current->m_attributeTests)
                current->m_attributeTests = std::make_unique<std::vector<SubSelector::AttributeMatch>>();
            const int op = static_cast<int>(item.match) - static_cast<int>(SelectorMatch::AttributeExact) + 1;
            current->m_attributeTests->push_back({ op, item.name, item.value });
            break;
        }
        default:
            GetLogger()->critical("Unsupported selector match type");
            break;
        }
        int relation = SubSelector::NoRelation;
        switch (item.relation) {
        case SelectorRelation::None:
            break;
        case SelectorRelation::Descendant:
            relation = SubSelector::Descendant;
            break;
        case SelectorRelation::Child:
            relation = SubSelector::Child;
            break;
        case SelectorRelation::DirectAdjacent:
            relation = SubSelector::Adjacent;
            break;
        case SelectorRelation::IndirectAdjacent:
            relation = SubSelector::General;
            break;
        }
        if (relation != SubSelector::NoRelation) {
            current->m_relation = relation;
            current->m_next = std::make_unique<SubSelector>();
            current = current->m_next.get();
        }
    }
    m_text = m_base.getSubSelectorString();
}

std::unique_ptr<Selector> Selector::CreateSelector(std::string_view text)
{
    const auto parsed = core::css::CSSSyntax::ParseSelectors(text);
    for (const auto& error : parsed.errors)
        GetLogger()->critical("[{}] Style parsing error {}: {}", text, error.line, error.message);
    if (parsed.selectors.empty())
        return nullptr;
    return std::make_unique<Selector>(parsed.selectors.front());
}

bool Selector::matches(UIElement* element, ClassesMatchMode mode) const
{
    if (!element || !m_base.matches(element, mode))
        return false;
    const SubSelector* compound = &m_base;
    while (compound->getNext()) {
        const auto [next, nextCompound] = compound->findNextMatch(element, mode);
        if (!next)
            return false;
        element = next;
        compound = nextCompound;
    }
    return true;
}

bool Selector::isRootRule() const
{
    return m_base.isSimple() && m_base.getPseudoClasses().size() == 1
        && m_base.getPseudoClasses().front().kind == PseudoClass::Root;
}

} // namespace F2::ui::styles
