#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/features/IFeaturesService.h"

namespace F2 {
class LocalStorage;
class MVMessageData;
class MVMessageQueueImpl;
class MVMessageQueueClient;
} // namespace F2

namespace F2::services {

class FeaturesService final : public IFeaturesService {
public:
    // Local storage keys.
    static constexpr const char* IdentityKey = "features/identity";
    static constexpr const char* CacheKey = "features/cache";
    static constexpr const char* OverridesKey = "features/overrides";

    FeaturesService();
    ~FeaturesService() override;

    // IService
    const std::vector<ServiceContract>& getContracts() const override;
    const char* getServiceName() const override { return "FeaturesService"; }
    bool start(ServiceManager* manager) override;
    void stop() override;
    void* getContractPointer(const ServiceContract& contract) override;

    // IFeaturesService
    std::shared_ptr<const ZrFeatureData> getFeature(std::string_view name) const override;
    std::shared_ptr<const ZrFeatureData> getFeature(std::string_view name, int version) const override;
    std::vector<std::shared_ptr<const ZrFeatureData>> getFeatureList() const override;
    bool isFeatureLocal(std::string_view name) const override;
    bool isFeatureLocal(std::string_view name, int version) const override;
    int getDefaultFeatureVersion(std::string_view name) const override;
    bool isFeatureEnabled(std::string_view name) const override;
    bool isFeatureEnabled(std::string_view name, int version) const override;
    bool isFeaturesInitialized() const override;
    const std::string& getFeatureStatusRef(std::string_view name) const override;
    std::string getIdentity() const override;
    std::optional<bool> isRegulatedState() const override { return m_regulated; }

    // Before start: the bus and store to use instead of the platform core's (tests).
    void setMessageQueue(std::shared_ptr<MVMessageQueueImpl> queue) { m_queue = std::move(queue); }
    void setLocalStorage(LocalStorage* storage) { m_storage = storage; }
    void setRegulatedState(std::optional<bool> regulated) { m_regulated = regulated; }

    // Empties the records and seeds them from the built-in defaults; not initialised after.
    void reset();
    // Frame thread: a "features" list text and one "feature-updated" record text. The start-up
    // list is handed over through applyFeatureList as well.
    void applyFeatureList(const std::string& text);
    void applyFeatureUpdate(const std::string& text);
    // Frame thread: loads the cached list and announces every record of it.
    void loadFeaturesFromDisk();
    // Frame thread: an override; forced ones (from the autotest hook) apply without developer mode.
    void setLocalFeature(const ZrFeatureData& record, bool forced);
    void resetLocalFeature(const std::string& name, int version);
    void resetAllLocalFeatures();

    struct Key {
        std::string name;
        std::int32_t version;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const Key& key) const { return hash(key.name, key.version); }
        std::size_t operator()(const std::pair<std::string_view, std::int32_t>& key) const
        {
            return hash(key.first, key.second);
        }
        static std::size_t hash(std::string_view name, std::int32_t version)
        {
            return std::hash<std::string_view>()(name) * 31u + static_cast<std::uint32_t>(version);
        }
    };
    struct KeyEqual {
        using is_transparent = void;
        static std::pair<std::string_view, std::int32_t> view(const Key& key) { return {key.name, key.version}; }
        static std::pair<std::string_view, std::int32_t> view(const std::pair<std::string_view, std::int32_t>& key)
        {
            return key;
        }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const
        {
            return view(a) == view(b);
        }
    };
    struct Entry {
        std::shared_ptr<const ZrFeatureData> data;
        const std::string* status = nullptr;
    };
    using Records = std::unordered_map<Key, Entry, KeyHash, KeyEqual>;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    // The record in force under each name's default version: the one lookup of a flag asked by name.
    using ByName = std::unordered_map<std::string, Entry, NameHash, std::equal_to<>>;

private:
    struct Table {
        Records records;
        Records overrides; // only those in force
        ByName byDefault;  // derived from the two above when published
        bool initialized = false;
    };
    struct Override {
        ZrFeatureData data;
        bool forced = false;
    };

    std::shared_ptr<const Table> snapshot() const;
    void publish(std::shared_ptr<Table> table);
    const Entry* find(const Table& table, std::string_view name, int version) const;
    static const Entry* findDefault(const Table& table, std::string_view name);
    static Records seedDefaults();
    static Entry makeEntry(ZrFeatureData data);
    void applyRecords(Table& table, const std::vector<ZrFeatureData>& records);
    void announceChanges(const Table& before, const Table& after, bool reactions);
    void notifyFeatureChange(const ZrFeatureData& record);
    void rebuildOverrides(Table& table) const;
    void saveOverrides() const;
    void loadOverrides();
    void executeInitialized();
    LocalStorage* storage() const;

    std::shared_ptr<MVMessageQueueImpl> m_queue;
    std::unique_ptr<MVMessageQueueClient> m_client;
    LocalStorage* m_storage = nullptr;
    std::optional<bool> m_regulated;
    bool m_develMode = false;
    bool m_listApplied = false;
    std::string m_identity;
    std::vector<Override> m_overrides;

    mutable std::mutex m_publishLock;
    std::shared_ptr<const Table> m_table;

    class AutomationAccess;
    std::unique_ptr<AutomationAccess> m_automation;
};

} // namespace F2::services
