#include "services/analytics/ZrAnalyticEvent.h"

#include <mutex>

#include "model/SyncTime.h"
#include "mv/utils/unicode/Uuid.h"

namespace F2 {

namespace {
std::mutex g_sessionLock;
std::string& sessionStore()
{
    static std::string session = Uuid::generate().toString();
    return session;
}
} // namespace

const char* ZrAnalyticEvent::categury2string(Category category)
{
    switch (category) {
    case Unknown: return "unknown";
    case ButtonPressed: return "button_pressed";
    case HoverMouse: return "hover_mouse";
    case ScreenOpened: return "screen_opened";
    case Scrolling: return "scrolling";
    case ControllSwitched: return "controll_switched";
    case DropdownChanged: return "dropdown_changed";
    case PopupServed: return "popup_served";
    case TextChanged: return "text_changed";
    case Drag: return "drag";
    case FocusOn: return "focus_on";
    case System: return "system";
    case CustomEvent: return "custom-event";
    }
    return "unknown";
}

ZrAnalyticEvent::ZrAnalyticEvent()
{
    stamp();
}

ZrAnalyticEvent::ZrAnalyticEvent(Category category, std::string name) : m_category(category), m_name(std::move(name))
{
    stamp();
}

ZrAnalyticEvent::ZrAnalyticEvent(Category category, std::string name, double value)
    : m_category(category), m_name(std::move(name)), m_value(value)
{
    stamp();
}

ZrAnalyticEvent::ZrAnalyticEvent(Category category, std::string name, double value, std::chrono::milliseconds duration)
    : m_category(category), m_name(std::move(name)), m_value(value), m_duration(duration)
{
    stamp();
}

void ZrAnalyticEvent::stamp()
{
    m_clientTime = nowMsInt();
    m_syncTime = SyncTime::isTimeSynchronized()
                     ? std::chrono::duration_cast<std::chrono::milliseconds>(SyncTime::getServerTime().time_since_epoch())
                           .count()
                     : 0;
    m_sessionId = sessionUuid();
}

void ZrAnalyticEvent::updateSessionUuid()
{
    std::lock_guard guard(g_sessionLock);
    sessionStore() = Uuid::generate().toString();
}

std::string ZrAnalyticEvent::sessionUuid()
{
    std::lock_guard guard(g_sessionLock);
    return sessionStore();
}

std::chrono::milliseconds ZrAnalyticEvent::now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
}

std::int64_t ZrAnalyticEvent::nowMsInt()
{
    return now_ms().count();
}

std::chrono::milliseconds ZrAnalyticEvent::intToMs(std::int64_t milliseconds)
{
    return std::chrono::milliseconds(milliseconds);
}

ZrAnalyticEvent& ZrAnalyticEvent::append(const Parameters& pairs)
{
    for (const auto& [name, value] : pairs)
        setText(name, value);
    return *this;
}

ZrAnalyticEvent& ZrAnalyticEvent::appendBool(const std::string& name, bool value)
{
    setText(name, value ? "1" : "0");
    return *this;
}

ZrAnalyticEvent& ZrAnalyticEvent::appendChanged(bool changed)
{
    return appendBool("changed", changed);
}

void ZrAnalyticEvent::setText(const std::string& name, std::string value)
{
    for (auto& [existing, text] : m_text) {
        if (existing == name) {
            text = std::move(value);
            return;
        }
    }
    m_text.emplace_back(name, std::move(value));
}

void ZrAnalyticEvent::setTyped(const std::string& name, json::JsonValue value)
{
    for (PropertyT& property : m_typed) {
        if (property.name == name) {
            property.value = std::move(value);
            return;
        }
    }
    m_typed.push_back(PropertyT{name, std::move(value)});
}

json::JsonValue ZrAnalyticEvent::toJson(const std::vector<std::int64_t>& values)
{
    json::JsonValue list = json::JsonValue::Array();
    for (std::int64_t value : values)
        list.addArrayMember(json::JsonValue(static_cast<long long>(value)));
    return list;
}

json::JsonValue ZrAnalyticEvent::toJson(const std::vector<std::string>& values)
{
    json::JsonValue list = json::JsonValue::Array();
    for (const std::string& value : values)
        list.addArrayMember(json::JsonValue(value));
    return list;
}

json::JsonValue ZrAnalyticEvent::toJson() const
{
    json::JsonValue object = json::JsonValue::Object();
    object.setObjectMember("category", json::JsonValue(categury2string(m_category)));
    object.setObjectMember("name", json::JsonValue(m_name));
    if (!m_value.isNull())
        object.setObjectMember("value", m_value);
    object.setObjectMember("duration", json::JsonValue(static_cast<long long>(m_duration.count())));
    json::JsonValue parameters = json::JsonValue::Object();
    for (const auto& [name, value] : m_text)
        parameters.setObjectMember(name, json::JsonValue(value));
    for (const PropertyT& property : m_typed)
        property.appendJsonField(parameters);
    object.setObjectMember("parameters", std::move(parameters));
    return object;
}

} // namespace F2
