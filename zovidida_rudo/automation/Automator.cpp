#include "automation/Automator.h"

#include <chrono>
#include <cstring>
#include <mutex>

#include "automation/Element.h"
#include "automation/Exports.h"
#include "f2-platforms/linux/AppCoreLinux.h"
#include "f2/core/AppCoreCommon.h"
#include "f2/core/MVCallbackQueue.h"
#include "f2/core/http/curl/CurlEnvironment.h"
#include "f2/json/JsonSerialization.h"
#include "mv/utils/MVConfiguration.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"

extern "C" {
AutomationApi_t api{};
unsigned char aaexternal = 1;
unsigned char aaoverlays = 0;
unsigned char aanetwork = 0;
std::string aacookie;
unsigned char aaguided = 0;
std::string aalastlink;
OpaqueElement_t* lastValid = nullptr;
FrameCallback_t frameCallback = nullptr;
int LastError = 0;
std::vector<F2::UIInput::Event> eventQueue;
automation::TrafficSniffer ts;
}

namespace automation {
namespace {

constexpr const char* kHostVersion = "3440.4.0774.dezovoz";

struct HookState {
    F2::AppCoreCommon* core = nullptr;
    HostSettings settings;
    std::function<IAutomationView*()> currentView;
    std::function<std::string()> screenshot;
    IFeatureAccess* features = nullptr;
    std::function<bool()> requestPopups;
    std::string returnString;
};

HookState& state()
{
    static HookState instance;
    return instance;
}

F2::AppCoreCommon* core()
{
    return state().core ? state().core : APPCORE;
}

template <typename Fn>
AutomationSlot_t slot(Fn fn)
{
    return reinterpret_cast<AutomationSlot_t>(fn);
}

const char* getApiVersion()
{
    return "initial";
}

int getLastError()
{
    return LastError;
}

const char* getHostVersion()
{
    return kHostVersion;
}

void requestExit()
{
    LastError = AutomationOk;
    if (auto* c = core())
        c->exitApp();
}

void setOnFrameCallback(FrameCallback_t callback)
{
    frameCallback = callback;
}

void logText(const char* text)
{
    if (text)
        F2::GetLogger()->error("{}", text);
}

const char* getScreenshotBase64()
{
    LastError = AutomationOk;
    const std::string png = state().screenshot ? state().screenshot() : std::string();
    if (png.empty()) {
        LastError = AutomationNoScreenshot;
        return nullptr;
    }
    return detail::returnText(F2::MVStringUtils::base64Encode(png));
}

std::int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool pushInputEvent(const InputEventDescriptor_t* descriptor)
{
    auto* c = core();
    if (!descriptor || !c)
        return false;
    F2::UIInput::Event event;
    std::int32_t second = 0;
    std::memcpy(&second, descriptor->b, sizeof(second));
    switch (descriptor->type) {
    case AutomationInputKey:
        event.kind = F2::UIInput::KindKey;
        event.payload.key.key = static_cast<std::uint32_t>(descriptor->a);
        event.payload.key.pressed = descriptor->b[0];
        break;
    case AutomationInputPointer:
        event.kind = F2::UIInput::KindPointer;
        event.payload.pointer.x = static_cast<float>(descriptor->a);
        event.payload.pointer.y = static_cast<float>(second);
        event.payload.pointer.index = 0;
        event.payload.pointer.present = descriptor->flag;
        break;
    case AutomationInputChar:
        event.kind = F2::UIInput::KindChar;
        event.payload.character.code = static_cast<std::uint32_t>(descriptor->a);
        break;
    case AutomationInputMouseButton:
        event.kind = F2::UIInput::KindMouseButton;
        event.payload.button.key = F2::UIInput::KeyMouseLeft;
        event.payload.button.released = descriptor->flag == 1 ? 0 : 1;
        break;
    case AutomationInputWheel:
        event.kind = F2::UIInput::KindWheel;
        std::memcpy(&event.payload.wheel.delta, descriptor->b, sizeof(float));
        break;
    default:
        return false;
    }
    event.time = steadyNanoseconds();
    return c->getUIInput()->enqueue(std::move(event), true);
}

InputIndexer_t* getNextInputEvent(InputEventDescriptor_t* out, InputIndexer_t* cursor)
{
    const auto index = reinterpret_cast<std::uintptr_t>(cursor);
    if (index >= eventQueue.size())
        return nullptr;
    const F2::UIInput::Event& event = eventQueue[index];
    auto* next = reinterpret_cast<InputIndexer_t*>(index + 1);
    if (!out)
        return next;
    InputEventDescriptor_t d{};
    switch (event.kind) {
    case F2::UIInput::KindPointer: {
        d.type = AutomationInputPointer;
        d.a = static_cast<std::int32_t>(event.payload.pointer.x);
        const auto y = static_cast<std::int32_t>(event.payload.pointer.y);
        std::memcpy(d.b, &y, sizeof(y));
        d.flag = event.payload.pointer.present;
        break;
    }
    case F2::UIInput::KindKey:
        d.type = AutomationInputKey;
        d.a = static_cast<std::int32_t>(event.payload.key.key);
        d.b[0] = event.payload.key.pressed ? 1 : 0;
        break;
    case F2::UIInput::KindChar:
        d.type = AutomationInputChar;
        d.a = static_cast<std::int32_t>(event.payload.character.code);
        break;
    case F2::UIInput::KindWheel:
        d.type = AutomationInputWheel;
        std::memcpy(d.b, &event.payload.wheel.delta, sizeof(float));
        break;
    case F2::UIInput::KindMouseButton:
        d.type = AutomationInputMouseButton;
        d.a = static_cast<std::int32_t>(event.payload.button.key);
        d.flag = event.payload.button.released ? 0 : 1;
        break;
    default:
        return next;
    }
    *out = d;
    return next;
}

void setFeatureState(const char* name, const char* status, const char* params, bool enabled)
{
    IFeatureAccess* features = state().features;
    if (!name || !features)
        return;
    const long long version = features->defaultVersion(name);
    features->postLocalChange(name, enabled, status ? status : "", params ? params : "", version);
}

const char* getFeatureState(const char* name)
{
    LastError = AutomationOk;
    FeatureState feature;
    IFeatureAccess* features = state().features;
    if (!name || !features || !features->getFeature(name, feature)) {
        LastError = AutomationNoFeature;
        return nullptr;
    }
    auto object = F2::json::JsonValue::Object();
    object.setObjectMember("name", F2::json::JsonValue(name));
    object.setObjectMember("status", F2::json::JsonValue(feature.status));
    object.setObjectMember("params", F2::json::JsonValue(feature.params));
    object.setObjectMember("enabled", F2::json::JsonValue(feature.enabled));
    object.setObjectMember("version", F2::json::JsonValue(feature.version));
    return detail::returnText(F2::json::serializeJSONString(object));
}

void fillTable(AutomationApi_t& table)
{
    table = AutomationApi_t{};
    table.slots[SlotGetApiVersion] = slot(&getApiVersion);
    table.slots[SlotGetLastError] = slot(&getLastError);
    table.slots[SlotGetHostVersion] = slot(&getHostVersion);
    table.slots[SlotRequestExit] = slot(&requestExit);
    table.slots[SlotSetOnFrameCallback] = slot(&setOnFrameCallback);
    table.slots[SlotLog] = slot(&logText);
    table.slots[SlotGetScreenshotBase64] = slot(&getScreenshotBase64);
    table.slots[SlotPushInputEvent] = slot(&pushInputEvent);
    table.slots[SlotGetNextInputEvent] = slot(&getNextInputEvent);
    table.slots[SlotSetFeatureState] = slot(&setFeatureState);
    table.slots[SlotGetFeatureState] = slot(&getFeatureState);
    detail::fillValueSlots(table);
    detail::fillTrafficSlots(table);
    detail::fillElementSlots(table);
}

void frameHook()
{
    Automator::instance().onFrame();
}

} // namespace

namespace detail {

const char* returnText(std::string text)
{
    state().returnString = std::move(text);
    return state().returnString.c_str();
}

std::string tempDirectory()
{
    std::string path = state().settings.tempPath;
    if (path.empty()) {
        if (auto* linux = dynamic_cast<F2::AppCoreLinux*>(core()))
            path = linux->getAppTempPath(true);
    }
    if (path.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        path = tmp && *tmp ? tmp : "/tmp";
    }
    if (path.back() != '/')
        path += '/';
    return path;
}

} // namespace detail

Automator& Automator::instance()
{
    static Automator* automator = [] {
        fillTable(api);
        auto* created = new Automator;
        registry::setLifecycleHook({[](IElement* element) { Automator::instance().onElementCreate(element); },
                                    [](IElement* element) { Automator::instance().onElementRemove(element); }});
        return created;
    }();
    return *automator;
}

void initApi(AutomationApi_t* table)
{
    Automator::instance();
    if (table)
        *table = api;
}

AutomationApi_t* Automator::getAutomationApi() const
{
    return &api;
}

bool Automator::isExternalModulePresent() const
{
    return aaexternal != 0;
}

bool Automator::isGuided() const
{
    F2::json::JsonValue value;
    return Value::get("guided", value) && value.getBoolean(false);
}

bool Automator::isNotificationAllowed() const
{
    F2::json::JsonValue value;
    return !Value::get("notify", value) || value.getBoolean(true);
}

bool Automator::isOverlayEnabled() const
{
    return aaoverlays != 0;
}

bool Automator::isNetworkAugmented() const
{
    return aanetwork != 0;
}

const char* Automator::getAdditionalCookie(const char*) const
{
    return aacookie.c_str();
}

ITrafficSniffer* Automator::getTrafficSniffer() const
{
#ifdef KESTREL_AUTOMATION
    if (state().settings.develPanel || isGuided())
        return &ts;
#endif
    return nullptr;
}

void Automator::onLinkOpen(const std::string& url) const
{
    Value::set("lastlink", F2::json::JsonValue(url));
}

void Automator::onPortMessage(std::int32_t id, std::size_t size, bool onFrameThread) const
{
    auto message = F2::json::JsonValue::Object();
    message.setObjectMember("id", F2::json::JsonValue(static_cast<long long>(id)));
    message.setObjectMember("size", F2::json::JsonValue(static_cast<long long>(size)));
    message.setObjectMember("frameThread", F2::json::JsonValue(onFrameThread));
    Value::set("lastportmessage", message);
}

void Automator::onElementCreate(IElement*) {}

void Automator::onElementRemove(IElement* element)
{
    if (lastValid == reinterpret_cast<OpaqueElement_t*>(static_cast<std::uintptr_t>(element->serial())))
        lastValid = nullptr;
}

void Automator::onFrame()
{
    // The HTTP layer reads a plain switch, so it follows guided mode from here.
    F2::core::http::curl::environment::setTrafficSnifferEnabled(getTrafficSniffer() != nullptr);
    if (aaexternal) {
        eventQueue.clear();
        if (auto* c = core())
            c->getUIInput()->getQueueCopy(eventQueue);
    }
    if (frameCallback)
        frameCallback();
}

void Automator::requestNotificationPopups()
{
    if (!isGuided())
        return;
    if (!state().requestPopups || !state().requestPopups())
        F2::GetLogger()->error("Can't obtain popup notification service.");
}

unsigned Automator::getActiveSelectorSort()
{
    // The asset selector is not part of this client build.
    F2::GetLogger()->error("Unable to find sort method.");
    return 0;
}

void Automator::attachCore(F2::AppCoreCommon* core)
{
    state().core = core;
    if (core)
        core->setAutomationFrameHook(&frameHook);
}

HostSettings& Automator::settings()
{
    return state().settings;
}

void Automator::setViewSource(std::function<IAutomationView*()> currentView)
{
    state().currentView = std::move(currentView);
}

void Automator::setScreenshotSource(std::function<std::string()> pngBytes)
{
    state().screenshot = std::move(pngBytes);
}

void Automator::setFeatureAccess(IFeatureAccess* features)
{
    state().features = features;
}

void Automator::setPopupRequester(std::function<bool()> requestServerPopups)
{
    state().requestPopups = std::move(requestServerPopups);
}

IAutomationView* currentAutomationView()
{
    return state().currentView ? state().currentView() : nullptr;
}

void readHostSettings(const F2::MVConfiguration& configuration)
{
    HostSettings& settings = Automator::instance().settings();
    configuration.get("test-host", settings.testHost);
    configuration.get("test-port", settings.testPort);
    configuration.get("test-id", settings.testId);
}

bool loadAutotestLibrary(F2::AppCoreLinux& core, const F2::MVConfiguration& configuration)
{
#ifdef KESTREL_AUTOMATION
    std::string name;
    configuration.get("libname", name);
    if (name.empty())
        return false;
    F2::GetLogger()->error("Loading autotest library '{}'", name);
    auto* library = core.loadDynamicLibrary(name);
    if (!library) {
        F2::GetLogger()->error("Failed to load autotest library");
        return false;
    }
    AutomationInit_t init = nullptr;
    if (!library->link("init", &init) || !init) {
        F2::GetLogger()->error("Failed to initialized autotest library");
        return false;
    }
    Automator& automator = Automator::instance();
    if (!state().core)
        automator.attachCore(&core);
    readHostSettings(configuration);
    init(automator.getAutomationApi());
    return true;
#else
    (void)core;
    (void)configuration;
    return false;
#endif
}

} // namespace automation
