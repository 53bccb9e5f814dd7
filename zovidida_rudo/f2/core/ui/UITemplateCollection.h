#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "f2/core/ui/UITemplate.h"
#include "f2/core/ui/details/VUICommandsList.h"

namespace F2::ui {

// Every layout template of one layout parser: the files named in "layouts/templates_list.json"
// are loaded when the collection is made, any other template on demand from the file its
// name points to. A name keeps its first definition.
class UITemplateCollection {
public:
    UITemplateCollection();
    UITemplateCollection(const UITemplateCollection&) = delete;
    UITemplateCollection& operator=(const UITemplateCollection&) = delete;

    // A file of "#template" definitions.
    bool loadCollectionFromResource(const std::string& path);
    // A file that is one template's body; the name follows from the file name.
    bool loadTemplateFromResource(const std::string& path);
    // Parses a file into a list the collection keeps; null on failure or when loaded before.
    details::VUICommandsList* loadCommandsList(const std::string& path);
    static std::string deduceTemplateName(const std::string& path);
    // Null when no template of that name is loaded or can be found by file name.
    const UITemplate* getTemplate(const std::string& name);

    std::size_t size() const noexcept { return m_templates.size(); }

private:
    void addTemplate(const std::string& name, const UITemplate& tmpl);

    std::deque<details::VUICommandsList> m_lists;
    std::unordered_map<std::string, UITemplate> m_templates;
    std::unordered_set<std::string> m_loadedFiles;
};

} // namespace F2::ui
