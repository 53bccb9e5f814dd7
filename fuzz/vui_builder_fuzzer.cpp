// Building element trees from layout text over a small template set that includes templates
// instantiating themselves. Oracles: any input builds or fails without harm, ends (the
// recursive templates are cut), and every element built is attached where the text put it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "f2/core/ResourceLoader.h"
#include "f2/core/element/TypeInfo.h"
#include "f2/core/element/UIElement.h"
#include "f2/core/ui/UITemplateCollection.h"
#include "f2/core/ui/VUIParser.h"
#include "mv/data/MVMemoryDataSource.h"
#include "mv/utils/log/Logger.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const std::map<std::string, std::string>& files()
{
    static const std::map<std::string, std::string> all = {
        {"layouts/templates_list.json", R"({"collections": ["t.vui"], "templates": ["layouts/templates/solo.vui"]})"},
        {"t.vui", "#template title() { button(%0) text=%1; w=fill; {} }\n"
                  "#template row() h=10; { panel(%0) isVisible=${[%0]visible}; x=${['name']%1}; { %content } }\n"
                  "#template self() { panel(pSelf) { ~self() {} } }\n"
                  "#template ping() { panel() { ~pong(p) {} } }\n"
                  "#template pong() { panel() { ~ping(q) {} } }\n"
                  "#template fork() { panel() { ~fork() {} ~fork() {} } }\n"
                  "#template wrap() { panel(w) %params; { ~row(a|b) { %content } } }\n"},
        {"layouts/templates/solo.vui", "panel(%0) %params; { ~title(t|x) {} %content }"},
    };
    return all;
}

class Resolver : public F2::IResourceResolver {
public:
    bool supportsResourceType(F2::ResourceType) const override { return true; }
    int getPriority(F2::ResourceType) const override { return 1; }
    bool hasResource(F2::ResourceType, const std::string& name) const override { return files().count(name) != 0; }
    std::shared_ptr<F2::MVDataSource> loadResourceData(F2::ResourceType, const std::string& name) const override
    {
        const auto found = files().find(name);
        if (found == files().end())
            return nullptr;
        return std::make_shared<F2::MVMemoryDataSource>(found->second.data(), found->second.size(), true);
    }
};

F2::ui::VUIParser& parser()
{
    static F2::ui::VUIParser* instance = [] {
        F2::GetLogger()->set_level(spdlog::level::off);
        static Resolver resolver;
        static F2::ResourceLoader loader(nullptr);
        loader.registerResolver(&resolver);
        F2::SetResourceLoader(&loader);
        auto* created = new F2::ui::VUIParser;
        created->registerControlBuilder("button", [] { return new F2::UIControl; });
        created->setUserStyle("label", "text=%0; w=text;");
        created->setUserStyle("loop", "loop=%0; h=1;");
        // The template set itself must load, or the target would fuzz nothing of it.
        check(created->getTemplateCollection()->size() == 8);
        return created;
    }();
    return *instance;
}

void checkTree(const F2::UIElement* element, int depth)
{
    check(depth < 10000);
    for (const F2::UIElement* child : element->getChildren()) {
        check(child->getParent() == element);
        checkTree(child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    F2::ui::VUIParser& vui = parser();
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        F2::UIElement root;
        vui.createLayout(&root, text);
        checkTree(&root, 0);
        vui.setAttributes(&root, text);
    }
    while (F2::ElementsDeleter::pendingCount() != 0)
        F2::ElementsDeleter{}();
    return 0;
}
