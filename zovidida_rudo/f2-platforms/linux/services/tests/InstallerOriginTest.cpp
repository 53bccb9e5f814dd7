#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "f2-platforms/linux/services/InstallerOrigin.h"
#include "mv/io/testing/TempFolder.h"
#include "mv/io/File.h"

namespace {

using F2::InstallerOrigin;
using Record = std::map<std::string, std::string>;

class InstallerOriginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        file = folder.file("Kestrel-installer.run");
        std::ofstream(file) << "installer";
        database = folder.file("QuarantineEventsV2");
        InstallerOrigin::setDatabasePath(database);
    }
    void TearDown() override { InstallerOrigin::setDatabasePath(""); }

    void setAttribute(const std::string& name, const std::string& value)
    {
        ASSERT_EQ(::setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << std::strerror(errno);
    }

    // The fixture database: two events, one with a NULL column and an identifier full of quotes.
    void makeDatabase()
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
        const char* script =
            "CREATE TABLE LSQuarantineEvent (LSQuarantineEventIdentifier TEXT PRIMARY KEY, "
            "LSQuarantineAgentName TEXT, LSQuarantineDataURLString TEXT, LSQuarantineOriginURLString TEXT);"
            "INSERT INTO LSQuarantineEvent VALUES ('6D4C-11', 'Browser', "
            "'https://downloads.example.com/Kestrel.run', NULL);"
            "INSERT INTO LSQuarantineEvent VALUES ('x'' OR ''1''=''1', 'Other', 'https://q.example/', 'o');";
        ASSERT_EQ(sqlite3_exec(db, script, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    F2::testing::TempFolder folder;
    std::string file;
    std::string database;
};

TEST_F(InstallerOriginTest, FileWithoutAttributesHasNoRecordAndNoError)
{
    EXPECT_TRUE(InstallerOrigin::getData(file).empty());
    EXPECT_EQ(InstallerOrigin::getLastError(), "");
    setAttribute("user.other", "1");
    EXPECT_EQ(InstallerOrigin::getXAttrList(file), (std::set<std::string>{"user.other"}));
    EXPECT_TRUE(InstallerOrigin::getData(file).empty());
    EXPECT_EQ(InstallerOrigin::getLastError(), "");
}

TEST_F(InstallerOriginTest, MissingFileReportsTheSystemError)
{
    EXPECT_TRUE(InstallerOrigin::getData(folder.file("absent")).empty());
    EXPECT_EQ(InstallerOrigin::getLastError(), "No such file or directory");
    EXPECT_EQ(InstallerOrigin::getXAttrValue(file, "user.absent"), "");
    EXPECT_FALSE(InstallerOrigin::getLastError().empty());
}

TEST_F(InstallerOriginTest, OriginAttributeGivesTheDownloadAddress)
{
    setAttribute(InstallerOrigin::kOriginUrlAttribute, "https://downloads.example.com/Kestrel.run");
    setAttribute(InstallerOrigin::kReferrerUrlAttribute, "https://example.com/get");
    EXPECT_EQ(InstallerOrigin::getData(file),
              (Record{{"LSQuarantineDataURLString", "https://downloads.example.com/Kestrel.run"},
                      {"LSQuarantineOriginURLString", "https://example.com/get"}}));
}

TEST_F(InstallerOriginTest, QuarantineEventIsReadFromTheDatabase)
{
    makeDatabase();
    setAttribute(InstallerOrigin::kQuarantineAttribute, "0083;5f1a2b3c;Browser;6D4C-11");
    EXPECT_EQ(InstallerOrigin::getData(file), (Record{{"LSQuarantineEventIdentifier", "6D4C-11"},
                                                      {"LSQuarantineAgentName", "Browser"},
                                                      {"LSQuarantineDataURLString",
                                                       "https://downloads.example.com/Kestrel.run"},
                                                      {"LSQuarantineOriginURLString", "null"}}));
    EXPECT_EQ(InstallerOrigin::getLastError(), "");

    // The identifier is a bound value: quotes in it select only the row that has them.
    setAttribute(InstallerOrigin::kQuarantineAttribute, "0083;5f1a2b3c;Other;x' OR '1'='1");
    EXPECT_EQ(InstallerOrigin::getData(file).at("LSQuarantineAgentName"), "Other");
    setAttribute(InstallerOrigin::kQuarantineAttribute, "0083;5f1a2b3c;Other;' OR 1=1 --");
    EXPECT_TRUE(InstallerOrigin::getData(file).empty());
}

TEST_F(InstallerOriginTest, ShortQuarantineValueOrMissingDatabaseGivesNothing)
{
    setAttribute(InstallerOrigin::kQuarantineAttribute, "0083;5f1a2b3c;Browser");
    EXPECT_TRUE(InstallerOrigin::getData(file).empty());
    EXPECT_EQ(InstallerOrigin::getLastError(), "");

    setAttribute(InstallerOrigin::kQuarantineAttribute, "0083;5f1a2b3c;Browser;6D4C-11");
    EXPECT_TRUE(InstallerOrigin::getData(file).empty());
    EXPECT_EQ(InstallerOrigin::getLastError().rfind("sqlite3: ", 0), 0u) << InstallerOrigin::getLastError();
    EXPECT_FALSE(F2::io::File::isExists(database)); // asking never creates the database

    // The browser's origin attribute still answers when the database cannot.
    setAttribute(InstallerOrigin::kOriginUrlAttribute, "https://mirror.example.org/k.run");
    EXPECT_EQ(InstallerOrigin::getData(file), (Record{{"LSQuarantineDataURLString", "https://mirror.example.org/k.run"}}));
}

} // namespace
