#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "f2/core/ui/details/VUICommandsList.h"

namespace F2 {
class UIElement;
class UIControl;
} // namespace F2

namespace F2::ui {

class AttributeValue;
class UITemplateCollection;
class UITemplateInstantiation;

// Layout texts, layout resources and named templates to element trees, with the layout
// cache, the element factories and the user styles. Frame thread only.
class VUIParser {
public:
    using ElementFactory = std::function<UIElement*()>;
    using ControlFactory = std::function<UIControl*()>;

    // A template that instantiates itself is cut this many levels down.
    static constexpr int kMaxTemplateDepth = 32;
    // Instances expanded for one layout at most: self-instantiating templates that branch
    // would otherwise multiply without end before reaching the depth limit.
    static constexpr std::size_t kMaxExpansions = 10000;

    VUIParser();
    ~VUIParser();
    VUIParser(const VUIParser&) = delete;
    VUIParser& operator=(const VUIParser&) = delete;

    // False (and the first factory kept) when the name is registered already.
    bool registerBuilder(std::string typeName, ElementFactory factory);
    bool registerControlBuilder(std::string typeName, ControlFactory factory);

    // Parses a text of root elements (or of attributes) with its template instances expanded.
    std::unique_ptr<details::VUICommandsList> load(const std::string& text, bool expectElements) const;

    bool setAttributes(UIElement* element, const std::string& text) const;
    std::size_t setAttributes(UIElement* element, const details::VUICommandsList* list, std::size_t index,
                              UITemplateInstantiation* instantiation) const;
    std::size_t consumeAttribute(const details::VUICommandsList* list, std::size_t index, AttributeValue& value,
                                 UITemplateInstantiation* instantiation) const;
    std::size_t consumeNextElement(const details::VUICommandsList* list, std::size_t index, UIElement** out) const;

    bool createLayout(UIElement* parent, const std::string& text) const;
    UIElement* createLayout(const std::string& text) const;
    const details::VUICommandsList* loadLayoutFromResource(const std::string& name) const;
    bool createLayoutFromResource(UIElement* parent, const std::string& name) const;
    UIElement* createLayoutFromResource(const std::string& name) const;

    // Templates and user styles.
    details::VUICommandsList preprocess(details::VUICommandsList list, std::size_t index) const;
    std::size_t consumeTemplateInstantiation(const details::VUICommandsList* list, std::size_t index,
                                             UITemplateInstantiation& instantiation) const;
    bool createLayoutFromTemplate(UIElement* parent, const std::string& name, bool applyRootStyle) const;
    UIElement* createLayoutFromTemplate(const std::string& name, bool asRoot) const;
    bool applyTemplateRootStyle(UIElement* element, const std::string& name) const;
    UITemplateCollection* getTemplateCollection() const;
    bool setUserStyle(std::string name, const std::string& attributesText);
    bool applyUserStyle(UIElement* element, const std::string& name, const std::string& value) const;
    // Registers every "name { attributes }" block of a user-style file ("layout_styles.vui");
    // returns how many registered.
    std::size_t setUserStyles(const std::string& text);

    // Sets one attribute the way the element tree does: a value with bindings is kept for model
    // binding, any other is set as text, and a name the element does not know is tried as a
    // user style.
    void applyAttribute(UIElement* element, const std::string& name, const AttributeValue& value) const;

private:
    class ExpansionScope;
    UIElement* createElement(const char* typeName, bool& isControl) const;

    mutable std::unique_ptr<UITemplateCollection> m_templates;
    mutable std::unordered_map<std::string, std::unique_ptr<details::VUICommandsList>> m_layoutCache;
    std::unordered_map<std::string, std::unique_ptr<details::VUICommandsList>> m_userStyles;
    std::unordered_map<std::string, ElementFactory> m_elementBuilders;
    std::unordered_map<std::string, ControlFactory> m_controlBuilders;

    // Template expansion under way: nesting depth, instances expanded so far for the
    // outermost call, and whether that call has reported a cut already.
    mutable int m_expansionDepth = 0;
    mutable std::size_t m_expansions = 0;
    mutable bool m_cutReported = false;
    // User styles being applied, so that a style naming itself (directly or not) ends.
    mutable std::vector<std::string> m_activeUserStyles;
};

} // namespace F2::ui
