#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "f2/json/JsonValue.h"

namespace F2 {

// One typed parameter of an analytics record.
struct PropertyT {
    std::string name;
    json::JsonValue value;
    void appendJsonField(json::JsonValue& object) const { object.setObjectMember(name, value); }
};

// One analytics record: a category, a name, an optional value and duration, and parameters.
// Made on any thread; copies travel on the bus.
class ZrAnalyticEvent {
public:
    enum Category : std::int32_t {
        Unknown = 0,
        ButtonPressed = 1,
        HoverMouse = 2,
        ScreenOpened = 3,
        Scrolling = 4,
        ControllSwitched = 5,
        DropdownChanged = 6,
        PopupServed = 7,
        TextChanged = 8,
        Drag = 9,
        FocusOn = 10,
        System = 11,
        CustomEvent = 12,
    };
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    static const char* categury2string(Category category);

    ZrAnalyticEvent();
    ZrAnalyticEvent(Category category, std::string name);
    ZrAnalyticEvent(Category category, std::string name, double value);
    ZrAnalyticEvent(Category category, std::string name, double value, std::chrono::milliseconds duration);
    virtual ~ZrAnalyticEvent() = default;
    ZrAnalyticEvent(const ZrAnalyticEvent&) = default;
    ZrAnalyticEvent& operator=(const ZrAnalyticEvent&) = default;

    // A new session id for records made from now on.
    static void updateSessionUuid();
    static std::string sessionUuid();

    static std::chrono::milliseconds now_ms();
    static std::int64_t nowMsInt();
    static std::chrono::milliseconds intToMs(std::int64_t milliseconds);

    // A text parameter formatted with "{}" (a bool as "true"/"false"); a repeated name replaces.
    template <typename T>
    ZrAnalyticEvent& append(const std::string& name, const T& value)
    {
        setText(name, fmt::format("{}", value));
        return *this;
    }
    ZrAnalyticEvent& append(const Parameters& pairs);
    ZrAnalyticEvent& appendBool(const std::string& name, bool value);
    ZrAnalyticEvent& appendChanged(bool changed);

    // A typed parameter whose JSON type follows T.
    template <typename T>
    ZrAnalyticEvent& appendTData(const std::string& name, const T& value)
    {
        setTyped(name, toJson(value));
        return *this;
    }
    template <typename T>
    ZrAnalyticEvent& appendTParameter(const std::string& name, const T& value)
    {
        return appendTData(name, value);
    }

    void setName(std::string name) { m_name = std::move(name); }
    const std::string& getName() const { return m_name; }
    Category getCategory() const { return m_category; }
    void setDuration(std::chrono::milliseconds duration) { m_duration = duration; }
    std::chrono::milliseconds getDuration() const { return m_duration; }
    void setIsTechLog(bool techLog) { m_techLog = techLog; }
    bool isTechLog() const { return m_techLog; }

    void setValue(json::JsonValue value) { m_value = std::move(value); }
    void setValueBool(bool value) { m_value = json::JsonValue(value ? 1 : 0); }
    void setValueWidgetType(int type) { m_value = json::JsonValue(type); }
    const json::JsonValue& value() const { return m_value; }

    void setClientTime(std::int64_t milliseconds) { m_clientTime = milliseconds; }
    std::int64_t getClientTime() const { return m_clientTime; }
    void setSyncTime(std::int64_t milliseconds) { m_syncTime = milliseconds; }
    std::int64_t getSyncTime() const { return m_syncTime; }
    const std::string& getSessionId() const { return m_sessionId; }

    const Parameters& textParameters() const { return m_text; }
    const std::vector<PropertyT>& typedParameters() const { return m_typed; }

    // "category", "name", "value" when set, "duration", "parameters" (text, then typed).
    json::JsonValue toJson() const;

private:
    static json::JsonValue toJson(const std::string& value) { return json::JsonValue(value); }
    static json::JsonValue toJson(const char* value) { return json::JsonValue(value); }
    static json::JsonValue toJson(bool value) { return json::JsonValue(value); }
    static json::JsonValue toJson(int value) { return json::JsonValue(value); }
    static json::JsonValue toJson(std::int64_t value) { return json::JsonValue(static_cast<long long>(value)); }
    static json::JsonValue toJson(std::uint64_t value) { return json::JsonValue(static_cast<unsigned long long>(value)); }
    static json::JsonValue toJson(double value) { return json::JsonValue(value); }
    static json::JsonValue toJson(const json::JsonValue& value) { return value; }
    static json::JsonValue toJson(const std::vector<std::int64_t>& values);
    static json::JsonValue toJson(const std::vector<std::string>& values);
    void setText(const std::string& name, std::string value);
    void setTyped(const std::string& name, json::JsonValue value);
    void stamp();

    Category m_category = Unknown;
    std::string m_name;
    json::JsonValue m_value;
    std::chrono::milliseconds m_duration{0};
    bool m_techLog = false;
    std::int64_t m_clientTime = 0;
    std::int64_t m_syncTime = 0;
    std::string m_sessionId;
    Parameters m_text;
    std::vector<PropertyT> m_typed;
};

} // namespace F2
