// 10,000 analytics records appended and written as one batch (the batch form with its
// members) beside RapidJSON's Writer writing the same members in the same run.
// Goal: at most 2x RapidJSON.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "f2/json/JsonOutputStream.h"
#include "f2/json/JsonStreamWriter.h"
#include "services/analytics/AnalyticsService.h"
#include "services/analytics/ZrAnalyticEvent.h"

namespace {

constexpr int Records = 10000;

std::vector<F2::ZrAnalyticEvent> makeRecords()
{
    std::vector<F2::ZrAnalyticEvent> records;
    records.reserve(Records);
    for (int i = 0; i < Records; ++i) {
        F2::ZrAnalyticEvent record(F2::ZrAnalyticEvent::ButtonPressed, "traderoom_deal-button", 1.0);
        record.append("asset_id", i).append("instrument_type", "cfd").appendTData("amount", 10.5);
        records.push_back(std::move(record));
    }
    return records;
}

void BM_AnalyticsBatch(benchmark::State& state)
{
    F2::services::AnalyticsService service;
    service.setUserId(1001);
    const auto records = makeRecords();
    const std::string uuid = "0b5c1f2e-7d4a-4b8e-9c3f-5e6d7a8b9c0d";
    for (auto _ : state) {
        F2::json::StringOutputStream stream;
        {
            F2::json::JsonStreamWriter writer(&stream);
            writer.startArray();
            for (const auto& record : records)
                service.writeElement(writer, record, uuid, 7);
            writer.endArray();
        }
        benchmark::DoNotOptimize(stream.getString().data());
    }
}
BENCHMARK(BM_AnalyticsBatch)->Unit(benchmark::kMillisecond);

void BM_RapidJsonWriterBatch(benchmark::State& state)
{
    const auto records = makeRecords();
    const std::string uuid = "0b5c1f2e-7d4a-4b8e-9c3f-5e6d7a8b9c0d";
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartArray();
        for (const auto& record : records) {
            writer.StartObject();
            writer.Key("category");
            writer.String(F2::ZrAnalyticEvent::categury2string(record.getCategory()));
            writer.Key("name");
            writer.String(record.getName().c_str(), static_cast<rapidjson::SizeType>(record.getName().size()));
            writer.Key("value");
            writer.Double(record.value().getNumber());
            writer.Key("duration");
            writer.Int64(record.getDuration().count());
            writer.Key("parameters");
            writer.StartObject();
            for (const auto& [name, value] : record.textParameters()) {
                writer.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
                writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
            }
            for (const auto& property : record.typedParameters()) {
                writer.Key(property.name.c_str(), static_cast<rapidjson::SizeType>(property.name.size()));
                writer.Double(property.value.getNumber());
            }
            writer.EndObject();
            writer.Key("uuid");
            writer.String(uuid.c_str(), static_cast<rapidjson::SizeType>(uuid.size()));
            writer.Key("user_id");
            writer.Int64(1001);
            writer.Key("group_id");
            writer.Int64(0);
            writer.Key("device_id");
            writer.String("");
            writer.Key("platform_id");
            writer.Int64(351);
            writer.Key("app_version");
            writer.String("");
            writer.Key("client_time");
            writer.Int64(record.getClientTime());
            writer.Key("server_time");
            writer.Int64(record.getSyncTime());
            writer.Key("session_id");
            writer.String(record.getSessionId().c_str(), static_cast<rapidjson::SizeType>(record.getSessionId().size()));
            writer.Key("id");
            writer.Uint(7);
            writer.EndObject();
        }
        writer.EndArray();
        benchmark::DoNotOptimize(buffer.GetString());
    }
}
BENCHMARK(BM_RapidJsonWriterBatch)->Unit(benchmark::kMillisecond);

} // namespace
