// The legacy JSON reader on a 100 KB server payload (a list of instrument records), beside
// RapidJSON's DOM parse of the same text in the same run, so the figures compare as a
// ratio. The lenient reading of the same payload, made slightly malformed, is measured too.

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <rapidjson/document.h>

#include "mv/utils/MVJSON.h"

namespace {

std::string makePayload(size_t targetBytes, bool trailingComma)
{
    std::string text = R"({"status":"ok","time":1700000000123,"instruments":[)";
    for (int i = 0; text.size() < targetBytes; ++i) {
        if (i > 0)
            text += ',';
        text += fmt::format(R"({{"id":{},"symbol":"SYM{}","name":"Instrument \"{}\" name","bid":{}.{:04},)"
                            R"("ask":{}.{:04},"open":true,"tags":["fx","major",{}],"meta":{{"lot":100000,"step":0.01,"note":null}}}})",
                            i, i, i, 100 + i % 50, i % 10000, 100 + i % 50, (i + 7) % 10000, i % 3);
    }
    text += trailingComma ? "],}" : "]}";
    return text;
}

const std::string& payload()
{
    static const std::string text = makePayload(100 * 1024, false);
    return text;
}

void BM_LegacyReader(benchmark::State& state)
{
    const std::string& text = payload();
    for (auto _ : state) {
        JSON::MVJSONReader reader(text);
        benchmark::DoNotOptimize(reader.root.get());
        if (!reader.root)
            state.SkipWithError("payload did not read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LegacyReader);

void BM_RapidJsonDocument(benchmark::State& state)
{
    const std::string& text = payload();
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.IsObject());
        if (document.HasParseError())
            state.SkipWithError("payload did not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RapidJsonDocument);

void BM_LegacyReaderLenient(benchmark::State& state)
{
    static const std::string text = makePayload(100 * 1024, true);
    for (auto _ : state) {
        JSON::MVJSONReader reader(text);
        benchmark::DoNotOptimize(reader.root.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LegacyReaderLenient);

} // namespace
