#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mv/io/testing/TempFolder.h"
#include "mv/data/MVFileStore.h"
#include "mv/data/MVFileStoreWriter.h"
#include "mv/io/File.h"
#include "mv/utils/encrypt/MD5.h"
#include "mv/utils/log/Logger.h"

namespace F2 {
namespace {

using testing::TempFolder;

std::string bigEndian(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// One directory entry, written by hand so that malformed ones can be made.
std::string rawEntry(std::uint32_t size, std::uint32_t offset, const std::string& name,
                     MVFileStoreLayout layout = MVFileStoreLayout::WithMD5, const std::string& md5 = std::string(32, '0'))
{
    std::string entry = bigEndian(size) + bigEndian(offset);
    if (layout == MVFileStoreLayout::WithMD5)
        entry += md5;
    std::string nameField = name;
    nameField.resize(filestore::NameFieldLength, '\0');
    return entry + nameField;
}

std::string compose(const std::vector<std::pair<std::string, std::string>>& items, bool sign = false,
                    MVFileStoreLayout layout = MVFileStoreLayout::WithMD5)
{
    MVFileStoreWriter writer(layout);
    for (const auto& [name, data] : items)
        EXPECT_TRUE(writer.addItem(name, data));
    std::string out;
    EXPECT_TRUE(writer.compose(out, sign));
    return out;
}

bool loggedSince(const std::string& text)
{
    return GetLastLoggedMessages().find(text) != std::string::npos;
}

TEST(MVFileStoreTest, ReadsItemsWrittenByTheWriter)
{
    TempFolder folder;
    const std::string archive =
        compose({{"strings_en.txt", "{\"a\":1}"}, {"shaders/glsl140/blur.fshader", "void main(){}"}, {"Case", "x"}});
    // Client layout: directory of 240-byte entries, data back to back right after it.
    ASSERT_EQ(archive.size(), 4 + 3 * 240 + 7 + 13 + 1);

    MVFileStore store(folder.write("store.bin", archive));
    EXPECT_EQ(store.itemCount(), 3u);
    EXPECT_TRUE(store.checkExistance());
    EXPECT_EQ(store.loadFile("shaders/glsl140/blur.fshader").toStdString(), "void main(){}");
    EXPECT_EQ(store.getItemMD5("strings_en.txt"), MD5::md5(std::string("{\"a\":1}")));
    // Names match byte for byte.
    EXPECT_TRUE(store.hasItem("Case"));
    EXPECT_FALSE(store.hasItem("case"));
    EXPECT_FALSE(store.hasItem("/Case"));

    auto stream = store.getFileStream("strings_en.txt");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->readAll<std::string>(), "{\"a\":1}");

    auto factory = store.createResourceFactory("Case");
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->uri(), "Case");
    EXPECT_EQ(factory->createDataSource()->readAll<std::string>(), "x");
    EXPECT_EQ(factory->createDataSource()->readAll<std::string>(), "x");
}

TEST(MVFileStoreTest, ReadsAnArchiveInMemory)
{
    const std::string archive = compose({{"a", "alpha"}, {"b", ""}}, true);
    MVFileStore store("memory", archive.data(), archive.size());
    EXPECT_EQ(store.itemCount(), 2u);
    EXPECT_EQ(store.loadFile("a").toStdString(), "alpha");
    EXPECT_TRUE(store.checkSignature());
    EXPECT_FALSE(store.checkExistance());

    MVFileStore tooSmall("memory", archive.data(), 3);
    EXPECT_EQ(tooSmall.itemCount(), 0u);
}

TEST(MVFileStoreTest, MissingItemsGiveEmptyResultsAndATraceLine)
{
    TempFolder folder;
    const std::string path = folder.write("store.bin", compose({{"a", "1"}}));
    MVFileStore store(path);

    EXPECT_FALSE(store.hasItem("b"));
    EXPECT_EQ(store.getItemMD5("b"), "");
    EXPECT_TRUE(store.loadFile("b").empty());
    EXPECT_TRUE(loggedSince("Failed to load 'b' from '" + path + "'"));
    EXPECT_EQ(store.getFileStream("b"), nullptr);
    EXPECT_EQ(store.createResourceFactory("b"), nullptr);
    EXPECT_FALSE(store.extractFile("b", folder.file("out")));
    EXPECT_TRUE(loggedSince("Could not extract file b to " + folder.file("out")));
    EXPECT_FALSE(io::File::isExists(folder.file("out")));
}

TEST(MVFileStoreTest, HeadersThatCannotHoldTheDirectoryLeaveAnEmptyStore)
{
    struct Case {
        const char* label;
        std::string bytes;
        const char* message; // null: a valid, empty store
    };
    const Case cases[] = {
        {"empty file", "", "File is too small"},
        {"one byte", std::string(1, '\0'), "File is too small"},
        {"three bytes", std::string(3, '\0'), "File is too small"},
        {"count zero", bigEndian(0), nullptr},
        {"count one, no entry", bigEndian(1), "file size is less, then expected header size"},
        {"count one, entry cut short", bigEndian(1) + std::string(239, '\0'),
         "file size is less, then expected header size"},
        {"negative count", bigEndian(0xFFFFFFFFu) + std::string(480, '\0'),
         "file size is less, then expected header size"},
        {"count far beyond the file", bigEndian(0x7FFFFFFFu) + rawEntry(0, 0, "a"),
         "file size is less, then expected header size"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = folder.write("store.bin", c.bytes);
        GetLogger()->error("-- marker --");
        MVFileStore store(path);
        EXPECT_EQ(store.itemCount(), 0u);
        EXPECT_TRUE(store.loadFile("a").empty());
        const std::string log = GetLastLoggedMessages();
        const std::string sinceMarker = log.substr(log.rfind("-- marker --"));
        if (c.message) {
            EXPECT_NE(sinceMarker.find(std::string("Failed to load store '") + path + "': " + c.message),
                      std::string::npos)
                << sinceMarker;
        } else {
            EXPECT_EQ(sinceMarker.find("Failed to load store"), std::string::npos) << sinceMarker;
        }
    }
}

TEST(MVFileStoreTest, MissingFileLogsAndStaysEmpty)
{
    TempFolder folder;
    MVFileStore store(folder.file("absent.bin"));
    EXPECT_FALSE(store.checkExistance());
    EXPECT_EQ(store.itemCount(), 0u);
    EXPECT_TRUE(loggedSince("Store '" + folder.file("absent.bin") + "' does not exists"));
    EXPECT_FALSE(store.checkSignature());

    // A later load finds the file once it is there.
    folder.write("absent.bin", compose({{"late", "1"}}));
    store.loadItems();
    EXPECT_TRUE(store.hasItem("late"));
}

TEST(MVFileStoreTest, DuplicateNamesKeepTheFirstEntry)
{
    TempFolder folder;
    MVFileStore store(folder.write("store.bin", compose({{"emoji_font.cfg", "first"}, {"emoji_font.cfg", "second"}})));
    EXPECT_EQ(store.itemCount(), 1u);
    EXPECT_EQ(store.loadFile("emoji_font.cfg").toStdString(), "first");
    EXPECT_EQ(store.getItemMD5("emoji_font.cfg"), MD5::md5(std::string("first")));
    EXPECT_EQ(store.getFileStream("emoji_font.cfg")->readAll<std::string>(), "first");
    EXPECT_TRUE(loggedSince("Item 'emoji_font.cfg' duplicate found"));
}

TEST(MVFileStoreTest, ZeroLengthItem)
{
    TempFolder folder;
    MVFileStore store(folder.write("store.bin", compose({{"empty", ""}, {"after", "z"}})));
    ASSERT_TRUE(store.hasItem("empty"));
    EXPECT_TRUE(store.loadFile("empty").empty());
    EXPECT_TRUE(loggedSince("Failed to load 'empty' from"));
    auto stream = store.getFileStream("empty");
    ASSERT_TRUE(stream);
    char byte = 0;
    EXPECT_EQ(stream->read(&byte, 1), 0u);
    EXPECT_FALSE(store.extractFile("empty", folder.file("out")));
    EXPECT_EQ(store.loadFile("after").toStdString(), "z");
}

TEST(MVFileStoreTest, EntriesReachingOutsideTheFileAreRefused)
{
    const std::string data = "good";
    const std::uint32_t dataStart = 4 + 4 * 240;
    const std::uint32_t fileSize = dataStart + 4;
    std::string archive = bigEndian(4);
    archive += rawEntry(4, dataStart, "good");
    archive += rawEntry(5, dataStart, "one past the end");
    archive += rawEntry(0x10, 0xFFFFFFF8u, "offset plus size wraps 32 bits");
    archive += rawEntry(0, fileSize + 1, "empty but beyond the end");
    archive += data;
    ASSERT_EQ(archive.size(), fileSize);

    TempFolder folder;
    MVFileStore store(folder.write("store.bin", archive));
    EXPECT_EQ(store.loadFile("good").toStdString(), "good");
    for (const char* name : {"one past the end", "offset plus size wraps 32 bits", "empty but beyond the end"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store.hasItem(name));
        EXPECT_EQ(store.getFileStream(name), nullptr);
        EXPECT_TRUE(loggedSince(std::string("item '") + name + "' lies outside the file"));
    }
}

TEST(MVFileStoreTest, EntryWithoutNameTerminatorIsRefused)
{
    std::string archive = bigEndian(2);
    std::string unterminated = bigEndian(1) + bigEndian(4 + 2 * 240) + std::string(32, '0') + std::string(200, 'n');
    archive += unterminated;
    archive += rawEntry(1, 4 + 2 * 240, "fine");
    archive += "x";

    TempFolder folder;
    MVFileStore store(folder.write("store.bin", archive));
    EXPECT_EQ(store.itemCount(), 1u);
    EXPECT_EQ(store.loadFile("fine").toStdString(), "x");
    EXPECT_FALSE(store.hasItem(std::string(200, 'n')));
    EXPECT_TRUE(loggedSince("entry 0 has no name terminator"));
}

TEST(MVFileStoreTest, SignatureTrailer)
{
    TempFolder folder;
    const std::string body = compose({{"patch/a", "alpha"}, {"patch/b", "beta"}});

    MVFileStore signedStore(folder.write("signed.bin", compose({{"patch/a", "alpha"}, {"patch/b", "beta"}}, true)));
    EXPECT_TRUE(signedStore.checkSignature());
    EXPECT_EQ(signedStore.loadFile("patch/b").toStdString(), "beta");

    std::string upper = MD5::md5(body);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(upper, MD5::md5(body));
    MVFileStore upperCase(folder.write("upper.bin", body + upper));
    EXPECT_FALSE(upperCase.checkSignature());

    std::string tampered = body + MD5::md5(body);
    tampered[tampered.size() - 40] ^= 1;
    MVFileStore changed(folder.write("changed.bin", tampered));
    EXPECT_FALSE(changed.checkSignature());

    MVFileStore unsignedStore(folder.write("unsigned.bin", body));
    EXPECT_FALSE(unsignedStore.checkSignature());
}

TEST(MVFileStoreTest, UpdateServiceLayoutHasNoMD5Field)
{
    TempFolder folder;
    const std::string archive =
        compose({{"Contents/MacOS/Kestrel", "binary"}, {"Contents/Info.plist", "plist"}}, true,
                MVFileStoreLayout::WithoutMD5);
    ASSERT_EQ(archive.size(), 4 + 2 * 208 + 6 + 5 + 32);

    MVFileStore store(folder.write("update.vdat", archive), MVFileStoreLayout::WithoutMD5);
    EXPECT_EQ(store.itemCount(), 2u);
    EXPECT_EQ(store.loadFile("Contents/MacOS/Kestrel").toStdString(), "binary");
    EXPECT_EQ(store.getItemMD5("Contents/Info.plist"), "");
    EXPECT_TRUE(store.checkSignature());

    // The same bytes read with the client's entry size do not fit.
    MVFileStore misread(folder.file("update.vdat"));
    EXPECT_FALSE(misread.hasItem("Contents/MacOS/Kestrel"));

    // A file named like the built-in archive is still a file for the update service.
    MVFileStore named(folder.write("res.vdat", archive), MVFileStoreLayout::WithoutMD5);
    EXPECT_EQ(named.loadFile("Contents/Info.plist").toStdString(), "plist");

    // Its bounds and terminator checks are the same code.
    std::string bad = bigEndian(1) + rawEntry(100, 4 + 208, "far", MVFileStoreLayout::WithoutMD5) + "x";
    MVFileStore refused(folder.write("bad.vdat", bad), MVFileStoreLayout::WithoutMD5);
    EXPECT_FALSE(refused.hasItem("far"));
}

TEST(MVFileStoreTest, ExtractWritesTheItem)
{
    TempFolder folder;
    MVFileStore store(folder.write("store.bin", compose({{"fonts/a.ttf", std::string("\0\1\2font", 7)}})));
    ASSERT_TRUE(store.extractFile("fonts/a.ttf", folder.file("a.ttf")));
    EXPECT_EQ(io::File::load(folder.file("a.ttf")).toStdString(), std::string("\0\1\2font", 7));
    // Into a folder that does not exist: the save fails and says so.
    EXPECT_FALSE(store.extractFile("fonts/a.ttf", folder.file("no/such/folder/a.ttf")));
    EXPECT_TRUE(loggedSince("Could not extract file fonts/a.ttf to"));
}

TEST(MVFileStoreTest, WriterRefusesNamesThatDoNotFit)
{
    MVFileStoreWriter writer;
    std::string error;
    EXPECT_TRUE(writer.addItem(std::string(199, 'a'), "x"));
    EXPECT_FALSE(writer.addItem(std::string(200, 'a'), "x", &error));
    EXPECT_NE(error.find("longer than 199"), std::string::npos);
    EXPECT_FALSE(writer.addItem(std::string("a\0b", 3), "x"));

    // The longest name still reads back: the field keeps its terminator.
    std::string archive;
    ASSERT_TRUE(writer.compose(archive, false));
    TempFolder folder;
    MVFileStore store(folder.write("store.bin", archive));
    EXPECT_EQ(store.loadFile(std::string(199, 'a')).toStdString(), "x");
}

TEST(MVFileStoreTest, ReadLongIsBigEndian)
{
    const unsigned char bytes[] = {0x01, 0x20, 0x03, 0xF4};
    EXPECT_EQ(MVFileStore::ReadLong(bytes), 0x012003F4u);
}

} // namespace
} // namespace F2
