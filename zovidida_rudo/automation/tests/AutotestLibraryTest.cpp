#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "automation/Automator.h"
#include "automation/Exports.h"
#include "f2-platforms/linux/AppCoreLinux.h"
#include "mv/utils/MVConfiguration.h"
#include "automation/tests/FakeElements.h"
#include "automation/testlib/AutotestLibrary.h"

namespace automation {
namespace {

using testing::FakeElement;
using testing::FakeView;

class AutotestLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/automation-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_options.dataPath = m_root + "/data/";
        m_options.tempPath = m_root + "/tmp/";
        m_options.archivePath = m_root + "/none.store";
        std::filesystem::create_directories(m_options.tempPath);
    }
    void TearDown() override
    {
        Automator::instance().attachCore(nullptr);
        Automator::instance().setViewSource(nullptr);
        frameCallback = nullptr;
        Value::set("guided", F2::json::JsonValue(false));
        std::filesystem::remove_all(m_root);
    }

    std::string m_root;
    F2::AppCoreLinux::Options m_options;
};

TEST_F(AutotestLibraryTest, LibraryLoadedByNameDrivesTheClient)
{
    F2::AppCoreLinux core(m_options);
    FakeElement root("Panel", "main");
    FakeElement* ok = root.add(testing::element("Button", "ok", {"primary"}));
    ok->label = "Buy";
    ok->box.absX = 120.5f;
    FakeElement* temporary = root.add(testing::element("Label", "", {"temporary"}));
    FakeView view("TradeView", &root);
    Automator::instance().setViewSource([&view]() -> IAutomationView* { return &view; });

    F2::MVConfiguration configuration;
    configuration.set("libname", AUTOTEST_LIBRARY);
    ASSERT_TRUE(loadAutotestLibrary(core, configuration));

    AutotestResults* results = nullptr;
    ASSERT_TRUE(core.loadDynamicLibrary(AUTOTEST_LIBRARY)->link("autotest_results", &results));
    EXPECT_EQ(results->initCalls, 1);
    EXPECT_TRUE(results->apiVersionMatches);
    EXPECT_TRUE(results->guidedBound);
    EXPECT_TRUE(Automator::instance().isGuided()); // the library switched guided mode on

    Automator::instance().onFrame();
    EXPECT_EQ(std::string(results->okText), "Buy");
    EXPECT_FLOAT_EQ(results->okPosX, 120.5f);
    for (int code : {2, 3, 4, 5, 6, 8, 9})
        EXPECT_EQ(results->codes[code], code) << "code " << code;
    EXPECT_EQ(results->codes[0], 0);

    // The element goes away between frames; the library still holds its handle.
    root.remove(temporary);
    Automator::instance().onFrame();
    EXPECT_EQ(results->frames, 2);
    EXPECT_TRUE(results->deadTextIsNull);
    EXPECT_EQ(results->codes[1], 1);
    EXPECT_TRUE(results->deadPosIsNaN);
    EXPECT_EQ(results->deadSiblingCode, 1);

    // The click pushed in frame 1 is in frame 2's snapshot: move, press, release.
    ASSERT_EQ(results->eventsSeen, 3);
    EXPECT_EQ(results->events[0].type, AutomationInputPointer);
    EXPECT_EQ(results->events[0].a, 40);
    EXPECT_EQ(results->events[0].b[0], 50);
    EXPECT_EQ(results->events[0].flag, 1);
    EXPECT_EQ(results->events[1].type, AutomationInputMouseButton);
    EXPECT_EQ(results->events[1].a, 9);
    EXPECT_EQ(results->events[1].flag, 1);
    EXPECT_EQ(results->events[2].type, AutomationInputMouseButton);
    EXPECT_EQ(results->events[2].flag, 0);

    // The frame's input processing sees a left click at (40, 50).
    auto* input = core.getUIInput();
    input->process(2);
    EXPECT_TRUE(input->isButtonPressed(F2::UIInput::KeyMouseLeft));
    EXPECT_FLOAT_EQ(input->pointerPosition().x, 40.0f);
    EXPECT_FLOAT_EQ(input->pointerPosition().y, 50.0f);
    input->process(0);
    EXPECT_FALSE(input->isButtonPressed(F2::UIInput::KeyMouseLeft));

    // A third frame runs the callback again; removing it stops the calls.
    Automator::instance().onFrame();
    EXPECT_EQ(results->frames, 3);
    reinterpret_cast<SetFrameCallbackFn_t>(api.slots[SlotSetOnFrameCallback])(nullptr);
    Automator::instance().onFrame();
    EXPECT_EQ(results->frames, 3);
}

TEST_F(AutotestLibraryTest, MissingOrBrokenLibrariesLeaveTheClientRunning)
{
    F2::AppCoreLinux core(m_options);
    F2::MVConfiguration none;
    EXPECT_FALSE(loadAutotestLibrary(core, none));
    F2::MVConfiguration missing;
    missing.set("libname", m_root + "/libmissing.so");
    EXPECT_FALSE(loadAutotestLibrary(core, missing));
    F2::MVConfiguration noInit;
    noInit.set("libname", "libz.so.1");
    EXPECT_FALSE(loadAutotestLibrary(core, noInit));
}

TEST(AutomationTable, SlotsAndConstantTexts)
{
    AutomationApi_t copy{};
    initApi(&copy);
    for (int n = 0; n < 64; ++n) {
        const bool reserved = n == 16 || n == 19 || (n >= 21 && n <= 24) || n == 33 || (n >= 37 && n <= 39);
        EXPECT_EQ(copy.slots[n] == nullptr, reserved) << "slot " << n;
        EXPECT_EQ(copy.slots[n], api.slots[n]);
    }
    static_assert(sizeof(AutomationApi_t) == 512 && sizeof(InputEventDescriptor_t) == 16);
    auto version = reinterpret_cast<TextFn_t>(api.slots[SlotGetHostVersion]);
    auto getValueString = reinterpret_cast<ValueTextFn_t>(api.slots[SlotGetValueString]);
    const char* before = version();
    const char* text = getValueString("wsaddr");
    EXPECT_STREQ(text, "ws://127.0.0.1:9680/");
    getValueString("testid");
    EXPECT_STREQ(version(), before);
    EXPECT_STREQ(version(), "3440.4.0774.dezovoz");

    // Unknown input types and null descriptors queue nothing.
    auto push = reinterpret_cast<PushInputFn_t>(api.slots[SlotPushInputEvent]);
    InputEventDescriptor_t unknown{};
    unknown.type = 7;
    EXPECT_FALSE(push(&unknown));
    EXPECT_FALSE(push(nullptr));
}

} // namespace
} // namespace automation
