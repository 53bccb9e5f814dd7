#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "f2/core/LocalStorage.h"
#include "f2/json/JsonSerialization.h"
#include "mv/io/Directory.h"
#include "mv/io/File.h"

namespace F2 {
namespace {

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

TEST_F(LocalStorageTest, StaysDirtyUntilASaveSucceeds)
{
    // A folder in the file's place makes every save fail, even for root.
    std::filesystem::create_directory(m_path);
    LocalStorage storage(m_path);
    storage.set("key", "value");
    storage.sync();
    EXPECT_TRUE(storage.isDirty());
    storage.sync();
    EXPECT_TRUE(storage.isDirty());

    std::filesystem::remove_all(m_path);
    storage.sync();
    EXPECT_FALSE(storage.isDirty());
    EXPECT_EQ(LocalStorage(m_path).get("key", ""), "value");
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
