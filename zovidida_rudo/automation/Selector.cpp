#include "automation/Selector.h"

#include <algorithm>
#include <cctype>

#include "automation/Element.h"

namespace automation {
namespace {

bool isIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

// Reads one identifier at pos; empty when none starts there.
std::string readIdent(std::string_view text, std::size_t& pos)
{
    const std::size_t start = pos;
    while (pos < text.size() && isIdentChar(text[pos]))
        ++pos;
    return std::string(text.substr(start, pos - start));
}

void skipSpaces(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
}

bool parseCompound(std::string_view text, std::size_t& pos, TreeQuery::Compound& out)
{
    bool any = false;
    if (pos < text.size() && text[pos] == '*') {
        ++pos;
        any = true;
    } else {
        out.type = readIdent(text, pos);
        any = !out.type.empty();
    }
    while (pos < text.size() && (text[pos] == '.' || text[pos] == '#')) {
        const char marker = text[pos++];
        std::string ident = readIdent(text, pos);
        if (ident.empty())
            return false;
        if (marker == '.')
            out.classes.push_back(std::move(ident));
        else if (out.name.empty())
            out.name = std::move(ident);
        else
            return false;
        any = true;
    }
    return any;
}

bool parseAlternative(std::string_view text, std::vector<TreeQuery::Step>& steps)
{
    std::size_t pos = 0;
    skipSpaces(text, pos);
    bool child = false;
    while (pos < text.size()) {
        TreeQuery::Step step;
        step.child = child;
        if (!parseCompound(text, pos, step.compound))
            return false;
        steps.push_back(std::move(step));
        const std::size_t before = pos;
        skipSpaces(text, pos);
        child = false;
        if (pos < text.size() && text[pos] == '>') {
            child = true;
            ++pos;
            skipSpaces(text, pos);
            if (pos >= text.size())
                return false;
        } else if (pos < text.size() && pos == before) {
            return false; // two compounds need a combinator between them
        }
    }
    return !steps.empty() && !child;
}

bool compoundMatches(const TreeQuery::Compound& compound, const IElement* element)
{
    if (!compound.type.empty()) {
        const char* type = element->legacyClassName();
        if (!type || compound.type != type)
            return false;
    }
    if (!compound.name.empty() && compound.name != element->name())
        return false;
    const auto& classes = element->classList();
    for (const auto& wanted : compound.classes) {
        if (std::find(classes.begin(), classes.end(), wanted) == classes.end())
            return false;
    }
    return true;
}

template <typename Visit>
bool walk(IElement* element, Visit& visit)
{
    if (visit(element))
        return true;
    for (IElement* child : element->children()) {
        if (walk(child, visit))
            return true;
    }
    return false;
}

} // namespace

TreeQuery TreeQuery::FromString(std::string_view text)
{
    TreeQuery query;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        std::vector<Step> steps;
        if (!parseAlternative(text.substr(start, end - start), steps))
            return TreeQuery();
        query.m_alternatives.push_back(std::move(steps));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return query;
}

bool TreeQuery::matchesFrom(const std::vector<Step>& steps, std::size_t index, const IElement* element) const
{
    if (!compoundMatches(steps[index].compound, element))
        return false;
    if (index == 0)
        return true;
    if (steps[index].child) {
        const IElement* parent = element->parent();
        return parent && matchesFrom(steps, index - 1, parent);
    }
    for (const IElement* ancestor = element->parent(); ancestor; ancestor = ancestor->parent()) {
        if (matchesFrom(steps, index - 1, ancestor))
            return true;
    }
    return false;
}

bool TreeQuery::matches(const IElement* element) const
{
    for (const auto& steps : m_alternatives) {
        if (matchesFrom(steps, steps.size() - 1, element))
            return true;
    }
    return false;
}

IElement* TreeQuery::match(IElement* context) const
{
    if (!context || !isValid())
        return nullptr;
    IElement* found = nullptr;
    auto visit = [&](IElement* element) {
        if (!matches(element))
            return false;
        found = element;
        return true;
    };
    walk(context, visit);
    return found;
}

std::vector<IElement*> TreeQuery::matchAll(IElement* context) const
{
    std::vector<IElement*> found;
    if (!context || !isValid())
        return found;
    auto visit = [&](IElement* element) {
        if (matches(element))
            found.push_back(element);
        return false;
    };
    walk(context, visit);
    return found;
}

std::string TreeQuery::toString() const
{
    std::string text;
    for (std::size_t a = 0; a < m_alternatives.size(); ++a) {
        if (a)
            text += ", ";
        const auto& steps = m_alternatives[a];
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (i)
                text += steps[i].child ? " > " : " ";
            const Compound& compound = steps[i].compound;
            text += compound.type.empty() ? "*" : compound.type;
            if (!compound.name.empty())
                text += "#" + compound.name;
            for (const auto& name : compound.classes)
                text += "." + name;
        }
    }
    return text;
}

} // namespace automation
