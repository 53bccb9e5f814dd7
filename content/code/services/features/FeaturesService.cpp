#include "services/features/FeaturesService.h"

#include "services/root/MessageQueueService.h"

#include <unordered_set>

#include "controllers/NotificationEvents.h"
#include "controllers/PortfolioEvents.h"
#include "f2/core/AppCoreCommon.h"
#include "f2/core/LocalStorage.h"
#include "f2/core/messaging/MVMessageQueueClient.h"
#include "f2/core/messaging/MVMessageQueueImpl.h"
#include "f2/json/JsonSerialization.h"
#include "f2/json/JsonValue.h"
#include "model/DefaultFeatures.h"
#include "model/Features.h"
#include "mv/utils/log/Logger.h"
#include "mv/utils/unicode/Uuid.h"
#include "services/features/FeatureEvents.h"
#include "services/registry/ServiceManager.h"

#if defined(KESTREL_AUTOMATION) && KESTREL_AUTOMATION
#include "automation/Automator.h"
#endif

namespace F2::services {

namespace {

using json::JsonValue;

// Status texts handed out by reference. The set only grows (a few dozen words in practice),
// so a reference stays valid while other threads apply new lists.
const std::string* internStatus(const std::string& text)
{
    static std::mutex lock;
    static std::unordered_set<std::string> texts;
    std::lock_guard guard(lock);
    return &*texts.insert(text).first;
}

const std::string& emptyText()
{
    static const std::string empty;
    return empty;
}

const std::vector<Feature>& builtInDefaults()
{
    static const std::vector<Feature> table = getDefaultFeatures();
    return table;
}

struct TransparentStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

const std::unordered_map<std::string, int, TransparentStringHash, std::equal_to<>>& defaultVersions()
{
    static const auto versions = [] {
        std::unordered_map<std::string, int, TransparentStringHash, std::equal_to<>> map;
        for (const Feature& row : builtInDefaults())
            map[row.name] = row.version;
        return map;
    }();
    return versions;
}

std::string paramsText(const JsonValue* params)
{
    if (!params || params->isNull())
        return {};
    if (params->isString())
        return params->getStringReference();
    return json::serializeJSONString(*params, false);
}

bool parseRecord(const JsonValue& value, ZrFeatureData& out)
{
    const JsonValue* name = value.isObject() ? value.findMember("name") : nullptr;
    const JsonValue* status = value.isObject() ? value.findMember("status") : nullptr;
    if (!name || !name->isString() || name->getStringReference().empty() || !status || !status->isString()) {
        GetLogger()->warn("Feature record without a name or a status skipped");
        return false;
    }
    long long version = 1;
    if (const JsonValue* given = value.findMember("version"); given && !given->isNull()) {
        if (!given->isInteger() || given->getInteger(0) < 1 || given->getInteger(0) > INT32_MAX) {
            GetLogger()->warn("Feature record {} with an invalid version skipped", name->getStringReference());
            return false;
        }
        version = given->getInteger(1);
    }
    out.name = name->getStringReference();
    out.status = status->getStringReference();
    out.enabled = out.status != "disabled";
    out.params = paramsText(value.findMember("params"));
    const JsonValue* category = value.findMember("category");
    out.category = category && category->isString() ? category->getStringReference() : std::string();
    out.version = static_cast<std::int32_t>(version);
    return true;
}

JsonValue recordToJson(const ZrFeatureData& record)
{
    JsonValue value = JsonValue::Object();
    value.setObjectMember("name", JsonValue(record.name));
    value.setObjectMember("enabled", JsonValue(record.enabled));
    value.setObjectMember("status", JsonValue(record.status));
    value.setObjectMember("params", JsonValue(record.params));
    value.setObjectMember("category", JsonValue(record.category));
    value.setObjectMember("version", JsonValue(record.version));
    return value;
}

bool sameValues(const FeaturesService::Entry* a, const FeaturesService::Entry* b)
{
    if (!a || !b)
        return a == b;
    return a->data->enabled == b->data->enabled && a->data->status == b->data->status &&
           a->data->params == b->data->params;
}

} // namespace

#if defined(KESTREL_AUTOMATION) && KESTREL_AUTOMATION
// The autotest hook's view of the flags; its changes are forced overrides.
class FeaturesService::AutomationAccess final : public ::automation::IFeatureAccess {
public:
    explicit AutomationAccess(FeaturesService& service) : m_service(service) {}
    bool getFeature(const std::string& name, ::automation::FeatureState& out) const override
    {
        auto record = m_service.getFeature(name);
        if (!record)
            return false;
        out.status = record->status;
        out.params = record->params;
        out.enabled = record->enabled;
        out.version = record->version;
        return true;
    }
    long long defaultVersion(const std::string& name) const override { return m_service.getDefaultFeatureVersion(name); }
    void postLocalChange(const std::string& name, bool enabled, const std::string& status, const std::string& params,
                         long long version) override
    {
        auto queue = m_service.m_queue;
        if (!queue)
            return;
        // Applied on the frame thread, where every change of the table happens.
        FeaturesService* service = &m_service;
        ZrFeatureData record{name, enabled, status, params, "", static_cast<std::int32_t>(version)};
        queue->send<EventAutomationFeature>(record);
        (void)service;
    }

    F2_DECLARE_EVENT(EventAutomationFeature, ZrFeatureData);

private:
    FeaturesService& m_service;
};
#else
class FeaturesService::AutomationAccess {};
#endif

FeaturesService::FeaturesService()
{
    m_table = std::make_shared<const Table>();
}

FeaturesService::~FeaturesService() = default;

const std::vector<ServiceContract>& FeaturesService::getContracts() const
{
    static const std::vector<ServiceContract> contracts{ServiceContract::GetContract<IFeaturesService>()};
    return contracts;
}

void* FeaturesService::getContractPointer(const ServiceContract& contract)
{
    return contract == ServiceContract::GetContract<IFeaturesService>() ? static_cast<IFeaturesService*>(this) : nullptr;
}

LocalStorage* FeaturesService::storage() const
{
    if (m_storage)
        return m_storage;
    AppCoreCommon* core = AppCoreCommon::instance();
    return core ? core->getLocalStorage() : nullptr;
}

bool FeaturesService::start(ServiceManager* manager)
{
    // The bus comes from the message-queue service; the core's queue is the same object once
    // the core has started that service.
    if (!m_queue)
        m_queue = findMessageQueue(manager);
    if (!m_queue) {
        if (AppCoreCommon* core = AppCoreCommon::instance())
            m_queue = core->getMessageQueueShared();
    }
    if (!m_queue) {
        GetLogger()->error("FeaturesService: no message queue to start with");
        return false;
    }
    m_develMode = CoreConfig::develPanel;
    reset();

    if (LocalStorage* store = storage()) {
        if (!store->tryGet(IdentityKey, m_identity) || m_identity.empty()) {
            m_identity = Uuid::generate().toString();
            store->set(IdentityKey, m_identity);
        }
    }

    m_client = std::make_unique<MVMessageQueueClient>(m_queue, "FeaturesService");
    m_queue->dataHandlers["SOCKET features"] = [this](const std::shared_ptr<MVMessageData>& data) {
        if (data)
            applyFeatureList(data->content);
    };
    m_queue->dataHandlers["SOCKET feature-updated"] = [this](const std::shared_ptr<MVMessageData>& data) {
        if (data)
            applyFeatureUpdate(data->content);
    };
    m_client->subscribe<EventLocalFeatureChange>(
        [this](const std::string& name, bool enabled, const std::string& status, const std::string& params, int version) {
            setLocalFeature(ZrFeatureData{name, enabled, status, params, "", version}, false);
        });
    m_client->subscribe<EventLocalFeatureReset>(
        [this](const std::string& name, int version) { resetLocalFeature(name, version); });
    m_client->subscribe<EventLocalFeatureResetAll>([this]() { resetAllLocalFeatures(); });

    loadOverrides();
    loadFeaturesFromDisk();

#if defined(KESTREL_AUTOMATION) && KESTREL_AUTOMATION
    m_automation = std::make_unique<AutomationAccess>(*this);
    m_client->subscribe<AutomationAccess::EventAutomationFeature>(
        [this](const ZrFeatureData& record) { setLocalFeature(record, true); });
    ::automation::Automator::instance().setFeatureAccess(m_automation.get());
#endif
    return true;
}

void FeaturesService::stop()
{
#if defined(KESTREL_AUTOMATION) && KESTREL_AUTOMATION
    if (m_automation)
        ::automation::Automator::instance().setFeatureAccess(nullptr);
#endif
    if (m_queue) {
        m_queue->dataHandlers.erase("SOCKET features");
        m_queue->dataHandlers.erase("SOCKET feature-updated");
    }
    m_client.reset();
}

// ---- reading ----

std::shared_ptr<const FeaturesService::Table> FeaturesService::snapshot() const
{
    std::lock_guard guard(m_publishLock);
    return m_table;
}

void FeaturesService::publish(std::shared_ptr<Table> table)
{
    table->byDefault.clear();
    const auto& versions = defaultVersions();
    auto defaultOf = [&](const std::string& name) {
        auto found = versions.find(name);
        return found == versions.end() ? 1 : found->second;
    };
    for (const auto& [key, entry] : table->records)
        if (key.version == defaultOf(key.name))
            table->byDefault[key.name] = entry;
    for (const auto& [key, entry] : table->overrides)
        if (key.version == defaultOf(key.name))
            table->byDefault[key.name] = entry;
    std::shared_ptr<const Table> published = std::move(table);
    std::lock_guard guard(m_publishLock);
    m_table.swap(published);
    // The old table is released outside the lock, by table's destructor.
}

const FeaturesService::Entry* FeaturesService::find(const Table& table, std::string_view name, int version) const
{
    const std::pair<std::string_view, std::int32_t> key{name, version};
    if (!table.overrides.empty()) {
        if (auto found = table.overrides.find(key); found != table.overrides.end())
            return &found->second;
    }
    if (auto found = table.records.find(key); found != table.records.end())
        return &found->second;
    return nullptr;
}

const FeaturesService::Entry* FeaturesService::findDefault(const Table& table, std::string_view name)
{
    auto found = table.byDefault.find(name);
    return found == table.byDefault.end() ? nullptr : &found->second;
}

std::shared_ptr<const ZrFeatureData> FeaturesService::getFeature(std::string_view name) const
{
    auto table = snapshot();
    const Entry* entry = findDefault(*table, name);
    return entry ? entry->data : nullptr;
}

std::shared_ptr<const ZrFeatureData> FeaturesService::getFeature(std::string_view name, int version) const
{
    auto table = snapshot();
    const Entry* entry = find(*table, name, version);
    return entry ? entry->data : nullptr;
}

std::vector<std::shared_ptr<const ZrFeatureData>> FeaturesService::getFeatureList() const
{
    auto table = snapshot();
    std::vector<std::shared_ptr<const ZrFeatureData>> list;
    list.reserve(table->records.size() + table->overrides.size());
    for (const auto& [key, entry] : table->overrides)
        list.push_back(entry.data);
    for (const auto& [key, entry] : table->records) {
        if (!table->overrides.count(key))
            list.push_back(entry.data);
    }
    return list;
}

bool FeaturesService::isFeatureLocal(std::string_view name) const
{
    return isFeatureLocal(name, getDefaultFeatureVersion(name));
}

bool FeaturesService::isFeatureLocal(std::string_view name, int version) const
{
    auto table = snapshot();
    return table->overrides.count(std::pair<std::string_view, std::int32_t>{name, version}) != 0;
}

int FeaturesService::getDefaultFeatureVersion(std::string_view name) const
{
    const auto& versions = defaultVersions();
    auto found = versions.find(name);
    return found == versions.end() ? 1 : found->second;
}

bool FeaturesService::isFeatureEnabled(std::string_view name) const
{
    auto table = snapshot();
    const Entry* entry = findDefault(*table, name);
    return entry && entry->data->enabled;
}

bool FeaturesService::isFeatureEnabled(std::string_view name, int version) const
{
    auto table = snapshot();
    const Entry* entry = find(*table, name, version);
    return entry && entry->data->enabled;
}

bool FeaturesService::isFeaturesInitialized() const
{
    return snapshot()->initialized;
}

const std::string& FeaturesService::getFeatureStatusRef(std::string_view name) const
{
    auto table = snapshot();
    const Entry* entry = findDefault(*table, name);
    return entry ? *entry->status : emptyText();
}

std::string FeaturesService::getIdentity() const
{
    return m_identity;
}

// ---- applying ----

FeaturesService::Entry FeaturesService::makeEntry(ZrFeatureData data)
{
    Entry entry;
    entry.status = internStatus(data.status);
    entry.data = std::make_shared<const ZrFeatureData>(std::move(data));
    return entry;
}

FeaturesService::Records FeaturesService::seedDefaults()
{
    Records records;
    records.reserve(builtInDefaults().size());
    for (const Feature& row : builtInDefaults()) {
        ZrFeatureData data{row.name, row.enabled, row.params.empty() ? row.status : row.params, row.params, "",
                           row.version};
        records[Key{row.name, row.version}] = makeEntry(std::move(data));
    }
    return records;
}

void FeaturesService::reset()
{
    auto table = std::make_shared<Table>();
    table->records = seedDefaults();
    table->initialized = false;
    rebuildOverrides(*table);
    publish(std::move(table));
}

void FeaturesService::applyRecords(Table& table, const std::vector<ZrFeatureData>& records)
{
    for (const ZrFeatureData& record : records)
        table.records[Key{record.name, record.version}] = makeEntry(record);
}

void FeaturesService::rebuildOverrides(Table& table) const
{
    table.overrides.clear();
    for (const Override& local : m_overrides) {
        if (m_develMode || local.forced)
            table.overrides[Key{local.data.name, local.data.version}] = makeEntry(local.data);
    }
}

void FeaturesService::executeInitialized()
{
    if (m_queue)
        m_queue->executeHandlers<CommandFeaturesInitialized>();
}

void FeaturesService::notifyFeatureChange(const ZrFeatureData& record)
{
    if (!m_queue)
        return;
    m_queue->send<EventFeatureChange>(record.name, static_cast<int>(record.version));
}

void FeaturesService::announceChanges(const Table& before, const Table& after, bool reactions)
{
    auto changed = [&](const Key& key) {
        const std::pair<std::string_view, std::int32_t> view{key.name, key.version};
        return !sameValues(find(before, view.first, view.second), find(after, view.first, view.second));
    };
    std::vector<std::shared_ptr<const ZrFeatureData>> announced;
    for (const auto& [key, entry] : after.records) {
        if (changed(key))
            announced.push_back(find(after, key.name, key.version)->data);
    }
    for (const auto& [key, entry] : before.records) {
        if (!after.records.count(key) && changed(key))
            announced.push_back(entry.data);
    }
    for (const auto& record : announced) {
        notifyFeatureChange(*record);
        if (!reactions || !m_queue)
            continue;
        if (record->name == "default-tp-percent" && record->status != "disabled") {
            char* end = nullptr;
            const double value = std::strtod(record->params.c_str(), &end);
            m_queue->send<EventSetTakeProfitValue>(ZrLimitType::Percent, value);
        } else if (record->name == "platform-troubles") {
            if (record->status == "disabled")
                m_queue->send<EventCloseNotifications>(std::string("platform-troubles"));
            else if (record->category == "platform-4")
                m_queue->send<EventShowPlatformTroubles>(record->status);
        }
    }
}

void FeaturesService::applyFeatureList(const std::string& text)
{
    bool ok = false;
    const JsonValue document = json::deserializeJSON(text, &ok);
    const JsonValue* features = ok && document.isObject() ? document.findMember("features") : nullptr;
    if (!features || !features->isArray()) {
        if (m_listApplied) {
            GetLogger()->warn("Unreadable feature list ignored");
            return;
        }
        // The defaults exist so the client can run on them; a server fault must not hold the login.
        GetLogger()->error("Unreadable first feature list; running on the built-in defaults");
        auto before = snapshot();
        reset();
        auto table = std::make_shared<Table>(*snapshot());
        table->initialized = true;
        m_listApplied = true;
        announceChanges(*before, *table, true);
        publish(table);
        executeInitialized();
        return;
    }

    std::vector<ZrFeatureData> records;
    for (const JsonValue& value : features->getArray()) {
        ZrFeatureData record;
        if (parseRecord(value, record))
            records.push_back(std::move(record));
    }
    auto before = snapshot();
    auto table = std::make_shared<Table>();
    table->records = seedDefaults();
    applyRecords(*table, records);
    rebuildOverrides(*table);
    table->initialized = true;
    m_listApplied = true;
    publish(table);
    if (LocalStorage* store = storage())
        store->set(CacheKey, text);
    announceChanges(*before, *table, true);
    executeInitialized();
}

void FeaturesService::applyFeatureUpdate(const std::string& text)
{
    bool ok = false;
    const JsonValue document = json::deserializeJSON(text, &ok);
    ZrFeatureData record;
    if (!ok || !parseRecord(document, record))
        return;
    auto before = snapshot();
    auto table = std::make_shared<Table>(*before);
    applyRecords(*table, {record});
    publish(table);
    announceChanges(*before, *table, true);
}

void FeaturesService::loadFeaturesFromDisk()
{
    LocalStorage* store = storage();
    std::string text;
    if (!store || !store->tryGet(CacheKey, text))
        return;
    bool ok = false;
    const JsonValue document = json::deserializeJSON(text, &ok);
    const JsonValue* features = ok && document.isObject() ? document.findMember("features") : nullptr;
    if (!features || !features->isArray())
        return;
    std::vector<ZrFeatureData> records;
    for (const JsonValue& value : features->getArray()) {
        ZrFeatureData record;
        if (parseRecord(value, record))
            records.push_back(std::move(record));
    }
    auto table = std::make_shared<Table>(*snapshot());
    applyRecords(*table, records);
    publish(table);
    // Every cached record is announced; the cache does not count as initialised.
    for (const ZrFeatureData& record : records)
        notifyFeatureChange(record);
}

// ---- overrides ----

void FeaturesService::loadOverrides()
{
    m_overrides.clear();
    LocalStorage* store = storage();
    std::string text;
    if (!store || !store->tryGet(OverridesKey, text))
        return;
    bool ok = false;
    const JsonValue document = json::deserializeJSON(text, &ok);
    if (!ok || !document.isArray())
        return;
    for (const JsonValue& value : document.getArray()) {
        ZrFeatureData record;
        if (!parseRecord(value, record))
            continue;
        if (const JsonValue* enabled = value.findMember("enabled"); enabled && enabled->isBoolean())
            record.enabled = enabled->getBoolean();
        m_overrides.push_back(Override{std::move(record), false});
    }
    if (!m_overrides.empty() && !m_develMode)
        GetLogger()->warn("{} stored feature overrides are not in force outside developer mode", m_overrides.size());
    auto table = std::make_shared<Table>(*snapshot());
    rebuildOverrides(*table);
    publish(table);
}

void FeaturesService::saveOverrides() const
{
    LocalStorage* store = storage();
    if (!store)
        return;
    JsonValue list = JsonValue::Array();
    for (const Override& local : m_overrides)
        list.addArrayMember(recordToJson(local.data));
    store->set(OverridesKey, json::serializeJSONString(list, false));
}

void FeaturesService::setLocalFeature(const ZrFeatureData& record, bool forced)
{
    if (record.name.empty() || record.version < 1)
        return;
    bool replaced = false;
    for (Override& local : m_overrides) {
        if (local.data.name == record.name && local.data.version == record.version) {
            local = Override{record, forced};
            replaced = true;
        }
    }
    if (!replaced)
        m_overrides.push_back(Override{record, forced});
    saveOverrides();
    if (!m_develMode && !forced)
        GetLogger()->warn("Feature override of {} stored; not in force outside developer mode", record.name);
    auto table = std::make_shared<Table>(*snapshot());
    rebuildOverrides(*table);
    publish(table);
    notifyFeatureChange(record);
}

void FeaturesService::resetLocalFeature(const std::string& name, int version)
{
    const auto before = m_overrides.size();
    std::erase_if(m_overrides,
                  [&](const Override& local) { return local.data.name == name && local.data.version == version; });
    if (m_overrides.size() == before)
        return;
    saveOverrides();
    auto table = std::make_shared<Table>(*snapshot());
    rebuildOverrides(*table);
    publish(table);
    if (m_queue)
        m_queue->send<EventFeatureChange>(name, version);
}

void FeaturesService::resetAllLocalFeatures()
{
    auto removed = std::move(m_overrides);
    m_overrides.clear();
    saveOverrides();
    auto table = std::make_shared<Table>(*snapshot());
    rebuildOverrides(*table);
    publish(table);
    for (const Override& local : removed)
        notifyFeatureChange(local.data);
}

} // namespace F2::services
