// The disk cache's validity check runs on the caller's thread (the request manager's shortcut,
// the image cache) and checksums the whole body file every time. Measured on a 100 KB and a
// 10 MB body beside a plain CRC-32 of the same bytes in memory, which bounds what the check
// could cost at best.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "f2/core/http/HTTPCache.h"
#include "f2/core/http/HeaderList.h"
#include "mv/io/File.h"
#include "mv/utils/encrypt/Crc32.h"

namespace {

using F2::core::http::HTTPCache;

std::vector<char> bodyOf(std::size_t size)
{
    std::vector<char> bytes(size);
    unsigned state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

// A cache in a fresh folder holding one fresh item of the given size.
struct Fixture {
    explicit Fixture(std::size_t size)
    {
        char pattern[] = "/tmp/http-cache-bench-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        root = std::string(pattern) + "/";
        cache = std::make_unique<HTTPCache>(root);
        url = F2::core::http::URL("https://bench.example/body");
        file = cache->getPreferredCacheLocation(url);
        bytes = bodyOf(size);
        const std::string temporary = cache->getTemporaryCacheLocation(url);
        if (!F2::io::File::save(temporary, bytes.data(), static_cast<std::int64_t>(bytes.size())))
            std::abort();
        F2::core::http::HeaderList headers;
        headers.addHeader("Cache-Control", "max-age=86400");
        if (!cache->commitDownload(url, temporary, headers) || !cache->hasValidItem(url.getURI(), file))
            std::abort();
    }
    ~Fixture() { std::system(("rm -rf '" + root + "'").c_str()); }

    std::string root;
    std::unique_ptr<HTTPCache> cache;
    F2::core::http::URL url{"https://bench.example/"};
    std::string file;
    std::vector<char> bytes;
};

void BM_HasValidItem(benchmark::State& state)
{
    Fixture fixture(static_cast<std::size_t>(state.range(0)));
    const std::string uri = fixture.url.getURI();
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.cache->hasValidItem(uri, fixture.file));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_PlainCrc32(benchmark::State& state)
{
    const std::vector<char> bytes = bodyOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(F2::crc32(bytes.data(), bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_HasValidItem)->Arg(100 * 1024)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCrc32)->Arg(100 * 1024)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMicrosecond);

} // namespace
