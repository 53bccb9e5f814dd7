#include <algorithm>
#include <cmath>
#include <limits>

#include "automation/Automator.h"
#include "automation/Element.h"
#include "automation/Exports.h"
#include "automation/Selector.h"
#include "f2/json/JsonSerialization.h"

namespace automation {
namespace {

using F2::json::JsonValue;

std::vector<std::uint64_t> queryResult;
std::size_t queryResultIndexCache = 0;

OpaqueElement_t* handleOf(const IElement* element)
{
    return element ? reinterpret_cast<OpaqueElement_t*>(static_cast<std::uintptr_t>(element->serial())) : nullptr;
}

// Resets the code, then resolves a handle: null stays null with code 0, a dead handle
// gives code 1.
bool resolve(OpaqueElement_t* handle, IElement*& element)
{
    LastError = AutomationOk;
    element = nullptr;
    if (!handle)
        return false;
    element = registry::find(reinterpret_cast<std::uintptr_t>(handle));
    if (!element) {
        LastError = AutomationBadElement;
        return false;
    }
    return true;
}

IElement* currentRoot()
{
    IAutomationView* view = currentAutomationView();
    return view && registry::isLiveView(view) ? view->root() : nullptr;
}

bool resolveContext(OpaqueElement_t* handle, IElement*& context)
{
    LastError = AutomationOk;
    if (!handle) {
        context = currentRoot();
        return true;
    }
    return resolve(handle, context);
}

OpaqueElement_t* getElementViaQuery(OpaqueElement_t* contextHandle, const char* query)
{
    LastError = AutomationOk;
    if (!query) {
        LastError = AutomationNullText;
        return nullptr;
    }
    IElement* context = nullptr;
    if (!resolveContext(contextHandle, context) || !context)
        return nullptr;
    return handleOf(TreeQuery::FromString(query).match(context));
}

OpaqueElement_t* getElementViaQueryAll(OpaqueElement_t* contextHandle, const char* query)
{
    LastError = AutomationOk;
    if (!query) {
        LastError = AutomationNullText;
        return nullptr;
    }
    IElement* context = nullptr;
    if (!resolveContext(contextHandle, context))
        return nullptr;
    std::vector<IElement*> matches;
    if (context)
        matches = TreeQuery::FromString(query).matchAll(context);
    queryResult.clear();
    for (IElement* element : matches)
        queryResult.push_back(element->serial());
    queryResultIndexCache = 0;
    return queryResult.empty() ? nullptr : reinterpret_cast<OpaqueElement_t*>(queryResult.front());
}

OpaqueElement_t* getNextQueryResult(OpaqueElement_t* previousHandle)
{
    IElement* previous = nullptr;
    if (!resolve(previousHandle, previous) || queryResult.empty())
        return nullptr;
    std::size_t index = queryResultIndexCache;
    if (index >= queryResult.size() || queryResult[index] != previous->serial()) {
        const auto it = std::find(queryResult.begin(), queryResult.end(), previous->serial());
        if (it == queryResult.end())
            return nullptr;
        index = static_cast<std::size_t>(it - queryResult.begin());
    }
    if (index + 1 >= queryResult.size()) {
        queryResultIndexCache = 0;
        return nullptr;
    }
    queryResultIndexCache = index + 1;
    return reinterpret_cast<OpaqueElement_t*>(queryResult[index + 1]);
}

OpaqueElement_t* getFirstChild(OpaqueElement_t* handle)
{
    IElement* element = nullptr;
    if (!resolve(handle, element) || element->children().empty())
        return nullptr;
    return handleOf(element->children().front());
}

OpaqueElement_t* getNextSibling(OpaqueElement_t* handle)
{
    IElement* element = nullptr;
    if (!resolve(handle, element) || !element->parent())
        return nullptr;
    const auto& siblings = element->parent()->children();
    const auto it = std::find(siblings.begin(), siblings.end(), element);
    if (it == siblings.end() || it + 1 == siblings.end())
        return nullptr;
    return handleOf(*(it + 1));
}

OpaqueElement_t* getParent(OpaqueElement_t* handle)
{
    IElement* element = nullptr;
    return resolve(handle, element) ? handleOf(element->parent()) : nullptr;
}

OpaqueElement_t* getRoot(OpaqueView_t* handle)
{
    auto* view = reinterpret_cast<IAutomationView*>(handle);
    if (!view)
        view = currentAutomationView();
    return view && registry::isLiveView(view) ? handleOf(view->root()) : nullptr;
}

OpaqueView_t* getCurrentView()
{
    return reinterpret_cast<OpaqueView_t*>(currentAutomationView());
}

const char* getViewName(OpaqueView_t* handle)
{
    LastError = AutomationOk;
    auto* view = reinterpret_cast<IAutomationView*>(handle);
    // A view that is gone is reported like a missing one rather than dereferenced.
    if (!view || !registry::isLiveView(view)) {
        LastError = AutomationNullView;
        return nullptr;
    }
    return view->name();
}

const char* getLegacyClassName(OpaqueElement_t* handle)
{
    IElement* element = nullptr;
    return resolve(handle, element) ? element->legacyClassName() : nullptr;
}

ClassIndexer_t* getNextClass(OpaqueElement_t* handle, ClassIndexer_t* previous)
{
    IElement* element = nullptr;
    if (!resolve(handle, element))
        return nullptr;
    const auto& classes = element->classList();
    if (!previous)
        return classes.empty() ? nullptr : reinterpret_cast<ClassIndexer_t*>(const_cast<std::string*>(&classes[0]));
    for (std::size_t i = 0; i < classes.size(); ++i) {
        if (reinterpret_cast<const void*>(&classes[i]) == previous)
            return i + 1 < classes.size() ? reinterpret_cast<ClassIndexer_t*>(const_cast<std::string*>(&classes[i + 1]))
                                          : nullptr;
    }
    return nullptr;
}

const char* getClassName(ClassIndexer_t* cursor)
{
    return cursor ? reinterpret_cast<const std::string*>(cursor)->c_str() : nullptr;
}

const char* getElementEffectiveText(OpaqueElement_t* handle)
{
    IElement* element = nullptr;
    return resolve(handle, element) ? detail::returnText(element->text()) : nullptr;
}

const char* getElementLocalizationToken(OpaqueElement_t* handle)
{
    IElement* element = nullptr;
    return resolve(handle, element) ? detail::returnText(element->localizationToken()) : nullptr;
}

bool isElementVisible(OpaqueElement_t* handle)
{
    IElement* element = nullptr;
    return resolve(handle, element) && element->isVisible();
}

template <float IElement::Geometry::*Field>
float geometryOf(OpaqueElement_t* handle)
{
    IElement* element = nullptr;
    if (!resolve(handle, element))
        return std::numeric_limits<float>::quiet_NaN();
    return element->geometry().*Field;
}

bool isElementSelected(OpaqueElement_t* handle)
{
    IElement* element = nullptr;
    return resolve(handle, element) && element->isCheckBox() && element->isChecked();
}

const char* getElementJsonView(OpaqueElement_t* handle)
{
    IElement* element = nullptr;
    if (!resolve(handle, element))
        return nullptr;
    auto object = JsonValue::Object();
    element->serializeMeta(object);
    return detail::returnText(F2::json::serializeJSONString(object));
}

const char* requestAction(OpaqueElement_t* handle, std::uint32_t action, const char* arguments)
{
    IElement* element = nullptr;
    if (!handle) {
        LastError = AutomationBadElement;
        return nullptr;
    }
    if (!resolve(handle, element))
        return nullptr;
    JsonValue parsed;
    if (!parseArguments(arguments, parsed))
        return nullptr;
    const JsonValue result = element->requestAction(action, parsed);
    return result.isNull() ? nullptr : detail::returnText(F2::json::serializeJSONString(result));
}

const char* getPlotterValue(OpaqueElement_t* handle, const char* key)
{
    LastError = AutomationOk;
    if (!key) {
        LastError = AutomationNullText;
        return nullptr;
    }
    if (!handle) {
        LastError = AutomationBadElement;
        return nullptr;
    }
    IElement* element = nullptr;
    if (!resolve(handle, element))
        return nullptr;
    const IChart* chart = element->chart();
    static const std::pair<const char*, IChart::Fact> facts[] = {
        {"timeline", IChart::Timeline},     {"indicators", IChart::Indicators}, {"initialised", IChart::Initialised},
        {"deadline", IChart::Deadline},     {"expiration", IChart::Expiration}, {"figures", IChart::Figures},
    };
    const std::string wanted = key;
    for (const auto& [name, fact] : facts) {
        if (chart && wanted == name) {
            std::string text = chart->factJSON(fact);
            if (!text.empty())
                return detail::returnText(std::move(text));
            break;
        }
    }
    LastError = AutomationNoChartFact;
    return nullptr;
}

template <typename Fn>
AutomationSlot_t slot(Fn fn)
{
    return reinterpret_cast<AutomationSlot_t>(fn);
}

} // namespace

namespace detail {

void fillElementSlots(AutomationApi_t& table)
{
    using G = IElement::Geometry;
    table.slots[SlotGetElementViaQuery] = slot(&getElementViaQuery);
    table.slots[SlotGetElementViaQueryAll] = slot(&getElementViaQueryAll);
    table.slots[SlotGetNextQueryResult] = slot(&getNextQueryResult);
    table.slots[SlotGetFirstChild] = slot(&getFirstChild);
    table.slots[SlotGetNextSibling] = slot(&getNextSibling);
    table.slots[SlotGetParent] = slot(&getParent);
    table.slots[SlotGetRoot] = slot(&getRoot);
    table.slots[SlotGetLegacyClassName] = slot(&getLegacyClassName);
    table.slots[SlotGetElementJsonView] = slot(&getElementJsonView);
    table.slots[SlotGetNextClass] = slot(&getNextClass);
    table.slots[SlotGetClassName] = slot(&getClassName);
    table.slots[SlotGetElementEffectiveText] = slot(&getElementEffectiveText);
    table.slots[SlotGetElementLocalizationToken] = slot(&getElementLocalizationToken);
    table.slots[SlotIsElementVisible] = slot(&isElementVisible);
    table.slots[SlotGetElementPosX] = slot(&geometryOf<&G::x>);
    table.slots[SlotGetElementPosY] = slot(&geometryOf<&G::y>);
    table.slots[SlotGetElementSizeX] = slot(&geometryOf<&G::width>);
    table.slots[SlotGetElementSizeY] = slot(&geometryOf<&G::height>);
    table.slots[SlotGetElementAbsPosX] = slot(&geometryOf<&G::absX>);
    table.slots[SlotGetElementAbsPosY] = slot(&geometryOf<&G::absY>);
    table.slots[SlotGetElementAbsSizeX] = slot(&geometryOf<&G::absWidth>);
    table.slots[SlotGetElementAbsSizeY] = slot(&geometryOf<&G::absHeight>);
    table.slots[SlotIsElementSelected] = slot(&isElementSelected);
    table.slots[SlotGetCurrentView] = slot(&getCurrentView);
    table.slots[SlotGetViewName] = slot(&getViewName);
    table.slots[SlotGetPlotterValue] = slot(&getPlotterValue);
    table.slots[SlotRequestAction] = slot(&requestAction);
}

} // namespace detail

} // namespace automation
