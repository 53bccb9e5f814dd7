#include "f2/l10n/TranslationFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "f2/l10n/LocalizationSeam.h"
#include "mv/utils/log/Logger.h"

namespace F2::l10n {
namespace {

std::string document(const std::string& language, const std::string& version, const std::string& members,
                     const char* success = "true")
{
    return std::string(R"({"isSuccessful": )") + success + R"(, "message": [], "result": {"version": ")" + version
           + R"(", "expired": false, ")" + language + R"(": {)" + members + "}}}";
}

std::string text(const TranslationTable& table, const std::string& key)
{
    return table.getLocalizedString(key).format(FormatStringContext());
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Log lines written after a marker line of our own.
class LogWindow {
public:
    LogWindow()
    {
        static int counter = 0;
        m_marker = "log window " + std::to_string(++counter);
        F2::GetLogger()->error("{}", m_marker);
    }
    std::string lines() const
    {
        const std::string all = GetLastLoggedMessages();
        const std::size_t at = all.rfind(m_marker);
        if (at == std::string::npos)
            return all;
        const std::size_t next = all.find('\n', at);
        return next == std::string::npos ? std::string() : all.substr(next + 1);
    }

private:
    std::string m_marker;
};

class TranslationFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-l10n-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_savedLocale = GetProcessLocaleCode();
        SetProcessLocaleCode("en_US");
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_folder);
        SetProcessLocaleCode(m_savedLocale);
    }

    TranslationTable makeTable()
    {
        TranslationTable::Sources sources;
        sources.cacheFolder = m_folder + "/cache";
        sources.readResource = [this](const std::string& name) {
            const auto it = m_resources.find(name);
            return it != m_resources.end() ? it->second : std::string();
        };
        return TranslationTable(std::move(sources));
    }
    std::string cacheFile(const TranslationTable& table, const std::string& language)
    {
        return m_folder + "/cache/" + table.getLocalizationStoreFileName(language);
    }

    std::string m_folder;
    std::string m_savedLocale;
    std::map<std::string, std::string> m_resources;
};

TEST_F(TranslationFileTest, RefusedDocumentsLeaveTheTableAsItWas)
{
    TranslationTable table = makeTable();
    ASSERT_TRUE(table.loadStringsFromData(document("en", "v1", R"("desktop.ok": "OK")"), false));

    struct Case {
        std::string text;
        const char* log; // null: nothing logged
    };
    const Case cases[] = {
        {"", nullptr},
        {"not json", "Failed to parse localization data"},
        {document("ru", "v2", R"("desktop.ok": "Da")", "false"), "Failed to parse localization data"},
        {R"({"result": {"ru": {"desktop.ok": "Da"}}})", "Failed to parse localization data"},
        {R"({"isSuccessful": true, "result": []})", "Failed to parse localization data"},
        {R"({"isSuccessful": true, "result": {"version": "v2", "ru": 5}})", "Failed to get localization string for 'ru'"},
        {"[1, 2]", "Failed to parse localization data"},
    };
    for (const Case& c : cases) {
        const LogWindow window;
        EXPECT_FALSE(table.loadStringsFromData(c.text, true)) << c.text;
        const std::string logged = window.lines();
        if (c.log)
            EXPECT_NE(logged.find(c.log), std::string::npos) << logged;
        else
            EXPECT_EQ(logged, "");
        EXPECT_EQ(text(table, "desktop.ok"), "OK");
        EXPECT_EQ(table.getLocalizationVersion("en"), "v1");
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/cache")) << "nothing refused is cached";
}

TEST_F(TranslationFileTest, AcceptedDocumentReadsTheFirstLanguageTable)
{
    TranslationTable table = makeTable();
    const LogWindow window;
    const std::string data = R"({"isSuccessful": true, "message": [], "result": {
        "expired": false, "note": "x", "version": "abc",
        "de": {"desktop.hello": "Hallo {name}", "desktop.five": 5, "desktop.yes": true, "desktop.null": null,
               "desktop.obj": {"a": 1}, "desktop.arr": [1], "desktop.broken": "{0,plural,1{a}}"},
        "fr": {"desktop.hello": "Bonjour"}}})";
    ASSERT_TRUE(table.loadStringsFromData(data, false));
    const std::string logged = window.lines();
    EXPECT_NE(logged.find("Failed to get localization string for 'note'"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Failed to parse message '{0,plural,1{a}}'"), std::string::npos) << logged;

    EXPECT_EQ(table.getLanguage(), "de");
    EXPECT_EQ(table.getLocalizationVersion("de"), "abc");
    EXPECT_EQ(table.getLocalizationVersion("fr"), "");
    EXPECT_EQ(std::string(Format(table.getLocalizedString("desktop.hello")).arg("name", std::string("Ann"))),
              "Hallo Ann");
    EXPECT_EQ(text(table, "desktop.five"), "5");
    EXPECT_EQ(text(table, "desktop.yes"), "true");
    for (const char* empty : {"desktop.null", "desktop.obj", "desktop.arr", "desktop.broken"}) {
        EXPECT_TRUE(table.hasLocalizedString(empty)) << empty;
        EXPECT_EQ(text(table, empty), "") << empty;
    }
    EXPECT_TRUE(table.hasLocalizedString("")) << "a loaded table always holds the empty key";
    EXPECT_EQ(table.size(), 8u);
}

TEST_F(TranslationFileTest, SameVersionIsKeptAndNotRewrittenNewVersionReplacesEverything)
{
    TranslationTable table = makeTable();
    const std::string first = document("en", "v1", R"("desktop.a": "A", "desktop.b": "B")");
    ASSERT_TRUE(table.loadStringsFromData(first, true));
    const std::string path = cacheFile(table, "en");
    EXPECT_EQ(readFile(path), first);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((m_folder + "/cache").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::filesystem::remove(path);
    const std::string sameVersion = document("en", "v1", R"("desktop.a": "changed")");
    EXPECT_TRUE(table.loadStringsFromData(sameVersion, true));
    EXPECT_EQ(text(table, "desktop.a"), "A");
    EXPECT_FALSE(std::filesystem::exists(path)) << "the same version is not saved again";

    const std::string second = document("en", "v2", R"("desktop.a": "A2")");
    EXPECT_TRUE(table.loadStringsFromData(second, true));
    EXPECT_EQ(text(table, "desktop.a"), "A2");
    EXPECT_FALSE(table.hasLocalizedString("desktop.b"));
    EXPECT_EQ(readFile(path), second);
    EXPECT_EQ(std::filesystem::directory_iterator(m_folder + "/cache")->path().string(), path)
        << "no temporary file is left behind";
}

TEST_F(TranslationFileTest, AdditionalGroupsOverrideDesktopKeys)
{
    TranslationTable table = makeTable();
    const std::string data = document("en", "v1", R"("billing.fee.title": "Fee", "desktop.fee.title": "Old",
        "desktop.keep": "K", "billing.a.billing.b": "AB", "billingx.c": "C")");
    ASSERT_TRUE(table.loadStringsFromData(data, false));
    EXPECT_EQ(text(table, "desktop.fee.title"), "Old");

    table.addAdditionalGroup("billing");
    EXPECT_EQ(table.getLocalizationVersion("en"), "") << "the next document loads again";
    ASSERT_TRUE(table.loadStringsFromData(data, false));
    EXPECT_EQ(text(table, "desktop.fee.title"), "Fee");
    EXPECT_FALSE(table.hasLocalizedString("billing.fee.title"));
    EXPECT_EQ(text(table, "desktop.keep"), "K");
    EXPECT_EQ(text(table, "desktop.a.desktop.b"), "AB");
    EXPECT_EQ(text(table, "billingx.c"), "C");

    table.addAdditionalGroup("");
    ASSERT_TRUE(table.loadStringsFromData(data, false));
    EXPECT_EQ(text(table, "desktop.fee.title"), "Old");
}

TEST_F(TranslationFileTest, FileChoiceGoesCacheThenBuiltInThenEnglish)
{
    m_resources["strings_en.txt"] = document("en", "e1", R"("desktop.who": "english")");
    m_resources["strings_ru.txt"] = document("ru", "r1", R"("desktop.who": "built-in russian")");
    {
        TranslationTable table = makeTable();
        ASSERT_TRUE(table.loadStringsFromData(document("ru", "r2", R"("desktop.who": "cached russian")"), true));
    }

    TranslationTable cached = makeTable();
    EXPECT_TRUE(cached.loadStringsFromFile("ru"));
    EXPECT_EQ(text(cached, "desktop.who"), "cached russian");

    ASSERT_TRUE(SaveTranslationCache(cacheFile(cached, "ru"), R"({"isSuccessful": false})"));
    TranslationTable builtIn = makeTable();
    EXPECT_TRUE(builtIn.loadStringsFromFile("ru"));
    EXPECT_EQ(text(builtIn, "desktop.who"), "built-in russian");

    m_resources["strings_ru.txt"] = "{}";
    TranslationTable english = makeTable();
    EXPECT_TRUE(english.loadStringsFromFile("ru"));
    EXPECT_EQ(text(english, "desktop.who"), "english");

    const LogWindow missingWindow;
    TranslationTable missing = makeTable();
    EXPECT_TRUE(missing.loadStringsFromFile("de"));
    EXPECT_EQ(text(missing, "desktop.who"), "english");
    EXPECT_NE(missingWindow.lines().find("Localization data is missing: strings_de.txt"), std::string::npos);

    m_resources.erase("strings_en.txt");
    const LogWindow noneWindow;
    TranslationTable none = makeTable();
    EXPECT_FALSE(none.loadStringsFromFile("de"));
    EXPECT_NE(noneWindow.lines().find("Localization data is missing: strings_en.txt"), std::string::npos);
}

TEST_F(TranslationFileTest, LanguageCodesAreCheckedBeforeNamingFiles)
{
    struct Case {
        const char* code;
        bool valid;
    };
    const Case cases[] = {{"en", true},   {"fil", true},  {"e", false},     {"engl", false}, {"EN", false},
                          {"e1", false},  {"", false},    {"../x", false},  {"en/", false},  {"e\xc3\xa9", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidLanguageCode(c.code), c.valid) << c.code;
        EXPECT_EQ(GetTranslationCacheFileName(c.code, "q").empty(), !c.valid) << c.code;
    }
    const std::string name = GetTranslationCacheFileName("en", "groups[]=desktop&groups[]=billing");
    EXPECT_EQ(name.rfind("strings_en_", 0), 0u);
    EXPECT_EQ(name, GetTranslationCacheFileName("en", "groups[]=desktop&groups[]=billing")) << "stable";
    EXPECT_NE(name, GetTranslationCacheFileName("en", "groups[]=desktop")) << "groups start a new cache";

    // A server that names its language "../x" gets its texts loaded, but nothing saved.
    TranslationTable table = makeTable();
    EXPECT_TRUE(table.loadStringsFromData(document("../x", "v", R"("desktop.a": "A")"), true));
    EXPECT_EQ(text(table, "desktop.a"), "A");
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/cache"));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/x"));
}

TEST_F(TranslationFileTest, CacheReadsRefuseLinksAndTheFolderFollowsXdg)
{
    const std::string target = m_folder + "/target.txt";
    ASSERT_TRUE(SaveTranslationCache(target, "secret"));
    std::filesystem::create_symlink(target, m_folder + "/link.txt");
    std::string content;
    EXPECT_TRUE(ReadTranslationCache(target, content));
    EXPECT_EQ(content, "secret");
    EXPECT_FALSE(ReadTranslationCache(m_folder + "/link.txt", content));
    EXPECT_FALSE(ReadTranslationCache(m_folder, content)) << "a folder is not a document";

    const char* saved = std::getenv("XDG_CACHE_HOME");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_CACHE_HOME", "/var/tmp/c", 1);
    EXPECT_EQ(GetUserCacheFolder(), "/var/tmp/c/Kestrel");
    ::setenv("XDG_CACHE_HOME", "relative", 1);
    EXPECT_NE(GetUserCacheFolder(), "relative/Kestrel");
    if (saved)
        ::setenv("XDG_CACHE_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

TEST_F(TranslationFileTest, BuiltInFormatterTextsParse)
{
    const std::string path = std::string(KESTREL_SOURCE_DIR) + "/content/resources/translations/l10n-formatters.en.json";
    std::string content;
    ASSERT_TRUE(ReadTranslationCache(path, content)) << path;
    TranslationDocument parsed;
    ASSERT_TRUE(ReadTranslationDocument(content, parsed));
    EXPECT_EQ(parsed.language, "en");
    for (const auto& [key, message] : parsed.messages)
        EXPECT_FALSE(FormatString(message).isEmpty()) << key;

    TranslationTable table = makeTable();
    ASSERT_TRUE(table.loadStringsFromData(content, false));
    Format duration(table.getLocalizedString("desktop.l10n.duration_left"));
    duration.arg(std::chrono::seconds(3720));
    EXPECT_EQ(duration.str(), "1 hour 2 minutes left");
}

} // namespace
} // namespace F2::l10n
