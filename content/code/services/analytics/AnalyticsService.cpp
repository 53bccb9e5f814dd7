#include "services/analytics/AnalyticsService.h"

#include "services/root/MessageQueueService.h"

#include <sys/utsname.h>

#include "f2-platforms/linux/crash/ISentry.h"
#include "f2/core/AppCoreCommon.h"
#include "f2/core/http/curl/CurlRequestManager.h"
#include "f2/core/messaging/MVMessageQueueClient.h"
#include "f2/core/messaging/MVMessageQueueImpl.h"
#include "f2/json/JsonSerialization.h"
#include "mv/io/network/NetworkTrafficMonitor.h"
#include "mv/utils/SecretKeys.h"
#include "mv/utils/log/Logger.h"
#include "mv/utils/unicode/Uuid.h"
#include "services/analytics/AnalyticEvents.h"

namespace F2::services {

namespace {

// The outcome of one batch post, carried back to the frame thread.
F2_DECLARE_EVENT(EventAnalyticsPosted, std::uint64_t, bool);

using json::JsonValue;

constexpr std::chrono::seconds FirstBackoff{30};
constexpr std::chrono::seconds LongestBackoff{300};

// The bus of the message-queue service, else the core's own queue.
std::shared_ptr<MVMessageQueueImpl> coreQueue(ServiceManager* manager)
{
    if (auto queue = findMessageQueue(manager))
        return queue;
    AppCoreCommon* core = AppCoreCommon::instance();
    return core ? core->getMessageQueueShared() : nullptr;
}

JsonValue withoutSecrets(const JsonValue& parameters)
{
    JsonValue kept = JsonValue::Object();
    if (!parameters.isObject())
        return kept;
    for (const auto& [name, value] : parameters.getObject()) {
        if (!isSecretKey(name))
            kept.setObjectMember(name, value);
    }
    return kept;
}

void writeValue(json::JsonStreamWriter& writer, const JsonValue& value)
{
    switch (value.getType()) {
    case json::ValueType::Null: writer.writeNull(); break;
    case json::ValueType::Boolean: writer.writeBoolean(value.getBoolean()); break;
    case json::ValueType::Integer: writer.writeInteger(value.getInteger()); break;
    case json::ValueType::UnsignedInteger: writer.writeUnsignedInteger(value.getUnsignedInteger()); break;
    case json::ValueType::Number:
        if (!writer.writeNumber(value.getNumber()))
            writer.writeNull();
        break;
    case json::ValueType::String: {
        const std::string& text = value.getStringReference();
        writer.writeString(text.data(), text.size());
        break;
    }
    case json::ValueType::Array:
        writer.startArray();
        for (const JsonValue& item : value.getArray())
            writeValue(writer, item);
        writer.endArray();
        break;
    case json::ValueType::Object:
        writer.startObject();
        for (const auto& [key, item] : value.getObject()) {
            writer.writeKey(key.data(), key.size());
            writeValue(writer, item);
        }
        writer.endObject();
        break;
    }
}

void writeKey(json::JsonStreamWriter& writer, std::string_view key)
{
    writer.writeKey(key.data(), key.size());
}

void writeText(json::JsonStreamWriter& writer, std::string_view key, std::string_view text)
{
    writeKey(writer, key);
    writer.writeString(text.data(), text.size());
}

void writeInteger(json::JsonStreamWriter& writer, std::string_view key, long long number)
{
    writeKey(writer, key);
    writer.writeInteger(number);
}

} // namespace

AnalyticsService::AnalyticsService() = default;
AnalyticsService::~AnalyticsService() = default;

const std::vector<ServiceContract>& AnalyticsService::getContracts() const
{
    static const std::vector<ServiceContract> contracts{ServiceContract::GetContract<IAnalyticsService>()};
    return contracts;
}

void* AnalyticsService::getContractPointer(const ServiceContract& contract)
{
    return contract == ServiceContract::GetContract<IAnalyticsService>() ? static_cast<IAnalyticsService*>(this) : nullptr;
}

bool AnalyticsService::start(ServiceManager* manager)
{
    if (!m_queue)
        m_queue = coreQueue(manager);
    if (!m_queue) {
        GetLogger()->error("AnalyticsService: no message queue to start with");
        return false;
    }
    m_client = std::make_unique<MVMessageQueueClient>(m_queue, "AnalyticsService");
    m_client->subscribe<EventAnalytics>([this](const ZrAnalyticEvent& record) { append(record); });
    m_client->subscribe<EventNetworkAnalytic>([this](const ZrAnalyticEvent& record) { append(record); });
    m_client->subscribe<EventAnalyticsUnique>([this](const ZrAnalyticEvent& record) { append(record, true); });
    m_client->subscribe<EventAnalyticsFlush>([this](const ZrAnalyticEvent& record) {
        append(record);
        post();
    });
    m_client->handle<CommandAnalytics>([this](const ZrAnalyticEvent& record) {
        append(record);
        post();
    });
    m_client->subscribe<EventAnalyticsPosted>(
        [this](std::uint64_t serial, bool delivered) { finished(serial, delivered); });
    return true;
}

void AnalyticsService::stop()
{
    m_client.reset();
}

std::chrono::steady_clock::time_point AnalyticsService::now() const
{
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

bool AnalyticsService::isPostableUrl(const std::string& url)
{
    auto hostOf = [&](std::size_t schemeLength) {
        const std::size_t end = url.find_first_of("/?#", schemeLength);
        std::string authority = url.substr(schemeLength, end == std::string::npos ? std::string::npos : end - schemeLength);
        if (authority.find('@') != std::string::npos)
            return std::string();
        if (!authority.empty() && authority.front() == '[')
            return authority.substr(0, authority.find(']') + 1);
        return authority.substr(0, authority.find(':'));
    };
    if (url.rfind("https://", 0) == 0)
        return !hostOf(8).empty();
    if (url.rfind("http://", 0) == 0) {
        const std::string host = hostOf(7);
        return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
    }
    return false;
}

void AnalyticsService::sendTechLog(const ZrAnalyticEvent& record)
{
    if (!m_sentry)
        return;
    JsonValue extra = withoutSecrets(record.toJson()["parameters"]);
    m_sentry->sendEvent(record.getName(), "info", m_appVersion, json::serializeJSONString(extra, false));
}

void AnalyticsService::append(const ZrAnalyticEvent& record, bool unique)
{
    if (record.getName().empty())
        return;
    if (record.isTechLog()) {
        // Technical logs go to the crash layer, never to the events endpoint.
        sendTechLog(record);
        return;
    }
    if (unique) {
        for (const Pending& pending : m_pending)
            if (pending.unique && pending.record.getName() == record.getName())
                return;
    }
    m_pending.push_back(Pending{record, Uuid::generate().toString(), unique});
    if (m_pending.size() > MaxPending) {
        m_pending.pop_front();
        if (!m_droppingReported) {
            m_droppingReported = true;
            GetLogger()->warn("Analytics queue full; dropping the oldest records");
        }
    }
}

JsonValue AnalyticsService::batchElement(const ZrAnalyticEvent& record, const std::string& uuid,
                                         std::uint32_t batchId) const
{
    JsonValue element = record.toJson();
    element.setObjectMember("parameters", withoutSecrets(element["parameters"]));
    element.setObjectMember("uuid", JsonValue(uuid));
    element.setObjectMember("user_id", JsonValue(static_cast<long long>(m_userId)));
    element.setObjectMember("group_id", JsonValue(static_cast<long long>(m_groupId)));
    element.setObjectMember("device_id", JsonValue(m_deviceId));
    element.setObjectMember("platform_id", JsonValue(static_cast<long long>(PlatformId)));
    element.setObjectMember("app_version", JsonValue(m_appVersion));
    element.setObjectMember("client_time", JsonValue(static_cast<long long>(record.getClientTime())));
    element.setObjectMember("server_time", JsonValue(static_cast<long long>(record.getSyncTime())));
    element.setObjectMember("session_id", JsonValue(record.getSessionId()));
    element.setObjectMember("id", JsonValue(batchId));
    return element;
}

void AnalyticsService::writeElement(json::JsonStreamWriter& writer, const ZrAnalyticEvent& record,
                                    const std::string& uuid, std::uint32_t batchId) const
{
    writer.startObject();
    writeText(writer, "category", ZrAnalyticEvent::categury2string(record.getCategory()));
    writeText(writer, "name", record.getName());
    if (!record.value().isNull()) {
        writeKey(writer, "value");
        writeValue(writer, record.value());
    }
    writeInteger(writer, "duration", record.getDuration().count());
    writeKey(writer, "parameters");
    writer.startObject();
    const auto& typed = record.typedParameters();
    auto typedOf = [&](const std::string& name) -> const PropertyT* {
        for (const PropertyT& property : typed)
            if (property.name == name)
                return &property;
        return nullptr;
    };
    // A typed parameter of a text parameter's name takes its place, as in the record's own form.
    for (const auto& [name, text] : record.textParameters()) {
        if (isSecretKey(name))
            continue;
        writeKey(writer, name);
        if (const PropertyT* property = typedOf(name))
            writeValue(writer, property->value);
        else
            writer.writeString(text.data(), text.size());
    }
    for (const PropertyT& property : typed) {
        if (isSecretKey(property.name))
            continue;
        bool written = false;
        for (const auto& [name, text] : record.textParameters())
            written = written || name == property.name;
        if (written)
            continue;
        writeKey(writer, property.name);
        writeValue(writer, property.value);
    }
    writer.endObject();
    writeText(writer, "uuid", uuid);
    writeInteger(writer, "user_id", m_userId);
    writeInteger(writer, "group_id", m_groupId);
    writeText(writer, "device_id", m_deviceId);
    writeInteger(writer, "platform_id", PlatformId);
    writeText(writer, "app_version", m_appVersion);
    writeInteger(writer, "client_time", record.getClientTime());
    writeInteger(writer, "server_time", record.getSyncTime());
    writeText(writer, "session_id", record.getSessionId());
    writeKey(writer, "id");
    writer.writeUnsignedInteger(batchId);
    writer.endObject();
}

void AnalyticsService::collectTraffic()
{
    if (!NetworkTrafficMonitor::isEnabled())
        return;
    std::queue<NetworkTrafficEvent> records = NetworkTrafficMonitor::getInstance().getData();
    for (; !records.empty(); records.pop()) {
        const NetworkTrafficEvent& traffic = records.front();
        ZrAnalyticEvent record(ZrAnalyticEvent::System, "request");
        record.appendTData("t0", static_cast<std::int64_t>(traffic.t0))
            .appendTData("t1", static_cast<std::int64_t>(traffic.t1))
            .appendTData("proto", std::string(traffic.protocol == NetworkTrafficProtocol::HTTP ? "http" : "ws"))
            .appendTData("host", traffic.host)
            .appendTData("name", traffic.name)
            .appendTData("send", static_cast<std::uint64_t>(traffic.send))
            .appendTData("receive", static_cast<std::uint64_t>(traffic.receive));
        if (!traffic.error.empty())
            record.appendTData("error", traffic.error);
        append(record);
    }
}

void AnalyticsService::sendToServer()
{
    collectTraffic();
    post();
}

void AnalyticsService::post()
{
    if (m_inFlight) {
        m_flushWanted = true;
        return;
    }
    if (m_pending.empty() || !isPostableUrl(m_url) || now() < m_nextAttempt)
        return;

    std::uint32_t batchId = 0;
    if (AppCoreCommon* core = AppCoreCommon::instance())
        batchId = core->fetchAddNextEventId();
    m_sending.assign(std::make_move_iterator(m_pending.begin()), std::make_move_iterator(m_pending.end()));
    m_pending.clear();
    json::StringOutputStream stream;
    {
        json::JsonStreamWriter writer(&stream);
        writer.startArray();
        for (const Pending& pending : m_sending)
            writeElement(writer, pending.record, pending.uuid, batchId);
        writer.endArray();
    }
    const std::string& body = stream.getString();

    if (!m_requests)
        m_requests = std::make_shared<core::http::curl::CurlRequestManager>();
    core::http::Request request{core::http::URL(m_url)};
    request.setHeader("Content-Type", "application/json");
    request.setForceDisableCaching(true);
    request.setSuppressCredentials(true);
    m_inFlight = true;
    const std::uint64_t serial = ++m_serial;
    std::weak_ptr<MVMessageQueueImpl> queue = m_queue;
    auto response = m_requests->postRequest(request, io::ByteArrayImpl<char>(body.data(), body.size()));
    if (!response) {
        m_queue->send<EventAnalyticsPosted>(serial, false);
        return;
    }
    response->addFinishedCallback([queue, serial](core::http::IResponse* done) {
        const int code = done->getHTTPCode();
        const bool delivered = done->getError() == core::http::IResponse::NoError && code >= 200 && code < 300;
        if (auto target = queue.lock())
            target->send<EventAnalyticsPosted>(serial, delivered);
    });
}

void AnalyticsService::finished(std::uint64_t serial, bool delivered)
{
    if (!m_inFlight || serial != m_serial)
        return;
    m_inFlight = false;
    if (delivered) {
        m_sending.clear();
        m_backoff = std::chrono::seconds(0);
        m_droppingReported = false;
        m_nextAttempt = {};
    } else {
        // The records keep their uuids and wait for a later attempt, the oldest first.
        for (auto it = m_sending.rbegin(); it != m_sending.rend(); ++it)
            m_pending.push_front(std::move(*it));
        m_sending.clear();
        while (m_pending.size() > MaxPending)
            m_pending.pop_front();
        m_backoff = m_backoff.count() == 0 ? FirstBackoff : std::min(m_backoff * 2, LongestBackoff);
        m_nextAttempt = now() + m_backoff;
        GetLogger()->warn("Analytics post failed; next attempt in {} s", m_backoff.count());
    }
    if (m_flushWanted) {
        m_flushWanted = false;
        post();
    }
}

// ---- statistics ----

const std::vector<ServiceContract>& ApplicationStatisticsService::getContracts() const
{
    static const std::vector<ServiceContract> contracts{ServiceContract::GetContract<IApplicationStatisticsService>()};
    return contracts;
}

void* ApplicationStatisticsService::getContractPointer(const ServiceContract& contract)
{
    return contract == ServiceContract::GetContract<IApplicationStatisticsService>()
               ? static_cast<IApplicationStatisticsService*>(this)
               : nullptr;
}

void ApplicationStatisticsService::logNotificationShown(const std::string& name)
{
    std::lock_guard guard(m_lock);
    ++m_counts[name];
}

std::uint64_t ApplicationStatisticsService::getNotificationShowCount(const std::string& name) const
{
    std::lock_guard guard(m_lock);
    auto found = m_counts.find(name);
    return found == m_counts.end() ? 0 : found->second;
}

// ---- amplitude ----

const std::vector<ServiceContract>& AmplitudeService::getContracts() const
{
    static const std::vector<ServiceContract> contracts{ServiceContract::GetContract<IAmplitudeService>()};
    return contracts;
}

void* AmplitudeService::getContractPointer(const ServiceContract& contract)
{
    return contract == ServiceContract::GetContract<IAmplitudeService>() ? static_cast<IAmplitudeService*>(this)
                                                                          : nullptr;
}

bool AmplitudeService::start(ServiceManager* manager)
{
    if (!m_queue)
        m_queue = coreQueue(manager);
    if (!m_queue)
        return false;
    m_client = std::make_unique<MVMessageQueueClient>(m_queue, "AmplitudeService");
    m_client->subscribe<EventAmplitudeAnalytics>([this](const AmplitudeEvent& event) { m_pending.push_back(event.toJson()); });
    m_client->handle<CommandAmplitudeAnalyticsFlush>([this](const AmplitudeEvent& event) {
        m_pending.push_back(event.toJson());
        sendEvents();
    });
    m_client->handle<CommandBeforeLogout>([this]() {
        ++m_sendCalls;
        sendEvents();
    });
    return true;
}

void AmplitudeService::stop()
{
    m_client.reset();
}

std::string AmplitudeService::osName() const
{
    struct utsname name {};
    if (::uname(&name) != 0)
        return "Linux";
    return std::string(name.sysname) + " " + name.release;
}

} // namespace F2::services
