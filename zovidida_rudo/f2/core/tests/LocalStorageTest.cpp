#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "f2/core/LocalStorage.h"
#include "f2/json/JsonSerialization.h"
#include "mv/io/Directory.h"
#include "mv/io/File.h"
#include "mv/utils/log/Logger.h"

namespace F2 {
namespace {

// Counts lines logged after it was made (the logger keeps the last 32 lines in memory).
class LogWatch {
public:
    LogWatch() : m_marker("local-storage-log-watch-" + std::to_string(++counter())) { GetLogger()->info("{}", m_marker); }
    int count(const std::string& part) const
    {
        const std::string text = GetLastLoggedMessages();
        auto at = text.rfind(m_marker);
        int found = 0;
        while (at != std::string::npos && (at = text.find(part, at + 1)) != std::string::npos)
            ++found;
        return found;
    }

private:
    static int& counter()
    {
        static int value = 0;
        return value;
    }
    std::string m_marker;
};

class LocalStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/localstorage-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = m_dir + "/localstorage";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void write(const std::string& text) { ASSERT_TRUE(io::File::save(m_path, text.data(), static_cast<std::int64_t>(text.size()))); }
    std::string read() const { return io::File::load(m_path).toStdString(); }

    std::string m_dir;
    std::string m_path;
};

TEST_F(LocalStorageTest, LoadsStringMembersOnlyAndDropsTheRestOnSave)
{
    write(R"({"LimitFPS":"on","count":5,"nested":{"a":"b"},"LimitFPS":"off","flag":true,"Multisampling":"off"})");
    auto storage = LocalStorage::CreateLocalStorage(m_path);
    EXPECT_EQ(storage->get("LimitFPS", "x"), "on"); // first of a repeated key wins
    EXPECT_EQ(storage->get("Multisampling", "x"), "off");
    EXPECT_FALSE(storage->hasKey("count"));
    EXPECT_FALSE(storage->hasKey("nested"));
    EXPECT_FALSE(storage->hasKey("flag"));
    EXPECT_FALSE(storage->isDirty());

    storage->set("new", "1");
    storage->sync();
    const auto saved = LocalStorage::parse(read());
    EXPECT_EQ(saved, (LocalStorage::Map{{"LimitFPS", "on"}, {"Multisampling", "off"}, {"new", "1"}}));
    EXPECT_EQ(read().find("count"), std::string::npos);
    EXPECT_EQ(read().find('\n'), std::string::npos);
}

TEST_F(LocalStorageTest, GarbageFilesLoadAsEmpty)
{
    const char* inputs[] = {"", "[1,2,3]", "\"text\"", "not json at all", "{\"a\":\"b\"", "\xff\xfe{}", "null", "{\"a\":\"b\"} trailing", "{\"a\":\"\xff\"}"};
    for (const char* input : inputs) {
        write(input);
        LocalStorage storage(m_path);
        EXPECT_FALSE(storage.hasKey("a")) << input;
        EXPECT_FALSE(storage.isDirty()) << input;
    }
    LocalStorage missing(m_dir + "/missing");
    EXPECT_FALSE(missing.hasKey("a"));
}

TEST_F(LocalStorageTest, ReadsAFileOfExactlyOneBlock)
{
    std::string value(4096 - std::string(R"({"k":""})").size(), 'v');
    write(R"({"k":")" + value + R"("})");
    ASSERT_EQ(io::File::size(m_path), 4096);
    LocalStorage storage(m_path);
    EXPECT_EQ(storage.get("k", ""), value);
}

TEST_F(LocalStorageTest, AccessorsAndDirtyFlag)
{
    LocalStorage storage(m_path);
    std::string out = "untouched";
    EXPECT_FALSE(storage.tryGet("a", out));
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(storage.get("a", "fallback"), "fallback");

    EXPECT_FALSE(storage.remove("a"));
    EXPECT_FALSE(storage.isDirty());
    storage.sync();
    EXPECT_FALSE(io::File::isExists(m_path)); // nothing changed, nothing written

    EXPECT_TRUE(storage.set("a", "1"));
    EXPECT_TRUE(storage.isDirty());
    EXPECT_TRUE(storage.tryGet("a", out));
    EXPECT_EQ(out, "1");
    storage.sync();
    EXPECT_FALSE(storage.isDirty());
    EXPECT_EQ(read(), R"({"a":"1"})");

    // The same value again still counts as a change and is written once more.
    ASSERT_TRUE(io::File::remove(m_path));
    storage.set("a", "1");
    storage.sync();
    EXPECT_EQ(read(), R"({"a":"1"})");

    EXPECT_TRUE(storage.remove("a"));
    EXPECT_TRUE(storage.isDirty());
    storage.sync();
    EXPECT_EQ(read(), "{}");
}

TEST_F(LocalStorageTest, StaysDirtyUntilASaveSucceedsAndBacksOffMeanwhile)
{
    // A folder in the file's place makes every save fail, even for root.
    std::filesystem::create_directory(m_path);
    std::int64_t now = 5000;
    LocalStorage storage(m_path, [&now] { return now; });
    storage.set("key", "value");

    auto attemptsOver = [&](std::int64_t milliseconds) {
        LogWatch log;
        for (std::int64_t t = 0; t < milliseconds; t += 100) {
            storage.sync();
            now += 100;
        }
        return log.count("Unable to save file");
    };
    // One attempt, then waits of 1, 2, 4, ... s up to a minute: one log line per wait.
    EXPECT_EQ(attemptsOver(950), 1);
    EXPECT_EQ(attemptsOver(100), 1);
    EXPECT_EQ(attemptsOver(1950), 1);
    EXPECT_EQ(attemptsOver(10 * 60 * 1000), 13); // 4, 8, 16 and 32 s, then a minute apart
    EXPECT_TRUE(storage.isDirty());

    std::filesystem::remove_all(m_path);
    now += 60000;
    storage.sync();
    EXPECT_FALSE(storage.isDirty());
    EXPECT_EQ(LocalStorage(m_path).get("key", ""), "value");

    // A later failure starts again from the shortest wait.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directory(m_path);
    storage.set("key", "other");
    EXPECT_EQ(attemptsOver(1050), 2);
}

TEST_F(LocalStorageTest, DestructionSavesDespiteABackOff)
{
    std::int64_t now = 0;
    {
        std::filesystem::create_directory(m_path);
        LocalStorage storage(m_path, [&now] { return now; });
        storage.set("key", "value");
        storage.sync();
        EXPECT_TRUE(storage.isDirty());
        std::filesystem::remove_all(m_path);
    }
    EXPECT_EQ(LocalStorage(m_path).get("key", ""), "value");
}

// What is written must read back, and a file that cannot be read is kept aside with one
// error line instead of being overwritten by the next save.
TEST_F(LocalStorageTest, NothingIsLostToABadKeyOrAnUnreadableFile)
{
    const std::string replacement = "\xef\xbf\xbd";
    // Each byte of the encoded surrogate is an ill-formed sequence of its own.
    const std::string repairedKey = replacement + replacement + replacement;
    // The fuzzer's find: a lone surrogate escape reads to bytes that are not UTF-8.
    write(R"({"\udddd":"","LimitFPS":"off"})");
    {
        LocalStorage storage(m_path);
        EXPECT_EQ(storage.get("LimitFPS", ""), "off");
        EXPECT_TRUE(storage.hasKey(repairedKey));
        storage.set("Multisampling", "on");
    }
    {
        LocalStorage again(m_path);
        EXPECT_EQ(again.get("LimitFPS", ""), "off");
        EXPECT_EQ(again.get("Multisampling", ""), "on");
        EXPECT_TRUE(again.hasKey(repairedKey));
    }

    // A value that is not UTF-8 handed to set() is written repaired.
    {
        LocalStorage storage(m_path);
        storage.set("bad", "a\xff\xc3" "b\xed\xa0\x80");
    }
    EXPECT_EQ(LocalStorage(m_path).get("bad", ""), "a" + replacement + replacement + "b" + replacement + replacement + replacement);
    EXPECT_EQ(LocalStorage(m_path).get("LimitFPS", ""), "off");

    const struct {
        const char* name;
        std::string text;
    } unreadable[] = {
        {"truncated", R"({"LimitFPS":"off","Multisa)"},
        {"stray trailing byte", std::string(R"({"LimitFPS":"off"})") + "x"},
        {"raw byte that is not UTF-8", "{\"LimitFPS\":\"o\xff\"}"},
        {"not an object", "[\"LimitFPS\"]"},
    };
    for (const auto& c : unreadable) {
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directory(m_dir);
        write(c.text);
        LogWatch log;
        {
            LocalStorage storage(m_path);
            EXPECT_FALSE(storage.hasKey("LimitFPS")) << c.name;
            storage.set("new", "1");
        }
        EXPECT_EQ(log.count("is unreadable; kept as"), 1) << c.name;
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("localstorage.bad-", 0) == 0)
                aside.push_back(name);
        }
        ASSERT_EQ(aside.size(), 1u) << c.name;
        EXPECT_EQ(io::File::load(m_dir + "/" + aside[0]).toStdString(), c.text) << c.name;
        EXPECT_EQ(read(), R"({"new":"1"})") << c.name;
    }
}

TEST_F(LocalStorageTest, DestructionSavesPendingChanges)
{
    {
        LocalStorage storage(m_path);
        storage.set("LimitFPS", "on");
    }
    EXPECT_EQ(read(), R"({"LimitFPS":"on"})");
}

TEST_F(LocalStorageTest, SerializeRoundTripsAwkwardText)
{
    const LocalStorage::Map map = {{"quote\"and\\slash", "line\nbreak\ttab"}, {"", ""}, {"unicode", "\xc3\xa9\xe2\x82\xac"}};
    EXPECT_EQ(LocalStorage::parse(LocalStorage::serialize(map)), map);
}

} // namespace
} // namespace F2
