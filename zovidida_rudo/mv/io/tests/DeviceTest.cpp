#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mv/io/FileDevice.h"
#include "mv/io/MemoryFileDevice.h"
#include "mv/io/Pipe.h"
#include "TempFolder.h"

using namespace F2::io;
using F2::io::fixture::LogWatch;
using F2::io::fixture::TempFolder;

static_assert(IODevice::Read == 2 && IODevice::Write == 4 && IODevice::Append == 8 && IODevice::Truncate == 16);
static_assert((IODevice::Write | IODevice::Truncate).value() == 20);
static_assert((IODevice::Read | IODevice::Write | IODevice::Truncate).value() == 22);
static_assert((IODevice::Write | IODevice::Append).value() == 12);

TEST(BitFlags, TestsAndSetsFlags)
{
    IODevice::OpenMode mode = IODevice::Read | IODevice::Write;
    EXPECT_TRUE(mode.testFlag(IODevice::Read));
    EXPECT_FALSE(mode.testFlag(IODevice::Append));
    mode.setFlag(IODevice::Read, false).setFlag(IODevice::Append);
    EXPECT_EQ(mode.value(), 12u);
    EXPECT_TRUE(IODevice::OpenMode().testFlag(IODevice::NotOpen));
    EXPECT_FALSE(mode.testFlag(IODevice::NotOpen));
}

class FileDeviceTest : public ::testing::Test {
protected:
    TempFolder dir;
};

TEST_F(FileDeviceTest, ReadPastTheEndZeroFillsAndReadAllGivesTheRest)
{
    fixture::writeFile(dir / "f", "0123456789ABCD");
    FileDevice device;
    ASSERT_TRUE(device.open(dir / "f", IODevice::Read));
    ASSERT_TRUE(device.seek(10));
    const auto bytes = device.read(10);
    ASSERT_EQ(bytes.size(), 10u);
    EXPECT_EQ(std::string(bytes.data(), 4), "ABCD");
    EXPECT_EQ(bytes.toStdString().substr(4), std::string(6, '\0'));

    ASSERT_TRUE(device.seek(10));
    EXPECT_EQ(device.readAll().toStdString(), "ABCD");
    EXPECT_EQ(device.availableBytes(), 14); // the whole file, not what is left
    EXPECT_EQ(device.read(-1).size(), 0u);
}

TEST_F(FileDeviceTest, PeekAllLeavesThePosition)
{
    fixture::writeFile(dir / "f", std::string(10, 'x') + "tail");
    FileDevice device;
    ASSERT_TRUE(device.open(dir / "f", IODevice::Read));
    ASSERT_TRUE(device.seek(10));
    EXPECT_EQ(device.peekAll().toStdString(), "tail");
    EXPECT_EQ(device.position(), 10);
    EXPECT_EQ(device.peek(2).toStdString(), "ta");
    EXPECT_EQ(device.position(), 10);
}

TEST_F(FileDeviceTest, OpeningTwiceFailsSilentlyAndMissingFileLogs)
{
    fixture::writeFile(dir / "f", "x");
    FileDevice device;
    ASSERT_TRUE(device.open(dir / "f", IODevice::Read));
    LogWatch quiet;
    EXPECT_FALSE(device.open(dir / "f", IODevice::Read));
    EXPECT_EQ(quiet.since(), "");

    FileDevice missing;
    LogWatch log;
    EXPECT_FALSE(missing.open(dir / "missing", IODevice::Read));
    EXPECT_TRUE(log.saw("Can't open file '" + (dir / "missing") + "': No such file or directory"));
    EXPECT_EQ(missing.handle(), -1);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.read(4).size(), 4u);
    char buffer[4];
    EXPECT_EQ(missing.read(buffer, 4), -1);
    EXPECT_EQ(missing.write("ab", 2), -1);
    EXPECT_EQ(missing.position(), -1);
    EXPECT_FALSE(missing.seek(0));
    EXPECT_FALSE(missing.resize(3));
    EXPECT_EQ(missing.name(), "");
}

TEST_F(FileDeviceTest, NewFilesGet0644UnderTheUmaskAndDescriptorsCloseOnExec)
{
    const mode_t mask = fixture::currentUmask();
    FileDevice device;
    ASSERT_TRUE(device.open(dir / "new", IODevice::Write | IODevice::Truncate));
    EXPECT_TRUE(fixture::closeOnExec(device.handle()));
    device.close();
    EXPECT_EQ(fixture::permissionsOf(dir / "new"), 0644 & ~mask);

    FileDevice secret;
    secret.setCreatePermissions(FileDevice::PrivatePermissions);
    ASSERT_TRUE(secret.open(dir / "secret", IODevice::Write | IODevice::Append));
    secret.close();
    EXPECT_EQ(fixture::permissionsOf(dir / "secret"), 0600 & ~mask);
}

TEST_F(FileDeviceTest, TruncateCutsAnExistingFileAndAppendWritesAtTheEnd)
{
    fixture::writeFile(dir / "f", "old content");
    {
        FileDevice device;
        ASSERT_TRUE(device.open(dir / "f", IODevice::Write | IODevice::Truncate));
        EXPECT_EQ(device.size(), 0);
        EXPECT_EQ(device.write(F2::io::ByteArray::fromString("new")), 3);
    }
    {
        FileDevice device;
        ASSERT_TRUE(device.open(dir / "f", IODevice::Write | IODevice::Append));
        device.seek(0);
        device.write("+", 1);
    }
    EXPECT_EQ(fixture::readFile(dir / "f"), "new+");
}

TEST_F(FileDeviceTest, NameAndPathFollowTheDescriptor)
{
    FileDevice device;
    ASSERT_TRUE(device.open(dir / "first.txt", IODevice::Read | IODevice::Write | IODevice::Truncate));
    EXPECT_EQ(device.name(), "first.txt");
    ASSERT_EQ(::rename((dir / "first.txt").c_str(), (dir / "second.txt").c_str()), 0);
    EXPECT_EQ(device.name(), "second.txt");
    EXPECT_EQ(device.path(), fixture::realPath(dir / "second.txt"));
    ASSERT_TRUE(device.resize(100));
    EXPECT_EQ(device.size(), 100);
    device.close();
    EXPECT_EQ(device.name(), "");
    EXPECT_EQ(device.path(), "");
}

TEST(MemoryFileDevice, OpenNeedsWrite)
{
    MemoryFileDevice device;
    EXPECT_FALSE(device.open("m", IODevice::Read));
    EXPECT_TRUE(device.open("m", IODevice::Read | IODevice::Write));
    EXPECT_FALSE(device.open("m", IODevice::Read | IODevice::Write));
    EXPECT_EQ(device.name(), "m");
    EXPECT_FALSE(device.setHandle(3));
    EXPECT_EQ(device.handle(), -1);
}

TEST(MemoryFileDevice, ReadsBackWhatWasWritten)
{
    MemoryFileDevice device;
    ASSERT_TRUE(device.open("m", IODevice::Read | IODevice::Write));
    EXPECT_EQ(device.write("hello", 5), 5);
    ASSERT_TRUE(device.seek(0));
    char buffer[10] = {};
    EXPECT_EQ(device.read(buffer, 10), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(device.read(buffer, 10), 0);
    ASSERT_TRUE(device.seek(1));
    EXPECT_EQ(device.peekAll().toStdString(), "ello");
    EXPECT_EQ(device.position(), 1);
}

TEST(MemoryFileDevice, SeekResizeAndClose)
{
    MemoryFileDevice device;
    EXPECT_FALSE(device.seek(5)); // closed: cannot grow
    ASSERT_TRUE(device.open("m", IODevice::Write));
    EXPECT_FALSE(device.seek(-1));
    EXPECT_TRUE(device.seek(100));
    EXPECT_EQ(device.size(), 100);
    char buffer[4];
    EXPECT_EQ(device.read(buffer, 4), -1); // no Read in the mode
    EXPECT_TRUE(device.resize(-3));
    EXPECT_EQ(device.size(), 0);
    EXPECT_EQ(device.position(), 100);
    EXPECT_EQ(device.write("ab", 2), 2);
    EXPECT_EQ(device.size(), 102);
    device.close();
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.size(), 0);
    EXPECT_FALSE(device.resize(4));
    EXPECT_EQ(device.write("ab", 2), -1);
    EXPECT_TRUE(device.open("again", IODevice::Write));
}

TEST(Pipe, EndsAreNonBlockingAndCloseOnExec)
{
    auto pipe = Pipe::createPipe();
    ASSERT_TRUE(pipe);
    EXPECT_TRUE(pipe->isOpen());
    EXPECT_EQ(pipe->handle(), -1);
    for (int fd : {pipe->readChannel(), pipe->writeChannel()}) {
        EXPECT_TRUE(fixture::closeOnExec(fd));
        EXPECT_TRUE(::fcntl(fd, F_GETFL) & O_NONBLOCK);
    }
    EXPECT_TRUE(pipe->open("ignored", IODevice::Read));
}

TEST(Pipe, CleanDrainsAndPeekGivesNothing)
{
    auto pipe = Pipe::createPipe();
    ASSERT_TRUE(pipe);
    EXPECT_EQ(pipe->clean(), 0); // empty: returns at once
    const std::string data(1500, 'p');
    EXPECT_EQ(pipe->write(data.data(), static_cast<std::int64_t>(data.size())), 1500);
    EXPECT_EQ(pipe->peekAll().size(), 0u);
    EXPECT_EQ(pipe->clean(), 1500);
    EXPECT_EQ(pipe->write("ab", 2), 2);
    EXPECT_EQ(pipe->readAll().toStdString(), "ab");
    pipe->close();
    EXPECT_FALSE(pipe->isOpen());
    EXPECT_EQ(pipe->readChannel(), -1);
    EXPECT_EQ(pipe->write("ab", 2), -1);
}
