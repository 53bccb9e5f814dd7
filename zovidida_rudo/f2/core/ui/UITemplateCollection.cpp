#include "f2/core/ui/UITemplateCollection.h"

#include <vector>

#include "f2/core/ResourceLoader.h"
#include "f2/core/ui/details/Parser.h"
#include "f2/json/JsonSerialization.h"
#include "f2/json/JsonValue.h"
#include "f2/parsing/Allocator.h"
#include "mv/utils/log/Logger.h"

namespace F2::ui {

using namespace details;

namespace {

constexpr const char* kTemplatesList = "layouts/templates_list.json";

std::shared_ptr<MVDataSource> openResource(const std::string& path)
{
    ResourceLoader* loader = GetResourceLoader();
    if (!loader || !loader->hasResource(path))
        return nullptr;
    return loader->loadResource(path);
}

// A member that is missing or null is an empty list; anything but an array of strings fails.
bool readStringList(const json::JsonValue& root, const char* name, std::vector<std::string>& out)
{
    for (const auto& member : root.getObject()) {
        if (member.first != name)
            continue;
        const json::JsonValue& value = member.second;
        if (value.isNull())
            return true;
        if (!value.isArray())
            return false;
        for (const json::JsonValue& entry : value.getArray()) {
            if (!entry.isString())
                return false;
            out.push_back(entry.getString());
        }
        return true;
    }
    return true;
}

} // namespace

UITemplateCollection::UITemplateCollection()
{
    const auto source = openResource(kTemplatesList);
    if (!source)
        return;
    const std::string text = source->readAll<std::string>();
    bool ok = true;
    const json::JsonValue root = json::deserializeJSON(text, &ok);
    if (!ok || !root.isObject())
        return;
    std::vector<std::string> collections;
    std::vector<std::string> templates;
    if (!readStringList(root, "collections", collections) || !readStringList(root, "templates", templates))
        return;
    for (const std::string& path : collections)
        loadCollectionFromResource(path);
    for (const std::string& path : templates)
        loadTemplateFromResource(path);
}

VUICommandsList* UITemplateCollection::loadCommandsList(const std::string& path)
{
    if (m_loadedFiles.count(path))
        return nullptr;
    const auto source = openResource(path);
    if (!source) {
        GetLogger()->error("Failed to load '{}': file not found", path);
        return nullptr;
    }
    const std::string text = source->readAll<std::string>();
    parsing::Allocator allocator;
    Parser parser(&allocator, text.data(), text.size());
    if (parser.isFailed()) {
        GetLogger()->critical("Failed to load '{}': {}", path, parser.getErrorMessage());
        return nullptr;
    }
    if (parser.getParsingResultType() == PARSING_RESULT_ATTRIBUTES) {
        GetLogger()->critical("Unexpected VUI type: Templates/Elements list is expected");
        return nullptr;
    }
    m_lists.push_back(parser.takeCommandsList());
    m_loadedFiles.insert(path);
    return &m_lists.back();
}

void UITemplateCollection::addTemplate(const std::string& name, const UITemplate& tmpl)
{
    m_templates.emplace(name, tmpl);
}

bool UITemplateCollection::loadCollectionFromResource(const std::string& path)
{
    const VUICommandsList* list = loadCommandsList(path);
    if (!list)
        return false;
    const std::size_t size = list->size();
    std::size_t i = 0;
    while (i < size && (*list)[i].kind == START_TEMPLATE) {
        const char* name = (*list)[i].text;
        UITemplate tmpl;
        tmpl.commands = list;
        tmpl.bodyIndex = i + 1;
        bool elementSeen = false;
        ++i;
        for (; i < size && (*list)[i].kind != END_TEMPLATE; ++i) {
            switch ((*list)[i].kind) {
            case START_ELEMENT:
                if (!elementSeen)
                    tmpl.bodyIndex = i;
                elementSeen = true;
                break;
            case START_ATTRIBUTE:
                if (!elementSeen && !tmpl.hasRootStyle())
                    tmpl.rootStyleIndex = i;
                break;
            case ADD_PARAMS_PLACEHOLDER:
                tmpl.paramsIndex = i;
                break;
            case ADD_CONTENT_PLACEHOLDER:
                tmpl.contentIndex = i;
                break;
            case START_TEMPLATE_INSTANTIATION:
                tmpl.hasInstantiations = true;
                break;
            default:
                break;
            }
        }
        addTemplate(name ? name : "", tmpl);
        if (i < size)
            ++i; // past END_TEMPLATE
    }
    return true;
}

bool UITemplateCollection::loadTemplateFromResource(const std::string& path)
{
    const VUICommandsList* list = loadCommandsList(path);
    if (!list)
        return false;
    UITemplate tmpl;
    tmpl.commands = list;
    tmpl.bodyIndex = 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
        switch ((*list)[i].kind) {
        case START_TEMPLATE_INSTANTIATION:
            tmpl.hasInstantiations = true;
            break;
        case ADD_PARAMS_PLACEHOLDER:
            tmpl.paramsIndex = i;
            break;
        case ADD_CONTENT_PLACEHOLDER:
            tmpl.contentIndex = i;
            break;
        default:
            break;
        }
    }
    addTemplate(deduceTemplateName(path), tmpl);
    return true;
}

std::string UITemplateCollection::deduceTemplateName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (path.find("layout_template_") == start)
        start += 16;
    std::size_t end = path.size();
    if (path.find(".vui") != std::string::npos)
        end = end >= 4 ? end - 4 : 0;
    return end > start ? path.substr(start, end - start) : std::string();
}

const UITemplate* UITemplateCollection::getTemplate(const std::string& name)
{
    if (auto found = m_templates.find(name); found != m_templates.end())
        return &found->second;
    ResourceLoader* loader = GetResourceLoader();
    if (!loader)
        return nullptr;
    const std::string candidates[] = {
        "layout_template_" + name + ".vui",
        "layouts/layout_template_" + name + ".vui",
        "layouts/templates/" + name + ".vui",
    };
    for (const std::string& candidate : candidates) {
        if (!loader->hasResource(ResourceType::Layout, candidate))
            continue;
        if (!loadTemplateFromResource(candidate))
            continue;
        const auto found = m_templates.find(name);
        return found == m_templates.end() ? nullptr : &found->second;
    }
    return nullptr;
}

} // namespace F2::ui
