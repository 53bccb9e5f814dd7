#include "f2/l10n/TranslationFile.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "f2/l10n/FormatString.h"
#include "f2/l10n/LocalizationSeam.h"
#include "mv/utils/log/Logger.h"

namespace F2::l10n {
namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

std::string document(const std::string& language, const std::string& version, const std::string& members,
                     const char* success = "true")
{
    return std::string(R"({"isSuccessful": )") + success + R"(, "message": [], "result": {"version": ")" + version
           + R"(", "expired": false, ")" + language + R"(": {)" + members + "}}}";
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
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

// Sets an environment variable for a scope (absent when value is null).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_saved = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_saved)
            ::setenv(m_name.c_str(), m_saved->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_saved;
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

    std::string m_folder;
    std::string m_savedLocale;
};

TEST_F(TranslationFileTest, RefusedDocumentsAreLoggedAndLeaveTheResultAlone)
{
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
        {R"({"isSuccessful": true, "result": {"version": "v2", "ru": 5}})",
         "Failed to get localization string for 'ru'"},
        {R"({"isSuccessful": true, "result": {"version": "v2", "expired": false}})", nullptr},
        {"[1, 2]", "Failed to parse localization data"},
    };
    for (const Case& c : cases) {
        TranslationDocument parsed{"kept", "v0", {{"k", "m"}}};
        const LogWindow window;
        EXPECT_FALSE(ReadTranslationDocument(c.text, parsed)) << c.text;
        const std::string logged = window.lines();
        if (c.log)
            EXPECT_NE(logged.find(c.log), std::string::npos) << logged;
        else
            EXPECT_EQ(logged, "");
        EXPECT_EQ(parsed.language, "kept");
        EXPECT_EQ(parsed.messages, (Messages{{"k", "m"}}));
    }
}

TEST_F(TranslationFileTest, AcceptedDocumentReadsTheFirstLanguageTable)
{
    const LogWindow window;
    const std::string data = R"({"isSuccessful": true, "message": [], "result": {
        "expired": false, "note": "x", "version": "abc",
        "de": {"desktop.hello": "Hallo {name}", "desktop.five": 5, "desktop.yes": true, "desktop.null": null,
               "desktop.obj": {"a": 1}, "desktop.arr": [1], "desktop.esc": "a\"b\u00e9"},
        "fr": {"desktop.hello": "Bonjour"}}})";
    TranslationDocument parsed;
    ASSERT_TRUE(ReadTranslationDocument(data, parsed));
    EXPECT_NE(window.lines().find("Failed to get localization string for 'note'"), std::string::npos);

    EXPECT_EQ(parsed.language, "de");
    EXPECT_EQ(parsed.version, "abc");
    const Messages expected = {{"desktop.hello", "Hallo {name}"}, {"desktop.five", "5"}, {"desktop.yes", "true"},
                               {"desktop.null", ""},  {"desktop.obj", ""}, {"desktop.arr", ""},
                               {"desktop.esc", "a\"b\xc3\xa9"}};
    EXPECT_EQ(parsed.messages, expected);

    ASSERT_TRUE(ReadTranslationDocument(R"({"isSuccessful": true, "result": {"en": {}}})", parsed));
    EXPECT_EQ(parsed.language, "en");
    EXPECT_EQ(parsed.version, "") << "a missing version reads as empty";
    EXPECT_TRUE(parsed.messages.empty());
}

TEST_F(TranslationFileTest, AdditionalGroupsOverrideDesktopKeys)
{
    TranslationDocument parsed;
    ASSERT_TRUE(ReadTranslationDocument(document("en", "v1", R"("billing.fee.title": "Fee", "desktop.fee.title": "Old",
        "desktop.keep": "K", "billing.a.billing.b": "AB", "billingx.c": "C", "extra.keep": "X")"),
                                        parsed));

    EXPECT_EQ(StoredMessages(parsed, {}), (Messages{{"billing.fee.title", "Fee"},
                                                    {"desktop.fee.title", "Old"},
                                                    {"desktop.keep", "K"},
                                                    {"billing.a.billing.b", "AB"},
                                                    {"billingx.c", "C"},
                                                    {"extra.keep", "X"},
                                                    {"", ""}}));
    // Stored in this order, later entries win: the group's text replaces the desktop one.
    EXPECT_EQ(StoredMessages(parsed, {"billing", "extra"}), (Messages{{"desktop.fee.title", "Old"},
                                                                      {"desktop.keep", "K"},
                                                                      {"billingx.c", "C"},
                                                                      {"desktop.fee.title", "Fee"},
                                                                      {"desktop.a.desktop.b", "AB"},
                                                                      {"desktop.keep", "X"},
                                                                      {"", ""}}));
}

TEST_F(TranslationFileTest, LanguageCodesAreCheckedBeforeNamingFiles)
{
    struct Case {
        const char* code;
        bool valid;
    };
    const Case cases[] = {{"en", true},  {"fil", true},  {"e", false},    {"engl", false}, {"EN", false},
                          {"e1", false}, {"", false},    {"../x", false}, {"en/", false},  {"e\xc3\xa9", false},
                          {"en_US", false}};
    const ScopedEnv cacheHome("XDG_CACHE_HOME", "/var/tmp/c");
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidLanguageCode(c.code), c.valid) << c.code;
        EXPECT_EQ(GetTranslationCacheFileName(c.code, "q").empty(), !c.valid) << c.code;
        EXPECT_EQ(GetTranslationCachePath(c.code, "q").empty(), !c.valid) << c.code;
    }
    // The hash must not change between builds, or an update would orphan every cache.
    const std::string name = GetTranslationCacheFileName("en", "groups[]=desktop&groups[]=billing");
    EXPECT_EQ(name, "strings_en_11667348330519377292.txt");
    EXPECT_NE(name, GetTranslationCacheFileName("en", "groups[]=desktop")) << "groups start a new cache";
    EXPECT_EQ(GetTranslationCachePath("en", "groups[]=desktop&groups[]=billing"), "/var/tmp/c/Kestrel/" + name);
}

TEST_F(TranslationFileTest, CacheFilesArePrivateAndReplacedWhole)
{
    const std::string folder = m_folder + "/cache/Kestrel";
    const std::string path = folder + "/strings_en_1.txt";
    ASSERT_TRUE(SaveTranslationCache(path, "first"));
    EXPECT_EQ(readFile(path), "first");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(m_folder + "/cache"), 0700u);

    // A link planted at the name is replaced, not written through.
    std::filesystem::remove(path);
    std::filesystem::create_symlink(m_folder + "/victim.txt", path);
    ASSERT_TRUE(SaveTranslationCache(path, "second"));
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(readFile(path), "second");
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/victim.txt"));
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().string(), path) << "no temporary file is left behind";
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    // A folder others may write to is not trusted with a cache.
    ::chmod(folder.c_str(), 0777);
    const LogWindow window;
    EXPECT_FALSE(SaveTranslationCache(path, "third"));
    EXPECT_NE(window.lines().find("its folder is not the user's own"), std::string::npos);
    EXPECT_EQ(readFile(path), "second");
    ::chmod(folder.c_str(), 0700);

    EXPECT_FALSE(SaveTranslationCache(path, std::string(kMaxTranslationCacheSize + 1, ' ')));
    EXPECT_EQ(readFile(path), "second");
}

TEST_F(TranslationFileTest, CacheReadsRefuseLinksPipesAndGiantFiles)
{
    const std::string target = m_folder + "/target.txt";
    ASSERT_TRUE(SaveTranslationCache(target, "secret"));
    std::filesystem::create_symlink(target, m_folder + "/link.txt");
    std::string content = "unchanged";
    EXPECT_FALSE(ReadTranslationCache(m_folder + "/missing.txt", content));
    EXPECT_FALSE(ReadTranslationCache(m_folder + "/link.txt", content));
    EXPECT_FALSE(ReadTranslationCache(m_folder, content)) << "a folder is not a document";
    ASSERT_EQ(::mkfifo((m_folder + "/pipe.txt").c_str(), 0600), 0);
    EXPECT_FALSE(ReadTranslationCache(m_folder + "/pipe.txt", content)) << "and must not block";
    {
        std::ofstream giant(m_folder + "/giant.txt");
    }
    std::filesystem::resize_file(m_folder + "/giant.txt", kMaxTranslationCacheSize + 1);
    EXPECT_FALSE(ReadTranslationCache(m_folder + "/giant.txt", content));
    EXPECT_EQ(content, "unchanged");

    EXPECT_TRUE(ReadTranslationCache(target, content));
    EXPECT_EQ(content, "secret");
}

TEST_F(TranslationFileTest, CacheFolderFollowsXdgThenHome)
{
    {
        const ScopedEnv cacheHome("XDG_CACHE_HOME", "/var/tmp/c");
        EXPECT_EQ(GetUserCacheFolder(), "/var/tmp/c/Kestrel");
    }
    const ScopedEnv home("HOME", "/home/ann");
    {
        // A relative cache home is ignored, as the XDG rules ask.
        const ScopedEnv cacheHome("XDG_CACHE_HOME", "relative");
        EXPECT_EQ(GetUserCacheFolder(), "/home/ann/.cache/Kestrel");
    }
    const ScopedEnv noCacheHome("XDG_CACHE_HOME", nullptr);
    EXPECT_EQ(GetUserCacheFolder(), "/home/ann/.cache/Kestrel");
    const ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(GetUserCacheFolder(), "");
    EXPECT_EQ(GetTranslationCachePath("en", "q"), "");
}

// The formatters' texts ship in the built-in English table that the store loads.
TEST_F(TranslationFileTest, BuiltInEnglishTableHoldsTheFormatterTexts)
{
    const std::string path = std::string(KESTREL_SOURCE_DIR) + "/content/resources/strings_en.txt";
    std::string content;
    ASSERT_TRUE(ReadTranslationCache(path, content)) << path;
    TranslationDocument parsed;
    ASSERT_TRUE(ReadTranslationDocument(content, parsed));
    EXPECT_EQ(parsed.language, "en");
    EXPECT_EQ(parsed.version.size(), 32u);

    int formatterKeys = 0;
    std::optional<FormatString> durationLeft;
    std::optional<FormatString> count;
    for (const auto& [key, message] : parsed.messages) {
        FormatString parsedMessage(message);
        EXPECT_FALSE(parsedMessage.isEmpty()) << key;
        if (key.starts_with("desktop.l10n."))
            ++formatterKeys;
        if (key == "desktop.l10n.duration_left")
            durationLeft = parsedMessage;
        if (key == "desktop.l10n.count")
            count = parsedMessage;
    }
    EXPECT_EQ(formatterKeys, 12);
    ASSERT_TRUE(durationLeft);
    Format duration(*durationLeft);
    duration.arg(std::chrono::seconds(3720));
    EXPECT_EQ(duration.str(), "1 hour 2 minutes left");
    ASSERT_TRUE(count);
    EXPECT_EQ(std::string(Format(*count).arg(1)), "1 item");
    EXPECT_EQ(std::string(Format(*count).arg(3)), "3 items");
}

} // namespace
} // namespace F2::l10n
