#include "f2-platforms/linux/app/StartupWiring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "f2/core/http/Cookie.h"
#include "f2/core/http/CookieJar.h"
#include "f2/core/http/HTTPCache.h"
#include "f2/core/http/HeaderList.h"
#include "f2/core/http/curl/IRequestManager.h"
#include "f2/core/imageresizing/internal/HTTPCacheLookup.h"
#include "f2/json/JsonConversions.h"
#include "f2/l10n/FormatString.h"
#include "f2/media/native/FramePacing.h"
#include "f2/renderer/testing/StubSwapChain.h"
#include "mv/utils/MVLocalization.h"

namespace F2::shell {
namespace {

TEST(StartupWiring, PluralsFollowTheTranslationStoresLocale)
{
    const std::string saved = MVLocalization::currentLocaleCode();
    const l10n::FormatString files("{0,plural,one{{#} файл} few{{#} файла} many{{#} файлов} other{{#} файла}}");
    const struct {
        const char* system;
        int count;
        const char* text;
    } cases[] = {
        {"ru-RU", 1, "1 файл"}, {"ru-RU", 2, "2 файла"}, {"ru-RU", 5, "5 файлов"}, {"ru", 21, "21 файл"},
        {"en-US", 1, "1 файл"}, {"en-US", 5, "5 файла"}, // English has one and other only
    };
    for (const auto& c : cases) {
        applyStartupLanguage(c.system);
        EXPECT_EQ(std::string(l10n::Format(files).arg(c.count)), c.text) << c.system << " " << c.count;
    }
    applyStartupLanguage("ru-RU");
    EXPECT_EQ(MVLocalization::currentLanguage(), "ru");
    EXPECT_EQ(MVLocalization::currentLocaleCode(), "ru_RU");
    MVLocalization::setCurrentLanguage({}, saved);
}

class PacedSwapChain final : public renderer::testing::StubSwapChain {
public:
    void setVSyncDelayFunction(std::function<std::chrono::microseconds()> function) override
    {
        delay = std::move(function);
        ++changes;
    }
    std::function<std::chrono::microseconds()> delay;
    int changes = 0;
};

TEST(StartupWiring, TheSwapChainReceivesThePlayersPacingDelay)
{
    using media::players::FramePacing;
    PacedSwapChain swapChain;
    connectFramePacing(&swapChain);
    EXPECT_FALSE(swapChain.delay) << "no player: no pacing";

    std::int64_t playerDelay = 1234;
    FramePacing::SetVSyncDelayFunction([&playerDelay] { return playerDelay; });
    ASSERT_TRUE(swapChain.delay);
    EXPECT_EQ(swapChain.delay(), std::chrono::microseconds(1234));
    playerDelay = 40;
    EXPECT_EQ(swapChain.delay(), std::chrono::microseconds(40)) << "read every frame";

    // The player goes: the slot is emptied, and a function the swap chain still holds reads 0.
    const auto held = swapChain.delay;
    FramePacing::SetVSyncDelayFunction({});
    EXPECT_FALSE(swapChain.delay);
    EXPECT_EQ(held(), std::chrono::microseconds(0));

    connectFramePacing(nullptr);
    const int changes = swapChain.changes;
    FramePacing::SetVSyncDelayFunction([] { return std::int64_t{5}; });
    EXPECT_EQ(swapChain.changes, changes) << "disconnected";
    FramePacing::SetVSyncDelayFunction({});
}

TEST(StartupWiring, JsonBindingReadsTimePointsFromDateTexts)
{
    installDateTextReader();
    using Seconds = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;
    using Micros = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;
    const struct {
        json::JsonValue value;
        bool ok;
        long long seconds;
    } cases[] = {
        {json::JsonValue("2024-05-06T16:19:05Z"), true, 1715012345},
        {json::JsonValue("2024-05-06T19:19:05+03:00"), true, 1715012345},
        {json::JsonValue(1715012345LL), true, 1715012345},
        {json::JsonValue("not a date"), false, 0},
        {json::JsonValue(true), false, 0},
    };
    for (const auto& c : cases) {
        Seconds point{};
        EXPECT_EQ(json::read_json_value(c.value, point, nullptr), c.ok) << c.value.getString();
        if (c.ok) {
            EXPECT_EQ(point.time_since_epoch().count(), c.seconds) << c.value.getString();
        }
    }
    Micros fine{};
    ASSERT_TRUE(json::read_json_value(json::JsonValue("2024-05-06T16:19:05.25Z"), fine, nullptr));
    EXPECT_EQ(fine.time_since_epoch().count(), 1715012345250000LL);
}

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-wiring.XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern + "/";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

TEST(StartupWiring, NetworkServicesShareTheJarAndTheDiskCacheWhileTheyLive)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    core::http::CookieJar jar;
    core::http::HTTPCache cache(folder.path);
    const core::http::URL site("https://example.com/");
    ASSERT_TRUE(jar.setCookie(core::http::Cookie::Parse(site, "session=abc; Path=/")));
    ASSERT_TRUE(jar.setCookie(core::http::Cookie::Parse(site, "lang=ru; Path=/")));
    const std::string header = NetworkServices::cookieHeader(jar, "https://example.com/socket");
    EXPECT_TRUE(header == "session=abc; lang=ru" || header == "lang=ru; session=abc") << header;
    EXPECT_EQ(NetworkServices::cookieHeader(jar, "https://other.example.org/"), "");

    // A downloaded image root the disk cache holds, fresh.
    const core::http::URL image("https://example.com/root.png");
    const std::string temporary = cache.getTemporaryCacheLocation(image);
    std::ofstream(temporary, std::ios::binary) << "png";
    core::http::HeaderList headers;
    headers.setHeader("Cache-Control", "max-age=600");
    ASSERT_TRUE(cache.commitDownload(image, temporary, headers));
    const std::string file = cache.getPreferredCacheLocation(image);
    EXPECT_FALSE(ImageResizing::GetHTTPCacheLookup()->hasValidItem(image.getURI(), file)) << "nothing installed";
    {
        NetworkServices services(&jar, &cache);
        EXPECT_EQ(services.requestManager().getCookieJar(), &jar);
        EXPECT_EQ(services.requestManager().getHTTPCache(), &cache);
        EXPECT_TRUE(ImageResizing::GetHTTPCacheLookup()->hasValidItem(image.getURI(), file));
        EXPECT_FALSE(ImageResizing::GetHTTPCacheLookup()->hasValidItem(image.getURI(), file + ".other"));
    }
    EXPECT_FALSE(ImageResizing::GetHTTPCacheLookup()->hasValidItem(image.getURI(), file)) << "uninstalled";
}

} // namespace
} // namespace F2::shell
