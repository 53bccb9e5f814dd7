#include "f2/core/ui/VUIParser.h"

#include <algorithm>
#include <cstring>

#include "f2/core/ResourceLoader.h"
#include "f2/core/element/TypeInfo.h"
#include "f2/core/element/UIElement.h"
#include "f2/core/ui/AttributeValue.h"
#include "f2/core/ui/UITemplate.h"
#include "f2/core/ui/UITemplateCollection.h"
#include "f2/core/ui/UITemplateInstantiation.h"
#include "f2/core/ui/details/Parser.h"
#include "f2/parsing/Allocator.h"
#include "mv/utils/log/Logger.h"

namespace F2::ui {

using namespace details;

namespace {

const VUICommand* commandAt(const VUICommandsList* list, std::size_t index)
{
    return list && index < list->size() ? &(*list)[index] : nullptr;
}

// The decimal number after the first character ("%12" gives 12); saturates.
std::size_t placeholderNumber(const char* text)
{
    std::size_t number = 0;
    if (!text || !*text)
        return 0;
    for (const char* c = text + 1; *c >= '0' && *c <= '9'; ++c) {
        const std::size_t digit = static_cast<std::size_t>(*c - '0');
        if (number > (~std::size_t(0) - digit) / 10)
            return ~std::size_t(0);
        number = number * 10 + digit;
    }
    return number;
}

// An unsigned decimal column; false for anything else.
bool readColumn(const char* text, std::size_t& column)
{
    if (!text || !*text)
        return false;
    std::size_t number = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        const std::size_t digit = static_cast<std::size_t>(*c - '0');
        if (number > (~std::size_t(0) - digit) / 10)
            return false;
        number = number * 10 + digit;
    }
    column = number;
    return true;
}

VUICommandType substitutedKind(VUICommandType kind)
{
    switch (kind) {
    case SET_ELEMENT_NAME_PLACEHOLDER:
        return SET_ELEMENT_NAME;
    case ADD_ATTRIBUTE_PLACEHOLDER_VALUE:
        return ADD_ATTRIBUTE_TEXT_VALUE;
    case SET_BINDING_COL_INDEX_PLACEHOLDER:
        return SET_BINDING_COL_INDEX;
    case SET_BINDING_ROLE_PLACEHOLDER:
        return SET_BINDING_ROLE;
    default:
        return INVALID;
    }
}

// The stack of open elements of one root: 32 levels inside the object, then the heap.
class ElementsStack {
public:
    bool empty() const noexcept { return m_size == 0; }
    UIElement* top() const noexcept { return m_size <= kInline ? m_inline[m_size - 1] : m_more.back(); }
    void push(UIElement* element)
    {
        if (m_size < kInline)
            m_inline[m_size] = element;
        else
            m_more.push_back(element);
        ++m_size;
    }
    void pop()
    {
        if (m_size > kInline)
            m_more.pop_back();
        --m_size;
    }

private:
    static constexpr std::size_t kInline = 32;
    UIElement* m_inline[kInline];
    std::vector<UIElement*> m_more;
    std::size_t m_size = 0;
};

} // namespace

// Counts nesting of template expansion; the outermost scope starts a fresh budget.
class VUIParser::ExpansionScope {
public:
    explicit ExpansionScope(const VUIParser& parser) : m_parser(parser)
    {
        if (m_parser.m_expansionDepth == 0) {
            m_parser.m_expansions = 0;
            m_parser.m_cutReported = false;
        }
        ++m_parser.m_expansionDepth;
    }
    ~ExpansionScope() { --m_parser.m_expansionDepth; }
    ExpansionScope(const ExpansionScope&) = delete;
    ExpansionScope& operator=(const ExpansionScope&) = delete;

private:
    const VUIParser& m_parser;
};

VUIParser::VUIParser()
{
    m_layoutCache.max_load_factor(1.0f);
    m_userStyles.max_load_factor(1.0f);
    m_elementBuilders.max_load_factor(1.0f);
    m_controlBuilders.max_load_factor(1.0f);
}

VUIParser::~VUIParser() = default;

bool VUIParser::registerBuilder(std::string typeName, ElementFactory factory)
{
    return m_elementBuilders.emplace(std::move(typeName), std::move(factory)).second;
}

bool VUIParser::registerControlBuilder(std::string typeName, ControlFactory factory)
{
    return m_controlBuilders.emplace(std::move(typeName), std::move(factory)).second;
}

std::unique_ptr<VUICommandsList> VUIParser::load(const std::string& text, bool expectElements) const
{
    if (text.empty())
        return nullptr;
    parsing::Allocator allocator;
    Parser parser(&allocator, text.data(), text.size());
    if (parser.isFailed()) {
        GetLogger()->critical("{}", parser.getErrorMessage());
        return nullptr;
    }
    if (expectElements && parser.getParsingResultType() != PARSING_RESULT_ELEMENTS) {
        GetLogger()->critical("Unexpected VUI type: list of UIElements expected");
        return nullptr;
    }
    if (!expectElements && parser.getParsingResultType() != PARSING_RESULT_ATTRIBUTES) {
        GetLogger()->critical("Unexpected VUI type: attributes list expected");
        return nullptr;
    }
    return std::make_unique<VUICommandsList>(preprocess(parser.takeCommandsList(), 0));
}

void VUIParser::applyAttribute(UIElement* element, const std::string& name, const AttributeValue& value) const
{
    if (value.hasBindings()) {
        element->addBoundAttribute(name, value);
        return;
    }
    const std::string text = value.getValue();
    if (!element->setAttributeValue(name, text))
        applyUserStyle(element, name, text);
}

bool VUIParser::setAttributes(UIElement* element, const std::string& text) const
{
    const auto list = load(text, false);
    if (!list)
        return false;
    return setAttributes(element, list.get(), 0, nullptr) > 0;
}

std::size_t VUIParser::setAttributes(UIElement* element, const VUICommandsList* list, std::size_t index,
                                     UITemplateInstantiation* instantiation) const
{
    std::size_t count = 0;
    while (const VUICommand* command = commandAt(list, index + count)) {
        if (command->kind != START_ATTRIBUTE)
            break;
        if (!command->text) {
            GetLogger()->error("Detected an attribute with empty name");
            ++count;
            while (const VUICommand* skipped = commandAt(list, index + count)) {
                ++count;
                if (skipped->kind == END_ATTRIBUTE)
                    break;
            }
            break;
        }
        AttributeValue value;
        count += consumeAttribute(list, index + count, value, instantiation);
        if (element)
            applyAttribute(element, command->text, value);
    }
    return count;
}

std::size_t VUIParser::consumeAttribute(const VUICommandsList* list, std::size_t index, AttributeValue& value,
                                        UITemplateInstantiation* instantiation) const
{
    std::size_t i = index + 1;
    while (const VUICommand* command = commandAt(list, i)) {
        switch (command->kind) {
        case ADD_ATTRIBUTE_TEXT_VALUE:
            value.addText(command->text ? command->text : "");
            ++i;
            break;
        case ADD_ATTRIBUTE_PLACEHOLDER_VALUE:
            value.addTemplatePlaceholder(command->text ? command->text : "");
            ++i;
            break;
        case START_BINDING: {
            const char* columnIndex = nullptr;
            const char* columnName = nullptr;
            const char* role = nullptr;
            ++i;
            while (const VUICommand* part = commandAt(list, i)) {
                ++i;
                if (part->kind == END_BINDING)
                    break;
                switch (part->kind) {
                case SET_BINDING_COL_INDEX:
                    columnIndex = part->text;
                    break;
                case SET_BINDING_COL_NAME:
                    columnName = part->text;
                    break;
                case SET_BINDING_ROLE:
                    role = part->text;
                    break;
                default:
                    GetLogger()->error("Unexpected command '{}' while processing binding. Temlated bindings are "
                                       "only available when preprocessed",
                                       getCommandName(part->kind));
                    break;
                }
            }
            std::string roleText = role ? role : "";
            std::size_t column = 0;
            if (columnIndex && *columnIndex) {
                if (readColumn(columnIndex, column)) {
                    value.addAttributeBinding(std::move(roleText), column);
                } else {
                    // A template argument put in place of a column that is not a number: the
                    // binding reads the bound cell itself.
                    GetLogger()->error("Binding column '{}' is not a number", columnIndex);
                    value.addAttributeBinding(std::move(roleText));
                }
            } else if (columnName && *columnName) {
                value.addAttributeBinding(std::move(roleText), std::string(columnName));
            } else {
                value.addAttributeBinding(std::move(roleText));
            }
            break;
        }
        case END_ATTRIBUTE:
            if (instantiation)
                value.setTemplatePlaceholders(instantiation->arguments);
            return i + 1 - index;
        default:
            GetLogger()->error("Unexpected command while processing attribute");
            ++i;
            break;
        }
    }
    return i - index;
}

UIElement* VUIParser::createElement(const char* typeName, bool& isControl) const
{
    isControl = false;
    const std::string name = typeName ? typeName : "";
    if (auto found = m_elementBuilders.find(name); found != m_elementBuilders.end())
        return found->second();
    if (auto found = m_controlBuilders.find(name); found != m_controlBuilders.end()) {
        isControl = true;
        return found->second();
    }
    // Types registered with the element tree's own registry build too.
    UIElement* element = TypeInfo::Create(name);
    isControl = element && dynamic_cast<UIControl*>(element);
    return element;
}

std::size_t VUIParser::consumeNextElement(const VUICommandsList* list, std::size_t index, UIElement** out) const
{
    *out = nullptr;
    std::size_t count = 0;
    ElementsStack stack;
    for (;;) {
        const VUICommand* start = commandAt(list, index + count);
        if (!start || start->kind != START_ELEMENT)
            return count;
        ++count;
        bool isControl = false;
        UIElement* element = createElement(start->text, isControl);
        if (!element) {
            GetLogger()->error("Failed to create element of type '{}'", start->text ? start->text : "");
            // The element and its whole subtree go.
            std::size_t depth = 1;
            while (depth > 0) {
                const VUICommand* skipped = commandAt(list, index + count);
                if (!skipped)
                    break;
                ++count;
                if (skipped->kind == START_ELEMENT)
                    ++depth;
                else if (skipped->kind == END_ELEMENT)
                    --depth;
            }
        } else {
            bool created = false;
            for (bool first = true;; first = false) {
                const VUICommand* command = commandAt(list, index + count);
                if (command && command->kind == SET_ELEMENT_NAME) {
                    // An empty template argument leaves the element without a name.
                    if (command->text)
                        element->setName(command->text);
                    ++count;
                }
                count += setAttributes(element, list, index + count, nullptr);
                if (first && isControl) {
                    static_cast<UIControl*>(element)->create();
                    created = true;
                }
                command = commandAt(list, index + count);
                if (!command) {
                    if (isControl && !created)
                        static_cast<UIControl*>(element)->create();
                    break;
                }
                if (command->kind == START_ELEMENT || command->kind == END_ELEMENT)
                    break;
                if (command->kind != SET_ELEMENT_NAME && command->kind != START_ATTRIBUTE) {
                    GetLogger()->error("Unexpected command '{}' while processing UIElement body",
                                       getCommandName(command->kind));
                    ++count;
                }
            }
            if (stack.empty())
                *out = element;
            else
                stack.top()->appendChild(element);
            stack.push(element);
            const VUICommand* next = commandAt(list, index + count);
            if (next && next->kind == START_ELEMENT)
                continue;
        }
        while (!stack.empty()) {
            const VUICommand* next = commandAt(list, index + count);
            if (!next || next->kind != END_ELEMENT)
                break;
            ++count;
            stack.pop();
        }
        if (stack.empty())
            return count;
    }
}

bool VUIParser::createLayout(UIElement* parent, const std::string& text) const
{
    if (!parent)
        return false;
    const auto list = load(text, true);
    if (!list)
        return false;
    std::size_t index = 0;
    for (;;) {
        UIElement* root = nullptr;
        const std::size_t used = consumeNextElement(list.get(), index, &root);
        if (used == 0)
            break;
        if (root)
            parent->appendChild(root);
        index += used;
    }
    return true;
}

UIElement* VUIParser::createLayout(const std::string& text) const
{
    const auto list = load(text, true);
    if (!list)
        return nullptr;
    UIElement* root = nullptr;
    consumeNextElement(list.get(), 0, &root);
    return root;
}

const VUICommandsList* VUIParser::loadLayoutFromResource(const std::string& name) const
{
    if (auto found = m_layoutCache.find(name); found != m_layoutCache.end())
        return found->second.get();
    ResourceLoader* loader = GetResourceLoader();
    if (!loader || !loader->hasResource(ResourceType::Layout, name))
        return nullptr;
    const auto source = loader->loadResource(ResourceType::Layout, name);
    if (!source)
        return nullptr;
    auto list = load(source->readAll<std::string>(), true);
    if (!list) {
        GetLogger()->critical("Failed to parse '{}'", name);
        return nullptr;
    }
    const VUICommandsList* stored = list.get();
    m_layoutCache.emplace(name, std::move(list));
    return stored;
}

bool VUIParser::createLayoutFromResource(UIElement* parent, const std::string& name) const
{
    if (!parent)
        return false;
    const VUICommandsList* list = loadLayoutFromResource(name);
    if (!list)
        return false;
    std::size_t index = 0;
    for (;;) {
        UIElement* root = nullptr;
        const std::size_t used = consumeNextElement(list, index, &root);
        if (used == 0)
            return true;
        if (!root)
            return false;
        parent->appendChild(root);
        index += used;
    }
}

UIElement* VUIParser::createLayoutFromResource(const std::string& name) const
{
    const VUICommandsList* list = loadLayoutFromResource(name);
    if (!list)
        return nullptr;
    UIElement* root = nullptr;
    consumeNextElement(list, 0, &root);
    return root;
}

// ---- templates ----

UITemplateCollection* VUIParser::getTemplateCollection() const
{
    if (!m_templates)
        m_templates = std::make_unique<UITemplateCollection>();
    return m_templates.get();
}

VUICommandsList VUIParser::preprocess(VUICommandsList list, std::size_t index) const
{
    if (index == 0 && !list.hasTemplateInstantiations())
        return list;
    ExpansionScope scope(*this);
    VUICommandsList input = std::move(list);
    std::size_t start = index;
    for (;;) {
        VUICommandsList output;
        std::size_t i = start;
        while (i < input.size()) {
            const VUICommand& command = input[i];
            if (command.kind != START_TEMPLATE_INSTANTIATION) {
                output.appendCommand(command);
                ++i;
                continue;
            }
            UITemplateInstantiation instantiation;
            const std::size_t used = consumeTemplateInstantiation(&input, i, instantiation);
            if (const VUICommandsList* body = instantiation.commands) {
                const std::vector<const char*>& args = instantiation.arguments;
                for (std::size_t j = instantiation.startIndex; j < body->size(); ++j) {
                    const VUICommand& part = (*body)[j];
                    if (part.kind == END_TEMPLATE)
                        break;
                    const VUICommandType substituted = substitutedKind(part.kind);
                    if (substituted == INVALID) {
                        output.appendCommand(part);
                        continue;
                    }
                    if (!part.text)
                        continue;
                    const std::size_t n = placeholderNumber(part.text);
                    if (n < args.size())
                        output.appendCommand(VUICommand{args[n] ? args[n] : "", substituted});
                    else
                        output.appendCommand(part);
                }
            }
            i += used;
        }
        if (!output.hasTemplateInstantiations())
            return output;
        // Instances inside the content of other instances: another pass, one level deeper.
        input = std::move(output);
        start = 0;
    }
}

std::size_t VUIParser::consumeTemplateInstantiation(const VUICommandsList* list, std::size_t index,
                                                    UITemplateInstantiation& instantiation) const
{
    ExpansionScope scope(*this);
    const char* name = (*list)[index].text;
    const std::string templateName = name ? name : "";
    const UITemplate* tmpl = nullptr;
    if (m_expansionDepth > 2 * kMaxTemplateDepth || m_expansions >= kMaxExpansions) {
        // A template that instantiates itself, directly or through others.
        if (!m_cutReported) {
            GetLogger()->error("Template '{}' nests too deeply; the instance is dropped", templateName);
            m_cutReported = true;
        }
    } else {
        ++m_expansions;
        tmpl = getTemplateCollection()->getTemplate(templateName);
        if (!tmpl)
            GetLogger()->error("Template '{}' not found.", templateName);
    }
    instantiation.reset();
    return instantiation.buildInstantiation(this, tmpl, list, index + 1) + 1;
}

bool VUIParser::createLayoutFromTemplate(UIElement* parent, const std::string& name, bool applyRootStyle) const
{
    if (!parent)
        return false;
    UITemplateInstantiation instantiation;
    {
        ExpansionScope scope(*this);
        instantiation.buildInstantiation(this, getTemplateCollection()->getTemplate(name), nullptr, 0);
    }
    if (!instantiation.commands)
        return false;
    std::size_t index = instantiation.startIndex;
    for (;;) {
        UIElement* root = nullptr;
        const std::size_t used = consumeNextElement(instantiation.commands, index, &root);
        if (used == 0)
            break;
        if (!root)
            return false;
        parent->appendChild(root);
        index += used;
    }
    if (!applyRootStyle)
        return true;
    return applyTemplateRootStyle(parent, name);
}

UIElement* VUIParser::createLayoutFromTemplate(const std::string& name, bool asRoot) const
{
    if (asRoot) {
        auto* root = new UIElement;
        if (!createLayoutFromTemplate(root, name, true)) {
            delete root;
            return nullptr;
        }
        return root;
    }
    UITemplateInstantiation instantiation;
    {
        ExpansionScope scope(*this);
        instantiation.buildInstantiation(this, getTemplateCollection()->getTemplate(name), nullptr, 0);
    }
    if (!instantiation.commands)
        return nullptr;
    UIElement* root = nullptr;
    consumeNextElement(instantiation.commands, instantiation.startIndex, &root);
    return root;
}

bool VUIParser::applyTemplateRootStyle(UIElement* element, const std::string& name) const
{
    if (!element)
        return false;
    const UITemplate* tmpl = getTemplateCollection()->getTemplate(name);
    if (!tmpl || !tmpl->hasRootStyle())
        return false;
    return setAttributes(element, tmpl->commands, tmpl->rootStyleIndex, nullptr) > 0;
}

bool VUIParser::setUserStyle(std::string name, const std::string& attributesText)
{
    auto list = load(attributesText, false);
    if (!list)
        return false;
    m_userStyles[std::move(name)] = std::move(list);
    return true;
}

bool VUIParser::applyUserStyle(UIElement* element, const std::string& name, const std::string& value) const
{
    if (!element)
        return false;
    const auto found = m_userStyles.find(name);
    if (found == m_userStyles.end())
        return false;
    // A style that names itself, directly or through others, is not applied again inside itself.
    if (std::find(m_activeUserStyles.begin(), m_activeUserStyles.end(), name) != m_activeUserStyles.end())
        return false;
    m_activeUserStyles.push_back(name);
    UITemplateInstantiation instantiation;
    instantiation.arguments.push_back(value.c_str());
    const std::size_t used = setAttributes(element, found->second.get(), 0, &instantiation);
    m_activeUserStyles.pop_back();
    return used > 0;
}

namespace {

std::string withoutComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            i += 2;
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::size_t VUIParser::setUserStyles(const std::string& text)
{
    std::string cleaned = withoutComments(text);
    std::replace(cleaned.begin(), cleaned.end(), '\n', ' ');
    std::replace(cleaned.begin(), cleaned.end(), '\r', ' ');
    std::size_t registered = 0;
    std::size_t start = 0;
    while (start < cleaned.size()) {
        std::size_t end = cleaned.find('}', start);
        if (end == std::string::npos)
            end = cleaned.size();
        const std::string block = cleaned.substr(start, end - start);
        start = end + 1;
        const std::size_t brace = block.find('{');
        if (brace == std::string::npos || block.find('{', brace + 1) != std::string::npos)
            continue;
        if (setUserStyle(trimmed(block.substr(0, brace)), trimmed(block.substr(brace + 1))))
            ++registered;
    }
    return registered;
}

} // namespace F2::ui
