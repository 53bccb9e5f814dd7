#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "mv/io/testing/TempFolder.h"
#include "mv/data/MVFileStore.h"
#include "mv/io/File.h"
#include "mv/utils/encrypt/MD5.h"

namespace F2 {
namespace {

using testing::TempFolder;

// Runs the packer as the build does; the arguments are test-made paths without quotes.
int runPacker(const std::string& arguments)
{
    const std::string command = std::string("'") + KESTREL_PACKER_PATH + "' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResourcePackerTest, PacksAFolderTree)
{
    TempFolder source;
    source.write("strings_en.txt", "{}");
    source.write("shaders/glsl140/blur.fshader", "void main() {}");
    source.write("sounds/empty.wav", "");
    source.write("fonts/One.ttf", std::string("\0\1\2", 3));
    source.write(".hidden", "left out");
    source.write(".git/config", "left out");
    TempFolder out;

    ASSERT_EQ(runPacker("'" + source.path() + "' '" + out.file("res.bin") + "'"), 0);
    const std::string archive = io::File::load(out.file("res.bin")).toStdString();
    ASSERT_GE(archive.size(), 4u);
    // Four items, data back to back from the end of the directory, nothing after.
    EXPECT_EQ(archive.substr(0, 4), std::string("\0\0\0\4", 4));
    EXPECT_EQ(archive.size(), 4 + 4 * 240 + 3 + 2 + 14);

    MVFileStore store(out.file("res.bin"));
    EXPECT_EQ(store.itemCount(), 4u);
    EXPECT_EQ(store.loadFile("shaders/glsl140/blur.fshader").toStdString(), "void main() {}");
    EXPECT_EQ(store.loadFile("fonts/One.ttf").toStdString(), std::string("\0\1\2", 3));
    EXPECT_TRUE(store.hasItem("sounds/empty.wav"));
    EXPECT_EQ(store.getItemMD5("strings_en.txt"), MD5::md5(std::string("{}")));
    EXPECT_FALSE(store.hasItem(".hidden"));
    EXPECT_FALSE(store.hasItem(".git/config"));
    EXPECT_FALSE(store.checkSignature());

    // Same folder, same bytes.
    ASSERT_EQ(runPacker("'" + source.path() + "' '" + out.file("again.bin") + "'"), 0);
    EXPECT_EQ(io::File::load(out.file("again.bin")).toStdString(), archive);
}

TEST(ResourcePackerTest, SignedUpdateServiceStore)
{
    TempFolder source;
    source.write("Contents/MacOS/Kestrel", "new build");
    TempFolder out;
    ASSERT_EQ(runPacker("--layout 208 --sign '" + source.path() + "' '" + out.file("patch.vdat") + "'"), 0);

    MVFileStore store(out.file("patch.vdat"), MVFileStoreLayout::WithoutMD5);
    EXPECT_TRUE(store.checkSignature());
    EXPECT_EQ(store.loadFile("Contents/MacOS/Kestrel").toStdString(), "new build");
}

TEST(ResourcePackerTest, RefusesWhatTheFormatCannotHold)
{
    TempFolder source;
    source.write(std::string(120, 'd') + "/" + std::string(100, 'f'), "x");
    TempFolder out;
    EXPECT_NE(runPacker("'" + source.path() + "' '" + out.file("res.bin") + "'"), 0);
    EXPECT_FALSE(io::File::isExists(out.file("res.bin")));
    EXPECT_NE(runPacker("'" + out.file("no-such-folder") + "' '" + out.file("res.bin") + "'"), 0);
    EXPECT_NE(runPacker("--layout 300 '" + source.path() + "' '" + out.file("res.bin") + "'"), 0);
}

TEST(BuiltInArchiveTest, OpensTheEmbeddedResources)
{
    // Any location naming res.vdat is the copy built into the program; no file is read.
    MVFileStore store("/nonexistent/Kestrel.app/Contents/Resources/res.vdat");
    ASSERT_NE(gSectionResVdatData, nullptr);
    EXPECT_EQ(std::uint64_t(gSectionResVdatEnd - gSectionResVdatData), gSectionResVdatSize);
    EXPECT_FALSE(store.checkExistance());

    const std::string onDisk = io::File::load(std::string(KESTREL_RESOURCES_DIR) + "/strings_en.txt").toStdString();
    ASSERT_FALSE(onDisk.empty());
    EXPECT_TRUE(store.hasItem("strings_en.txt"));
    EXPECT_EQ(store.loadFile("strings_en.txt").toStdString(), onDisk);
    EXPECT_EQ(store.getItemMD5("strings_en.txt"), MD5::md5(onDisk));
    // The client's archive carries no trailer.
    EXPECT_FALSE(store.checkSignature());
}

} // namespace
} // namespace F2
