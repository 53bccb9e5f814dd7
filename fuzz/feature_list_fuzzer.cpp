// Feature-list text as the server sends it, through the "features" and "feature-updated"
// handlers of the feature service.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "f2/core/messaging/MVMessageQueueImpl.h"
#include "f2/json/JsonSerialization.h"
#include "f2/json/JsonValue.h"
#include "services/features/FeaturesService.h"
#include "services/registry/ServiceManager.h"

using F2::json::JsonValue;

namespace {

using Snapshot = std::map<std::pair<std::string, int>, std::tuple<bool, std::string, std::string, std::string>>;

Snapshot snapshot(const F2::services::FeaturesService& service)
{
    Snapshot table;
    for (const auto& record : service.getFeatureList()) {
        if (record->name.empty() || record->version < 1)
            std::abort();
        table[{record->name, record->version}] = {record->enabled, record->status, record->params, record->category};
    }
    return table;
}

bool validRecord(const JsonValue& value)
{
    if (!value.isObject())
        return false;
    const JsonValue* name = value.findMember("name");
    const JsonValue* status = value.findMember("status");
    if (!name || !name->isString() || name->getStringReference().empty() || !status || !status->isString())
        return false;
    const JsonValue* version = value.findMember("version");
    if (!version || version->isNull())
        return true;
    return version->isInteger() && version->getInteger(0) >= 1 && version->getInteger(0) <= INT32_MAX;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so a read one past the end is caught.
    std::unique_ptr<char[]> copy(new char[size]);
    std::copy(data, data + size, copy.get());
    const std::string text(copy.get(), size);

    auto queue = std::make_shared<F2::MVMessageQueueImpl>("fuzz");
    F2::services::ServiceManager manager;
    auto made = std::make_unique<F2::services::FeaturesService>();
    made->setMessageQueue(queue);
    auto* service = made.get();
    if (!manager.startServiceImpl(std::move(made)))
        return 0;

    service->applyFeatureList(text);
    queue->execute();
    const Snapshot first = snapshot(*service);
    service->applyFeatureList(text);
    queue->execute();
    if (snapshot(*service) != first)
        std::abort();

    // An object given as params reads back as the same JSON value.
    bool ok = false;
    const JsonValue document = F2::json::deserializeJSON(text, &ok);
    const JsonValue* features = ok && document.isObject() ? document.findMember("features") : nullptr;
    if (features && features->isArray()) {
        std::map<std::pair<std::string, int>, const JsonValue*> last;
        for (const JsonValue& value : features->getArray()) {
            if (!validRecord(value))
                continue;
            const JsonValue* version = value.findMember("version");
            const int number = version && !version->isNull() ? static_cast<int>(version->getInteger(1)) : 1;
            last[{value["name"].getStringReference(), number}] = &value;
        }
        for (const auto& [key, value] : last) {
            const JsonValue* params = value->findMember("params");
            if (!params || !params->isObject())
                continue;
            const JsonValue again = F2::json::deserializeJSON(F2::json::serializeJSONString(*params, false));
            if (again != *params)
                continue; // values the text form cannot carry exactly
            auto record = service->getFeature(key.first, key.second);
            if (!record || F2::json::deserializeJSON(record->params) != *params)
                std::abort();
        }
    }

    service->applyFeatureUpdate(text);
    queue->execute();
    snapshot(*service);
    return 0;
}
