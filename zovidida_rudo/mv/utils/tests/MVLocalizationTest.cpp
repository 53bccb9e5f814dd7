#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "f2/l10n/TranslationFile.h"
#include "mv/arch/VSingletonHolder.h"
#include "mv/io/File.h"
#include "mv/utils/MVLocalization.h"
#include "mv/utils/log/Logger.h"
#include "mv/utils/testing/FakeAppHost.h"

namespace F2 {
namespace {

using testing::FakeAppHost;
using testing::ScopedAppHost;

std::string data(const std::string& language, const std::string& version, const std::string& table,
                 const std::string& success = "true")
{
    return R"({"isSuccessful":)" + success + R"(,"message":"","result":{"version":")" + version +
           R"(","expired":0,")" + language + R"(":)" + table + "}}";
}

std::string text(const MVLocalization& store, std::string_view key)
{
    return l10n::format(store.getLocalizedString(key));
}

bool logged(const std::string& line)
{
    return GetLastLoggedMessages().find(line) != std::string::npos;
}

class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/mv_l10n_XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern + "/";
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Points the per-user cache folder ($XDG_CACHE_HOME/Kestrel) into a temporary folder for the
// scope, so no test reads or writes the real user's caches.
class ScopedCacheHome {
public:
    ScopedCacheHome()
    {
        if (const char* old = std::getenv("XDG_CACHE_HOME"))
            m_saved = old;
        const std::string& home = m_home.path();
        ::setenv("XDG_CACHE_HOME", home.substr(0, home.size() - 1).c_str(), 1);
    }
    ~ScopedCacheHome()
    {
        if (m_saved)
            ::setenv("XDG_CACHE_HOME", m_saved->c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }
    ScopedCacheHome(const ScopedCacheHome&) = delete;
    ScopedCacheHome& operator=(const ScopedCacheHome&) = delete;

    const std::string& home() const { return m_home.path(); }
    std::string folder() const { return m_home.path() + "Kestrel/"; }

private:
    TempFolder m_home;
    std::optional<std::string> m_saved;
};

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(MVLocalizationTest, LoadsATable)
{
    MVLocalization store;
    EXPECT_FALSE(store.isLocalizationLoaded());
    ASSERT_TRUE(store.loadStringsFromData(
        data("en", "7",
             R"({"desktop.ok":"OK","desktop.hi":"Hi, {name}!","n":5,"b":true,"o":{"x":"y"},"a":[1],)"
             R"("bad":"{0,plural,1{a}}"})"),
        false));
    // A message that does not parse is logged and reads as empty; the rest loads.
    EXPECT_TRUE(logged("Failed to parse message '{0,plural,1{a}}'"));
    EXPECT_TRUE(store.hasLocalizedString("bad"));
    EXPECT_EQ(text(store, "bad"), "");
    EXPECT_TRUE(store.isLocalizationLoaded());
    EXPECT_TRUE(store.hasLocalizedString(""));
    EXPECT_EQ(text(store, "desktop.ok"), "OK");
    EXPECT_EQ(l10n::format(store.getLocalizedString("desktop.hi"), l10n::named("name", std::string("Ann"))),
              "Hi, Ann!");
    EXPECT_EQ(text(store, "n"), "5");
    EXPECT_EQ(text(store, "b"), "true");
    EXPECT_TRUE(store.hasLocalizedString("o"));
    EXPECT_EQ(text(store, "o"), "");
    EXPECT_EQ(text(store, "a"), "");
    EXPECT_EQ(store.getLocalizationVersion("en"), "7");
    EXPECT_EQ(store.getLocalizationVersion("ru"), "");

    const std::string before = GetLastLoggedMessages();
    EXPECT_TRUE(store.getLocalizedString("absent").isEmpty());
    EXPECT_EQ(GetLastLoggedMessages(), before);
}

TEST(MVLocalizationTest, ReloadsOnlyWhatChanged)
{
    MVLocalization store;
    const std::string first = data("en", "3", R"({"k":"one"})");
    ASSERT_TRUE(store.loadStringsFromData(first, false));
    const auto revision = store.getRevision();
    EXPECT_TRUE(store.loadStringsFromData(first, false));
    EXPECT_EQ(store.getRevision(), revision);

    // Without a version every load applies.
    ASSERT_TRUE(store.loadStringsFromData(data("en", "", R"({"k":"two"})"), false));
    EXPECT_NE(store.getRevision(), revision);
    const auto unversioned = store.getRevision();
    ASSERT_TRUE(store.loadStringsFromData(data("en", "", R"({"k":"two"})"), false));
    EXPECT_NE(store.getRevision(), unversioned);

    store.setLocalizedString("k", "three");
    EXPECT_EQ(text(store, "k"), "three");
    EXPECT_NE(store.getRevision(), unversioned);

    // A new table replaces the old one whole.
    ASSERT_TRUE(store.loadStringsFromData(data("ru", "1", R"({"other":"x"})"), false));
    EXPECT_FALSE(store.hasLocalizedString("k"));
}

TEST(MVLocalizationTest, RefusesBadData)
{
    MVLocalization store;
    ASSERT_TRUE(store.loadStringsFromData(data("en", "1", R"({"keep":"me"})"), false));

    struct Case {
        const char* label;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", nullptr},
        {"not json", "{oops", "Failed to parse localization data"},
        {"array root", "[1,2]", "Failed to parse localization data"},
        {"not successful", data("en", "2", R"({"k":"v"})", "false"), "Failed to parse localization data"},
        {"success as text", data("en", "2", R"({"k":"v"})", "\"yes\""), "Failed to parse localization data"},
        {"result not an object", R"({"isSuccessful":true,"result":[]})", "Failed to parse localization data"},
        {"no table", R"({"isSuccessful":true,"result":{"version":"2","en":"text","de":5}})",
         "Failed to get localization string for 'de'"},
        // The reader's depth cap refuses this instead of running out of stack.
        {"nested beyond the depth cap",
         R"({"isSuccessful":true,"result":{"en":{"k":)" + std::string(100000, '[') + std::string(100000, ']') + "}}}",
         "Failed to parse localization data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(store.loadStringsFromData(c.text, false));
        if (c.message) {
            EXPECT_TRUE(logged(c.message));
        }
        EXPECT_EQ(text(store, "keep"), "me");
        EXPECT_EQ(store.getLocalizationVersion("en"), "1");
    }
}

TEST(MVLocalizationTest, TheFirstObjectMemberIsTheTable)
{
    MVLocalization store;
    ASSERT_TRUE(store.loadStringsFromData(
        R"({"isSuccessful":true,"result":{"note":"skip me","de":{"k":"Hallo"},"en":{"k":"Hello"},"version":"4"}})",
        false));
    EXPECT_TRUE(logged("Failed to get localization string for 'note'"));
    EXPECT_EQ(text(store, "k"), "Hallo");
    EXPECT_EQ(store.getLocalizationVersion("de"), "4");
    EXPECT_EQ(store.getLocalizationVersion("en"), "");
}

TEST(MVLocalizationTest, GroupsOverrideDesktopKeys)
{
    MVLocalization store;
    const std::string table = data(
        "en", "5", R"({"desktop.hello":"plain","extra.hello":"extra","desktop.bye":"bye","billing.x":"b"})");
    ASSERT_TRUE(store.loadStringsFromData(table, false));
    EXPECT_EQ(text(store, "desktop.hello"), "plain");

    store.addAdditionalGroup("extra");
    EXPECT_EQ(store.getAdditionalGroupList(), std::set<std::string>{"extra"});
    EXPECT_EQ(store.getLocalizationVersion("en"), "");
    // Same data and version load again once a group is added.
    ASSERT_TRUE(store.loadStringsFromData(table, false));
    EXPECT_EQ(text(store, "desktop.hello"), "extra");
    EXPECT_FALSE(store.hasLocalizedString("extra.hello"));
    EXPECT_EQ(text(store, "desktop.bye"), "bye");
    EXPECT_EQ(text(store, "billing.x"), "b");

    store.addAdditionalGroup("");
    EXPECT_TRUE(store.getAdditionalGroupList().empty());
}

class MVLocalizationFilesTest : public ::testing::Test {
protected:
    std::string cacheFile(const std::string& language) const
    {
        return cache.folder() + MVLocalization::getLocalizationStoreFileName(language);
    }
    void writeCache(const std::string& language, const std::string& content)
    {
        ASSERT_TRUE(l10n::SaveTranslationCache(cacheFile(language), content));
    }
    std::size_t cachedFiles() const
    {
        std::error_code ec;
        std::size_t count = 0;
        for (std::filesystem::recursive_directory_iterator it(cache.home(), ec), end; !ec && it != end;
             it.increment(ec))
            count += it->is_directory() ? 0 : 1;
        return count;
    }

    ScopedCacheHome cache;
    std::shared_ptr<FakeAppHost> host = std::make_shared<FakeAppHost>();
    ScopedAppHost installed{host};
    MVLocalization store;
};

TEST_F(MVLocalizationFilesTest, CacheThenBuiltInThenEnglish)
{
    host->setResource("strings_ru.txt", data("ru", "1", R"({"k":"built-in ru"})"));
    host->setResource("strings_en.txt", data("en", "1", R"({"k":"built-in en"})"));

    writeCache("ru", data("ru", "9", R"({"k":"cached ru"})"));
    ASSERT_TRUE(store.loadStringsFromFile("ru"));
    EXPECT_EQ(text(store, "k"), "cached ru");
    EXPECT_TRUE(host->resourceRequests().empty());

    // An unreadable cache falls through to the built-in file.
    writeCache("ru", "garbage");
    ASSERT_TRUE(store.loadStringsFromFile("ru"));
    EXPECT_EQ(text(store, "k"), "built-in ru");

    // A built-in file that is refused falls through to English.
    host->setResource("strings_ru.txt", data("ru", "2", R"({"k":"refused"})", "false"));
    ASSERT_TRUE(store.loadStringsFromFile("ru"));
    EXPECT_EQ(text(store, "k"), "built-in en");

    // No file for the language: English.
    ASSERT_TRUE(store.loadStringsFromData(data("ru", "1", R"({"k":"x"})"), false));
    ASSERT_TRUE(store.loadStringsFromFile("kr"));
    EXPECT_TRUE(logged("Localization data is missing: strings_kr.txt"));
    EXPECT_EQ(text(store, "k"), "built-in en");
    EXPECT_EQ(store.getLocalizationVersion("en"), "1");
}

TEST_F(MVLocalizationFilesTest, CodesThatAreNoLanguageNameNoFile)
{
    host->setResource("strings_en.txt", data("en", "1", R"({"k":"built-in en"})"));
    for (const std::string code : {"../en", "EN", "en_US", "engl"}) {
        SCOPED_TRACE(code);
        MVLocalization fresh;
        ASSERT_TRUE(fresh.loadStringsFromFile(code));
        EXPECT_EQ(text(fresh, "k"), "built-in en");
        EXPECT_TRUE(logged("Localization data is missing: strings_" + code + ".txt"));
    }
    EXPECT_EQ(host->resourceRequests(), std::vector<std::string>(4, "strings_en.txt"));
}

TEST_F(MVLocalizationFilesTest, NothingToLoad)
{
    EXPECT_FALSE(store.loadStringsFromFile("en"));
    EXPECT_TRUE(logged("Localization data is missing: strings_en.txt"));
    EXPECT_FALSE(store.isLocalizationLoaded());
}

TEST_F(MVLocalizationFilesTest, SavesDownloadedDataUnderItsLanguage)
{
    const std::string downloaded = data("de", "12", R"({"k":"neu","gone":"x"})");
    // Asked for English, the data is German: the cache file is German's.
    ASSERT_TRUE(store.loadStringsFromData(downloaded, true));
    const std::string path = cacheFile("de");
    EXPECT_EQ(io::File::load(path).toStdString(), downloaded);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(cache.folder()), 0700u);

    MVLocalization fresh;
    ASSERT_TRUE(fresh.loadStringsFromFile("de"));
    EXPECT_EQ(text(fresh, "k"), "neu");

    // The same language and version is neither applied nor saved again.
    std::filesystem::remove(path);
    EXPECT_TRUE(store.loadStringsFromData(data("de", "12", R"({"k":"changed"})"), true));
    EXPECT_EQ(text(store, "k"), "neu");
    EXPECT_FALSE(std::filesystem::exists(path));

    // A new version replaces the table and the cache file whole.
    const std::string newer = data("de", "13", R"({"k":"neuer"})");
    ASSERT_TRUE(store.loadStringsFromData(newer, true));
    EXPECT_EQ(text(store, "k"), "neuer");
    EXPECT_FALSE(store.hasLocalizedString("gone"));
    EXPECT_EQ(io::File::load(path).toStdString(), newer);

    // Refused data is not cached.
    EXPECT_FALSE(store.loadStringsFromData(data("fr", "1", R"({"k":"non"})", "false"), true));
    EXPECT_EQ(cachedFiles(), 1u) << "one cache file, no temporary left behind";
}

TEST_F(MVLocalizationFilesTest, CacheFilesAreNotReadThroughLinks)
{
    host->setResource("strings_ru.txt", data("ru", "1", R"({"k":"built-in ru"})"));
    const std::string elsewhere = cache.home() + "elsewhere.txt";
    const std::string planted = data("ru", "9", R"({"k":"planted"})");
    ASSERT_TRUE(io::File::save(elsewhere, planted.data(), static_cast<std::int64_t>(planted.size())));
    std::filesystem::create_directories(cache.folder());
    std::filesystem::create_symlink(elsewhere, cacheFile("ru"));

    ASSERT_TRUE(store.loadStringsFromFile("ru"));
    EXPECT_EQ(text(store, "k"), "built-in ru");
}

TEST_F(MVLocalizationFilesTest, LanguageNamesCannotLeaveTheCacheFolder)
{
    for (const std::string language : {"../../escape", "EN", "en-US", "engl"}) {
        SCOPED_TRACE(language);
        MVLocalization fresh;
        ASSERT_TRUE(fresh.loadStringsFromData(data(language, "1", R"({"k":"v"})"), true));
        EXPECT_EQ(text(fresh, "k"), "v");
        EXPECT_TRUE(logged("Translation data of '" + language + "' not cached"));
    }
    EXPECT_EQ(cachedFiles(), 0u);
}

TEST(MVLocalizationTest, CacheFileNameDependsOnTheGroups)
{
    // The number is a hash of the group list that every build computes alike.
    EXPECT_EQ(MVLocalization::getLocalizationStoreFileName("ru"), "strings_ru_11667348330519377292.txt");
    EXPECT_EQ(MVLocalization::getLocalizationStoreFileName("ru"),
              l10n::GetTranslationCacheFileName("ru", MAIN_LANG_GROUPS + ADDITIONAL_LANG_GROUPS));
    EXPECT_EQ(MVLocalization::getLocalizationStoreFileName("../ru"), "");
}

TEST(MVLocalizationTest, PluralPostfix)
{
    struct Case {
        int n;
        const char* postfix;
    };
    for (const auto& c : {Case{1, "_form1"}, Case{21, "_form1"}, Case{101, "_form1"}, Case{2, "_form2"},
                          Case{3, "_form2"}, Case{4, "_form2"}, Case{22, "_form2"}, Case{0, "_form3"},
                          Case{5, "_form3"}, Case{11, "_form3"}, Case{12, "_form3"}, Case{14, "_form3"},
                          Case{111, "_form3"}, Case{112, "_form3"}, Case{-1, "_form3"}, Case{-2, "_form3"}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(MVLocalization::getPostfixForNum(c.n), c.postfix);
    }
}

TEST(MVLocalizationTest, LocaleMappings)
{
    EXPECT_EQ(MVLocalization::getCountryCode("en_US"), "us");
    EXPECT_EQ(MVLocalization::getCountryCode("pt"), "pt");
    EXPECT_EQ(MVLocalization::getCountryCode("e"), "e");
    EXPECT_EQ(MVLocalization::getCountryCode("zh-Hans"), "zh");

    MVLocalization store;
    // Without the translations service.
    EXPECT_EQ(store.getLocaleExtended("ru"), "ru_RU");
    EXPECT_EQ(store.getLocale("pt_BR"), "br");
    EXPECT_EQ(store.getLocale("X"), "x");
    EXPECT_EQ(store.getLocaleName("sv_SE"), "sv_SE");

    auto host = std::make_shared<FakeAppHost>();
    ScopedAppHost installed(host);
    host->setLangsList({{"se", "sv_SE", "Svenska"}, {"cn", "zh_CN", "中文"}});
    EXPECT_EQ(store.getLocaleExtended("se"), "sv_SE");
    EXPECT_EQ(store.getLocaleExtended("de"), "de_DE");
    EXPECT_EQ(store.getLocale("zh_CN"), "cn");
    EXPECT_EQ(store.getLocaleName("zh_CN"), "中文");
    ASSERT_TRUE(store.loadStringsFromData(data("en", "1", R"({"desktop.platform.language.zh_CN":"Chinese"})"), false));
    EXPECT_EQ(store.getLocaleName("zh_CN"), "Chinese");
}

TEST(MVLocalizationTest, ThaiWordBreaks)
{
    MVLocalization store;
    const std::u32string thai = U"\u0E01\u0E02 a";
    EXPECT_EQ(store.getThaiWordsBreak(thai), thai);

    auto host = std::make_shared<FakeAppHost>();
    host->setThaiCutterAvailable(true);
    ScopedAppHost installed(host);
    EXPECT_EQ(store.getThaiWordsBreak(thai), U"\u0E01\u200B\u0E02 a");
    EXPECT_EQ(store.getThaiWordsBreakUtf8("x"), "utf8:x");
}

TEST(MVLocalizationTest, ChangeSignalHoldsCallbacksWeakly)
{
    MVLocalization store;
    int calls = 0;
    auto connection = store.changed.connect([&calls] { ++calls; });
    store.changed.invoke();
    EXPECT_EQ(calls, 1);
    connection.reset();
    store.changed.invoke();
    EXPECT_EQ(calls, 1);
}

// Lookups racing a reload see the old table or the new one, never one being filled.
TEST(MVLocalizationTest, LookupsNeverSeeAHalfLoadedTable)
{
    MVLocalization store;
    std::string first = R"({"k":"A")";
    std::string second = R"({"k":"B")";
    for (int i = 0; i < 2000; ++i) {
        first += ",\"pad" + std::to_string(i) + "\":\"x\"";
        second += ",\"pad" + std::to_string(i) + "\":\"y\"";
    }
    first = data("en", "", first + "}");
    second = data("en", "", second + "}");
    ASSERT_TRUE(store.loadStringsFromData(first, false));

    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const std::string value = text(store, "k");
            if (value != "A" && value != "B")
                ++torn;
            if (!store.hasLocalizedString("pad1999"))
                ++torn;
        }
    });
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(store.loadStringsFromData(i % 2 ? first : second, false));
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST(MVLocalizationTest, LocAndLocForNumReadTheProcessStore)
{
    const ScopedCacheHome cache;
    auto host = std::make_shared<FakeAppHost>();
    ScopedAppHost installed(host);
    // The shipped English table.
    std::filesystem::path root(KESTREL_TEST_DATA_DIR);
    for (int i = 0; i < 5; ++i)
        root = root.parent_path();
    host->setResource("strings_en.txt", io::File::load((root / "content/resources/strings_en.txt").string()).toStdString());

    auto& store = VSingletonHolder<MVLocalization>::Instance();
    ASSERT_TRUE(store.loadStringsFromFile("en"));
    EXPECT_EQ(LOC("desktop.platform.ok"), "OK");
    EXPECT_EQ(LOC("desktop.platform.greeting", l10n::named("name", std::string("Kim"))), "Hello, Kim!");
    EXPECT_EQ(LOC("no.such.key"), "");
    EXPECT_EQ(LOC_FOR_NUM("desktop.platform.min", 1), "minute");
    EXPECT_EQ(LOC_FOR_NUM("desktop.platform.min", 3), "minutes");
    EXPECT_EQ(LOC_FOR_NUM("desktop.platform.min", 11), "minutes");
    EXPECT_EQ(store.getLocaleName("en_US"), "English");
    // The formatters' texts are part of it.
    EXPECT_EQ(LOC("desktop.l10n.number", 1234), "1234");
    EXPECT_EQ(LOC("desktop.l10n.count", 3), "3 items");
}

} // namespace
} // namespace F2
