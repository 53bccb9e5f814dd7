#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "f2-platforms/linux/services/DialogHost.h"
#include "f2-platforms/linux/services/FileDialogs.h"
#include "f2-platforms/linux/services/NativeSystemDialogs.h"
#include "f2-platforms/linux/services/OpenFilePanel.h"
#include "f2-platforms/linux/services/testing/ScriptedFileDialogs.h"
#include "mv/io/testing/TempFolder.h"
#include "mv/utils/Timer.h"

namespace {

using namespace std::chrono_literals;
using F2::DialogHost;
using F2::NativeSystemDialogs;
using F2::ZenityFileDialogs;
using F2::testing::ScriptedFileDialogs;
using Strings = std::vector<std::string>;

TEST(OpenPanelFileTypesTest, SplitsAtCommasAndSemicolons)
{
    struct Case {
        const char* filter;
        Strings types;
    };
    const Case cases[] = {
        {"*.png;*.jpg", {"png", "jpg"}},
        {"", {}},
        {"*.lua,*.txt", {"lua", "txt"}},
        {"*.a;;*.b", {"a", "", "b"}}, // two separators in a row add an empty type
        {"txt", {"txt"}},
        {"*.", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(F2::openPanelFileTypes(c.filter), c.types) << c.filter;
}

TEST(ZenityArgumentsTest, EachValueIsOneArgument)
{
    const std::string hostile = "Pick; rm -rf ~ $(id) `x` \"q\"";
    EXPECT_EQ(ZenityFileDialogs::openFileArguments(hostile, {"png", "", "jpg"}),
              (Strings{"zenity", "--file-selection", "--title=" + hostile, "--file-filter=*.png *.jpg"}));
    EXPECT_EQ(ZenityFileDialogs::openFileArguments("Open", {}), (Strings{"zenity", "--file-selection", "--title=Open"}));
    EXPECT_EQ(ZenityFileDialogs::saveFileArguments("Save", "/home/u/new script.txt", {"*.lua", "*.txt"}),
              (Strings{"zenity", "--file-selection", "--save", "--confirm-overwrite", "--title=Save",
                       "--filename=/home/u/new script.txt", "--file-filter=*.lua *.txt"}));
    EXPECT_EQ(ZenityFileDialogs::saveFileArguments("Save", "", {}),
              (Strings{"zenity", "--file-selection", "--save", "--confirm-overwrite", "--title=Save"}));
    EXPECT_EQ(ZenityFileDialogs::selectFolderArguments("Folder"),
              (Strings{"zenity", "--file-selection", "--directory", "--title=Folder"}));
}

// A stand-in for the dialog program: records its arguments, prints an answer, exits with a code.
std::string writeFakeProgram(const F2::testing::TempFolder& folder, const std::string& answer, int exitCode)
{
    const std::string program = folder.file("fake-dialog");
    std::ofstream script(program);
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << folder.file("args") << "'\n"
           << "printf '%s\\n' '" << answer << "'\nexit " << exitCode << "\n";
    script.close();
    ::chmod(program.c_str(), 0700);
    return program;
}

TEST(ZenityRunTest, PassesArgumentsVerbatimAndReapsTheChild)
{
    F2::testing::TempFolder folder;
    const auto program = writeFakeProgram(folder, "/data/chosen file.lua", 0);
    const Strings arguments{"zenity", "--title=a; b $(c)", "two words"};
    EXPECT_EQ(ZenityFileDialogs::run(program, arguments), std::optional<std::string>("/data/chosen file.lua"));
    std::ifstream recorded(folder.file("args"));
    std::stringstream text;
    text << recorded.rdbuf();
    EXPECT_EQ(text.str(), "--title=a; b $(c)\ntwo words\n");
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1); // no child left behind
    EXPECT_EQ(errno, ECHILD);
}

TEST(ZenityRunTest, CancelOrMissingProgramGivesNothing)
{
    F2::testing::TempFolder folder;
    const auto program = writeFakeProgram(folder, "/ignored", 1);
    EXPECT_EQ(ZenityFileDialogs::run(program, {"zenity"}), std::nullopt);
    EXPECT_EQ(ZenityFileDialogs::run(folder.file("missing"), {"zenity"}), std::nullopt);
}

class NativeDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogHost::restart();
        DialogHost::setDialogs(fake);
        DialogHost::setFrameThread(std::thread::id());
    }
    void TearDown() override
    {
        fake->release();
        DialogHost::shutdown();
        DialogHost::setDialogs(nullptr);
        DialogHost::setFrameThread(std::thread::id());
        pumpFrames(20ms); // drop results still on their way
    }

    // Runs frames on this thread (it plays the frame thread) until done or the time is up.
    template <class Predicate>
    static bool pumpUntil(Predicate done, std::chrono::milliseconds limit = 5000ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            F2::Timer::processTimers(F2::Timer::StartFrame);
            if (done())
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    static void pumpFrames(std::chrono::milliseconds duration)
    {
        pumpUntil([] { return false; }, duration);
    }

    std::shared_ptr<ScriptedFileDialogs> fake = std::make_shared<ScriptedFileDialogs>();
};

TEST_F(NativeDialogsTest, ADialogIsModalExactlyWhileItRuns)
{
    EXPECT_FALSE(DialogHost::isModalDialogUp());
    std::atomic<bool> seenInside{false};
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
    ASSERT_TRUE(DialogHost::post([&] {
        seenInside = DialogHost::isModalDialogUp();
        while (!release.load())
            std::this_thread::sleep_for(1ms);
        done = true;
    }));
    EXPECT_TRUE(pumpUntil([] { return DialogHost::isModalDialogUp(); }));
    release = true;
    EXPECT_TRUE(pumpUntil([&] { return done.load() && !DialogHost::isModalDialogUp(); }));
    EXPECT_TRUE(seenInside.load());
}

TEST_F(NativeDialogsTest, OpenFileDeliversThePathOnceOnTheFrameThread)
{
    fake->answer("/home/u/script.lua");
    std::vector<std::string> received;
    std::thread::id receivedOn;
    NativeSystemDialogs::OpenFile("Import script", "*.lua;*.txt", [&](std::string path) {
        received.push_back(path);
        receivedOn = std::this_thread::get_id();
    });
    ASSERT_TRUE(pumpUntil([&] { return !received.empty(); }));
    pumpFrames(20ms);
    EXPECT_EQ(received, Strings{"/home/u/script.lua"});
    EXPECT_EQ(receivedOn, std::this_thread::get_id());
    ASSERT_EQ(fake->calls().size(), 1u);
    EXPECT_EQ(fake->calls()[0].kind, "open");
    EXPECT_EQ(fake->calls()[0].title, "Import script");
    EXPECT_EQ(fake->calls()[0].filters, (Strings{"lua", "txt"}));
}

TEST_F(NativeDialogsTest, CancelledOpenCallsNothingAndTheNextRequestReplacesIt)
{
    fake->answer(std::nullopt);
    int first = 0;
    NativeSystemDialogs::OpenFile("One", nullptr, [&](std::string) { ++first; });
    ASSERT_TRUE(fake->waitForCalls(1));
    pumpFrames(20ms);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(fake->calls()[0].filters.empty());

    fake->answer("/tmp/b.txt");
    std::string second;
    NativeSystemDialogs::OpenFile("Two", "", [&](std::string path) { second = path; });
    ASSERT_TRUE(pumpUntil([&] { return !second.empty(); }));
    EXPECT_EQ(second, "/tmp/b.txt");
    EXPECT_EQ(first, 0);
}

TEST_F(NativeDialogsTest, SecondSaveWhileOneIsOpenIsIgnored)
{
    fake->hold();
    fake->answer("/home/u/newscript.txt");
    std::string saved;
    NativeSystemDialogs::SaveFile("Save script", "*.txt", "newscript.txt", [&](std::string p) { saved = p; });
    ASSERT_TRUE(fake->waitForCalls(1));
    int ignored = 0;
    NativeSystemDialogs::SaveFile("Again", "*.txt", "x.txt", [&](std::string) { ++ignored; });
    fake->release();
    ASSERT_TRUE(pumpUntil([&] { return !saved.empty(); }));
    EXPECT_EQ(saved, "/home/u/newscript.txt");
    EXPECT_EQ(ignored, 0);
    ASSERT_EQ(fake->calls().size(), 1u);
    EXPECT_EQ(fake->calls()[0].defaultPath, "newscript.txt");
    EXPECT_EQ(fake->calls()[0].filters, Strings{"*.txt"});

    // Once the first one has ended, a new save opens a dialog again, here without patterns.
    NativeSystemDialogs::SaveFile("Later", nullptr, nullptr, [](std::string) {});
    ASSERT_TRUE(fake->waitForCalls(2));
    EXPECT_TRUE(fake->calls()[1].filters.empty());
}

TEST_F(NativeDialogsTest, RefusedSaveDoesNotBlockLaterSaves)
{
    DialogHost::shutdown();
    NativeSystemDialogs::SaveFile("Dropped", nullptr, nullptr, [](std::string) {});
    DialogHost::restart();
    NativeSystemDialogs::SaveFile("Shown", nullptr, nullptr, [](std::string) {});
    ASSERT_TRUE(fake->waitForCalls(1));
    EXPECT_EQ(fake->calls()[0].title, "Shown");
}

TEST_F(NativeDialogsTest, SaveDroppedAtShutdownDoesNotBlockLaterSaves)
{
    fake->hold();
    NativeSystemDialogs::OpenFile("Busy", nullptr, [](std::string) {});
    ASSERT_TRUE(fake->waitForCalls(1));
    NativeSystemDialogs::SaveFile("Queued", nullptr, nullptr, [](std::string) {});
    std::thread stopper([] { DialogHost::shutdown(); });
    std::this_thread::sleep_for(50ms); // the queued save is dropped while the open dialog shows
    fake->release();
    stopper.join();

    DialogHost::restart();
    NativeSystemDialogs::SaveFile("Shown", nullptr, nullptr, [](std::string) {});
    ASSERT_TRUE(fake->waitForCalls(2));
    EXPECT_EQ(fake->calls()[1].title, "Shown");
}

TEST_F(NativeDialogsTest, SelectFolderBlocksOnlyOffTheFrameThread)
{
    fake->answer("/home/u/folder");
    EXPECT_EQ(NativeSystemDialogs::SelectFolderDialog("Choose"), "/home/u/folder");
    fake->answer(std::nullopt);
    EXPECT_EQ(NativeSystemDialogs::SelectFolderDialog("Choose"), "");

    DialogHost::setFrameThread(std::this_thread::get_id());
    fake->answer("/never/asked");
    EXPECT_EQ(NativeSystemDialogs::SelectFolderDialog("Choose"), "");
    EXPECT_EQ(fake->calls().size(), 2u);

    std::string chosen;
    NativeSystemDialogs::SelectFolder("Choose", [&](std::string path) { chosen = path; });
    ASSERT_TRUE(pumpUntil([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, "/never/asked");
}

TEST_F(NativeDialogsTest, UploadOfAnUnreadableFileReportsStatusZero)
{
    fake->answer("/nonexistent/attachment.png");
    std::vector<std::string> events;
    NativeSystemDialogs::OpenFileAndUpload(
        "Attach", "*.png", "http://127.0.0.1:9/upload", [&](std::string path) { events.push_back("selected " + path); },
        [&](int status, std::string body) { events.push_back("done " + std::to_string(status) + " [" + body + "]"); },
        [](long long, long long) {});
    ASSERT_TRUE(pumpUntil([&] { return events.size() >= 2; }));
    EXPECT_EQ(events, (Strings{"selected /nonexistent/attachment.png", "done 0 []"}));
}

TEST_F(NativeDialogsTest, AlertGoesToTheDialogs)
{
    NativeSystemDialogs::ShowAlert("Update", "Restart needed");
    ASSERT_TRUE(fake->waitForCalls(1));
    EXPECT_EQ(fake->calls()[0].kind, "alert");
    EXPECT_EQ(fake->calls()[0].filters, Strings{"Restart needed"});
}

} // namespace
