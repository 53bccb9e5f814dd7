// The envelope of a typical "get-candles" command beside RapidJSON's Writer writing the same
// members into a StringBuffer, in the same run.
// Goal: at most 2x RapidJSON.

#include <string>

#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "AllocationCounter.h"
#include "f2/json/JsonValue.h"
#include "services/wsapi/CommandRequest.h"

namespace {

using F2::json::JsonValue;
using F2::services::wsapi::CommandRequest;

CommandRequest candles()
{
    return CommandRequest("get-candles", "candles", "2.0")
        .withBody(JsonValue::Object({{"active_id", 1}, {"size", 60}, {"to", 1700000000}, {"count", 100}}));
}

void BM_CommandEnvelope(benchmark::State& state)
{
    const CommandRequest request = candles();
    const auto before = kestrel::bench::allocationCount();
    for (auto _ : state) {
        std::string text = request.getJSONMessage(123456789);
        benchmark::DoNotOptimize(text);
    }
    state.counters["allocations/iter"] = benchmark::Counter(
        static_cast<double>(kestrel::bench::allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CommandEnvelope);

void BM_RapidJsonWriter(benchmark::State& state)
{
    const std::string id = "17";
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("name");
        writer.String("sendMessage");
        writer.Key("request_id");
        writer.String(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
        writer.Key("local_time");
        writer.Int64(123456789);
        writer.Key("msg");
        writer.StartObject();
        writer.Key("name");
        writer.String("get-candles");
        writer.Key("version");
        writer.String("2.0");
        writer.Key("body");
        writer.StartObject();
        writer.Key("active_id");
        writer.Int(1);
        writer.Key("size");
        writer.Int(60);
        writer.Key("to");
        writer.Int64(1700000000);
        writer.Key("count");
        writer.Int(100);
        writer.EndObject();
        writer.EndObject();
        writer.EndObject();
        std::string text(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_RapidJsonWriter);

} // namespace
