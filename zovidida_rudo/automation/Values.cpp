#include <functional>
#include <map>
#include <mutex>
#include <regex>

#include "automation/Automator.h"
#include "automation/Exports.h"
#include "f2-platforms/linux/PlatformInfo.h"
#include "f2/core/websocket/WebSocket.h"
#include "f2/json/JsonSerialization.h"
#include "mv/utils/log/Logger.h"

namespace automation {
namespace {

using F2::json::JsonValue;

constexpr const char* kPlatformKey = "kestrel.linuxgl";
constexpr const char* kHostVersion = "3440.4.0774.dezovoz";

struct Entry {
    std::function<bool(const JsonValue& incoming, JsonValue& stored)> setter;
    std::function<JsonValue(const JsonValue& stored)> getter;
    JsonValue stored;
};

bool typeCheckedStore(const JsonValue& incoming, JsonValue& stored)
{
    if (incoming.getType() != stored.getType())
        return false;
    stored = incoming;
    return true;
}

bool notificationStore(const JsonValue& incoming, JsonValue& stored)
{
    const bool allowed = incoming.getBoolean(false);
    stored = JsonValue(allowed);
    if (allowed && Automator::instance().isGuided())
        Automator::instance().requestNotificationPopups();
    return true;
}

JsonValue storedValue(const JsonValue& stored)
{
    return stored;
}

JsonValue perfStats(const JsonValue&)
{
    const auto& stats = F2::WebSocket::GetGlobalStats();
    auto object = JsonValue::Object();
    object.setObjectMember("os", JsonValue(std::regex_replace(kPlatformKey, std::regex("^.*\\."), "")));
    object.setObjectMember("version", JsonValue(kHostVersion));
    object.setObjectMember("name", JsonValue(Automator::instance().settings().testId));
    object.setObjectMember("uptime", JsonValue(0));
    object.setObjectMember("memory_usage", JsonValue(static_cast<unsigned long long>(F2::PlatformInfo::memoryConsumption())));
    object.setObjectMember("cpu", JsonValue(static_cast<double>(F2::PlatformInfo::cpuConsumption())));
    object.setObjectMember("socket_in", JsonValue(static_cast<unsigned long long>(stats.bytesReceived.load())));
    object.setObjectMember("socket_out", JsonValue(static_cast<unsigned long long>(stats.bytesSent.load())));
    object.setObjectMember("socket_connects", JsonValue(static_cast<unsigned long long>(stats.connects.load())));
    object.setObjectMember("socket_disconnects", JsonValue(static_cast<unsigned long long>(stats.disconnects.load())));
    object.setObjectMember("fps", JsonValue(0));
    return JsonValue(F2::json::serializeJSONString(object));
}

// Without the user, settings and view layers every member keeps its neutral value.
JsonValue userConfig(const JsonValue&)
{
    auto object = JsonValue::Object();
    for (const char* name : {"user_id", "email", "locale", "localeEx"})
        object.setObjectMember(name, JsonValue(""));
    object.setObjectMember("theme_plot_bg_visibility", JsonValue(false));
    object.setObjectMember("theme", JsonValue(""));
    object.setObjectMember("fullscreen", JsonValue(false));
    object.setObjectMember("scale", JsonValue(100));
    object.setObjectMember("sound", JsonValue(false));
    object.setObjectMember("front", JsonValue(""));
    for (const char* name : {"new_option_in_current_tab", "show_close_deal_popup", "show_option_amount_on_plot",
                             "show_pending_option", "hide_balance", "show_bid_ask_on_plot", "show_dotted_option_line",
                             "hide_change_position_notification", "show_chosen_asset"})
        object.setObjectMember(name, JsonValue(false));
    object.setObjectMember("grid_scheme_name", JsonValue("default_1_1"));
    object.setObjectMember("is_grid_fix", JsonValue(false));
    object.setObjectMember("ssid", JsonValue(""));
    object.setObjectMember("balance_id", JsonValue(0LL));
    object.setObjectMember("balance_total", JsonValue(0.0));
    for (const char* group : {"option", "stock", "binary", "digital_option", "fx_option", "forex", "cfd", "margin",
                              "crypto", "demo"}) {
        // The margin buy flag keeps its historical spelling.
        const std::string buy = std::string(group) == "margin" ? "magin" : group;
        object.setObjectMember("buy_one_click_" + buy, JsonValue(false));
        object.setObjectMember(std::string("sell_one_click_") + group, JsonValue(false));
    }
    return JsonValue(F2::json::serializeJSONString(object));
}

JsonValue bottomPortfolioSort(const JsonValue&)
{
    auto object = JsonValue::Object();
    for (const char* tab : {"Deals", "Options", "Orders"}) {
        auto sort = JsonValue::Object();
        sort.setObjectMember("Column", JsonValue(0));
        sort.setObjectMember("Order", JsonValue("Ascending"));
        object.setObjectMember(tab, std::move(sort));
    }
    return object;
}

std::map<std::string, Entry>& supportedValues()
{
    static std::map<std::string, Entry>* values = [] {
        auto* table = new std::map<std::string, Entry>;
        auto& t = *table;
        t["wsaddr"] = {nullptr,
                       [](const JsonValue&) {
                           const HostSettings& s = Automator::instance().settings();
                           return JsonValue(s.testProtocol + "://" + s.testHost + ":" + s.testPort + "/");
                       },
                       JsonValue()};
        t["testid"] = {nullptr, [](const JsonValue&) { return JsonValue(Automator::instance().settings().testId); },
                       JsonValue()};
        t["lastlink"] = {&typeCheckedStore, &storedValue, JsonValue("")};
        t["lastportmessage"] = {&typeCheckedStore, &storedValue, JsonValue::Object()};
        t["trafficrec"] = {&typeCheckedStore, &storedValue, JsonValue(false)};
        t["guided"] = {&typeCheckedStore, &storedValue, JsonValue(false)};
        t["perfstats"] = {nullptr, &perfStats, JsonValue()};
        t["usercfg"] = {nullptr, &userConfig, JsonValue()};
        t["notify"] = {&notificationStore, &storedValue, JsonValue(true)};
        t["activeselectorsort"] = {nullptr,
                                   [](const JsonValue&) {
                                       return JsonValue(Automator::instance().getActiveSelectorSort());
                                   },
                                   JsonValue()};
        t["authstate"] = {nullptr, [](const JsonValue&) { return JsonValue(false); }, JsonValue()};
        t["getbalances"] = {nullptr, [](const JsonValue&) { return JsonValue(""); }, JsonValue()};
        t["getbottomportfoliosort"] = {nullptr, &bottomPortfolioSort, JsonValue()};
        return table;
    }();
    return *values;
}

bool readValue(const char* name, JsonValue& out)
{
    LastError = AutomationOk;
    if (!name || !Value::get(name, out)) {
        LastError = AutomationUnknownValue;
        return false;
    }
    return true;
}

const char* getValueJson(const char* name)
{
    JsonValue value;
    return readValue(name, value) ? detail::returnText(F2::json::serializeJSONString(value)) : nullptr;
}

const char* getValueString(const char* name)
{
    JsonValue value;
    return readValue(name, value) ? detail::returnText(value.getString()) : nullptr;
}

bool getValueBool(const char* name)
{
    JsonValue value;
    return readValue(name, value) && value.getBoolean(false);
}

int getValueInt(const char* name)
{
    JsonValue value;
    return readValue(name, value) ? value.getInteger32(0) : 0;
}

double getValueReal(const char* name)
{
    JsonValue value;
    return readValue(name, value) ? value.getNumber(0.0) : 0.0;
}

void setValueJson(const char* name, const char* json)
{
    if (!name || !json)
        return;
    bool ok = true;
    std::string error;
    Value::set(name, F2::json::deserializeJSON(json, &ok, &error));
}

void setValueString(const char* name, const char* text)
{
    if (name && text)
        Value::set(name, JsonValue(text));
}

void setValueBool(const char* name, bool flag)
{
    if (name)
        Value::set(name, JsonValue(flag));
}

void setValueInt(const char* name, int number)
{
    if (name)
        Value::set(name, JsonValue(number));
}

void setValueReal(const char* name, double number)
{
    if (name)
        Value::set(name, JsonValue(number));
}

const char* stringValue(const char* name)
{
    JsonValue value;
    return readValue(name, value) ? detail::returnText(value.getString()) : nullptr;
}

const char* getUserConfig()
{
    return stringValue("usercfg");
}

const char* getPerfStats()
{
    return stringValue("perfstats");
}

template <typename Fn>
AutomationSlot_t slot(Fn fn)
{
    return reinterpret_cast<AutomationSlot_t>(fn);
}

} // namespace

bool Value::get(const std::string& name, JsonValue& out)
{
    auto& values = supportedValues();
    const auto it = values.find(name);
    if (it == values.end() || !it->second.getter)
        return false;
    out = it->second.getter(it->second.stored);
    return true;
}

bool Value::set(const std::string& name, const JsonValue& value)
{
    auto& values = supportedValues();
    const auto it = values.find(name);
    if (it == values.end() || !it->second.setter)
        return false;
    return it->second.setter(value, it->second.stored);
}

bool parseArguments(const char* text, JsonValue& out)
{
    if (!text || !*text) {
        out = JsonValue();
        return true;
    }
    bool ok = true;
    std::string error;
    out = F2::json::deserializeJSON(text, &ok, &error);
    return ok;
}

namespace detail {

void fillValueSlots(AutomationApi_t& table)
{
    table.slots[SlotGetValueJson] = slot(&getValueJson);
    table.slots[SlotGetValueString] = slot(&getValueString);
    table.slots[SlotGetValueBool] = slot(&getValueBool);
    table.slots[SlotGetValueInt] = slot(&getValueInt);
    table.slots[SlotGetValueReal] = slot(&getValueReal);
    table.slots[SlotSetValueJson] = slot(&setValueJson);
    table.slots[SlotSetValueString] = slot(&setValueString);
    table.slots[SlotSetValueBool] = slot(&setValueBool);
    table.slots[SlotSetValueInt] = slot(&setValueInt);
    table.slots[SlotSetValueReal] = slot(&setValueReal);
    table.slots[SlotGetUserConfig] = slot(&getUserConfig);
    table.slots[SlotGetPerfStats] = slot(&getPerfStats);
}

} // namespace detail

} // namespace automation
