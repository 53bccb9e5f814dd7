// Reading JSON text into a JsonValue, and reading it on into typed records, for a typical
// pushed quote (about 300 bytes) and a 1 MB candle history, beside RapidJSON's own DOM
// parse of the same text in the same run, so the figures compare as ratios.
//
// Our reader converts every number to the nearest double, so the like-for-like reference is
// RapidJSON's full-precision mode; its default mode (quicker, sometimes a step off) is shown
// too. The "Precise" history writes prices with 16 and 17 significant digits, as doubles
// printed shortest-round-trip come, so the slow conversion path runs on every number.
//
// Counters: "allocs" is the heap allocations of one parse, "tree" the allocations the
// resulting value tree owns (non-empty containers, strings and keys too long for the
// string's inline storage); their difference is the parser's own overhead per message.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include <rapidjson/document.h>

#include "f2/json/JsonBinding.h"

namespace {

using namespace F2::json;

struct Quote {
    long long activeId = 0;
    long long id = 0;
    unsigned long long at = 0;
    double ask = 0;
    double bid = 0;
    double value = 0;
    double volume = 0;
    std::string phase;
    std::string name;

    template <typename Context>
    bool jsonIO(Context& context)
    {
        context & mandatory_attribute("active_id", &activeId) & mandatory_attribute("id", &id) & mandatory_attribute("at", &at)
            & mandatory_attribute("ask", &ask) & mandatory_attribute("bid", &bid) & mandatory_attribute("value", &value)
            & optional_attribute("volume", &volume) & optional_attribute("phase", &phase) & optional_attribute("symbol", &name);
        return !context.failed;
    }
};

struct QuoteMessage {
    std::string name;
    std::string service;
    Quote msg;

    template <typename Context>
    bool jsonIO(Context& context)
    {
        context & mandatory_attribute("name", &name) & optional_attribute("microserviceName", &service) & mandatory_attribute("msg", &msg);
        return !context.failed;
    }
};

struct Candle {
    long long id = 0;
    long long from = 0;
    long long to = 0;
    double open = 0;
    double close = 0;
    double min = 0;
    double max = 0;
    double volume = 0;

    template <typename Context>
    bool jsonIO(Context& context)
    {
        context & mandatory_attribute("id", &id) & mandatory_attribute("from", &from) & mandatory_attribute("to", &to)
            & mandatory_attribute("open", &open) & mandatory_attribute("close", &close) & mandatory_attribute("min", &min)
            & mandatory_attribute("max", &max) & optional_attribute("volume", &volume);
        return !context.failed;
    }
};

struct CandleHistory {
    std::vector<Candle> candles;

    template <typename Context>
    bool jsonIO(Context& context)
    {
        context & mandatory_attribute("candles", &candles);
        return !context.failed;
    }
};

const std::string& quoteText()
{
    static const std::string text =
        R"({"name":"quote-generated","microserviceName":"quotes","msg":{"active_id":1861,"size":1,"at":1700000000123456789,)"
        R"("from":1700000000,"to":1700000001,"id":9007199254740993,"open":1.083452,"close":1.083517,"min":1.083401,"max":1.083522,)"
        R"("ask":1.083531,"bid":1.083492,"volume":0,"value":1.083517,"phase":"T","symbol":"EURUSD-OTC"}})";
    return text;
}

// With `precise`, prices carry 16 or 17 significant digits instead of 6 decimals.
std::string makeCandleText(bool precise)
{
    std::string out = R"({"candles":[)";
    char buffer[256];
    std::uint64_t state = 88172645463325252ull;
    double price = 1.08345;
    for (long long i = 0; out.size() < (1u << 20); ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const double step = (static_cast<double>(state % 2001) - 1000.0) * 1e-6;
        const double open = price;
        price += step;
        const char* format = precise
            ? R"(%s{"id":%lld,"from":%lld,"to":%lld,"open":%.17g,"close":%.16g,"min":%.17g,"max":%.16g,"volume":%llu})"
            : R"(%s{"id":%lld,"from":%lld,"to":%lld,"open":%.6f,"close":%.6f,"min":%.6f,"max":%.6f,"volume":%llu})";
        const int length = std::snprintf(buffer, sizeof(buffer), format,
                                         i ? "," : "", 1000000 + i, 1700000000 + i * 60, 1700000060 + i * 60, open, price,
                                         (open < price ? open : price) - 0.00002, (open > price ? open : price) + 0.00003,
                                         static_cast<unsigned long long>(state % 5000));
        out.append(buffer, static_cast<std::size_t>(length));
    }
    out += "]}";
    return out;
}

const std::string& candleText()
{
    static const std::string text = makeCandleText(false);
    return text;
}

const std::string& preciseCandleText()
{
    static const std::string text = makeCandleText(true);
    return text;
}

std::size_t treeAllocations(const JsonValue& value)
{
    std::size_t count = 0;
    switch (value.getType()) {
    case ValueType::Object:
        count += value.getChildrenCount() ? 1 : 0;
        for (const auto& member : value.getObject())
            count += (member.first.size() > 15 ? 1 : 0) + treeAllocations(member.second);
        break;
    case ValueType::Array:
        count += value.getChildrenCount() ? 1 : 0;
        for (const auto& element : value.getArray())
            count += treeAllocations(element);
        break;
    case ValueType::String:
        count += value.getStringReference().size() > 15 ? 1 : 0;
        break;
    default:
        break;
    }
    return count;
}

void reportAllocations(benchmark::State& state, const std::string& text)
{
    const std::size_t before = kestrel::bench::allocationCount();
    JsonValue value = deserializeJSON(text);
    const std::size_t used = kestrel::bench::allocationCount() - before;
    state.counters["allocs"] = static_cast<double>(used);
    state.counters["tree"] = static_cast<double>(treeAllocations(value));
}

void parseKestrel(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        bool ok = false;
        JsonValue value = deserializeJSON(text, &ok);
        benchmark::DoNotOptimize(value);
        if (!ok)
            state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    reportAllocations(state, text);
}

void parseRapidJson(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse<rapidjson::kParseNanAndInfFlag>(text.c_str(), text.size());
        benchmark::DoNotOptimize(document);
        if (document.HasParseError())
            state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void parseRapidJsonFullPrecision(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse<rapidjson::kParseNanAndInfFlag | rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
        benchmark::DoNotOptimize(document);
        if (document.HasParseError())
            state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

template <typename Record>
void parseAndBind(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        Record record;
        std::string error;
        if (!deserialize(record, text, &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(record);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Quote_Kestrel(benchmark::State& state) { parseKestrel(state, quoteText()); }
void BM_Quote_RapidJSON(benchmark::State& state) { parseRapidJson(state, quoteText()); }
void BM_Quote_RapidJSONFullPrecision(benchmark::State& state) { parseRapidJsonFullPrecision(state, quoteText()); }
void BM_Quote_KestrelBind(benchmark::State& state) { parseAndBind<QuoteMessage>(state, quoteText()); }
void BM_Candles_Kestrel(benchmark::State& state) { parseKestrel(state, candleText()); }
void BM_Candles_RapidJSON(benchmark::State& state) { parseRapidJson(state, candleText()); }
void BM_Candles_RapidJSONFullPrecision(benchmark::State& state) { parseRapidJsonFullPrecision(state, candleText()); }
void BM_Candles_KestrelBind(benchmark::State& state) { parseAndBind<CandleHistory>(state, candleText()); }
void BM_PreciseCandles_Kestrel(benchmark::State& state) { parseKestrel(state, preciseCandleText()); }
void BM_PreciseCandles_RapidJSONFullPrecision(benchmark::State& state) { parseRapidJsonFullPrecision(state, preciseCandleText()); }
void BM_PreciseCandles_KestrelBind(benchmark::State& state) { parseAndBind<CandleHistory>(state, preciseCandleText()); }

BENCHMARK(BM_Quote_Kestrel);
BENCHMARK(BM_Quote_RapidJSON);
BENCHMARK(BM_Quote_RapidJSONFullPrecision);
BENCHMARK(BM_Quote_KestrelBind);
BENCHMARK(BM_Candles_Kestrel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Candles_RapidJSON)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Candles_RapidJSONFullPrecision)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Candles_KestrelBind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreciseCandles_Kestrel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreciseCandles_RapidJSONFullPrecision)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreciseCandles_KestrelBind)->Unit(benchmark::kMillisecond);

} // namespace
