#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "f2/core/DebugProfiler.h"
#include "f2/core/MVRenderer.h"
#include "f2/core/MVTypesettedString.h"
#include "f2/renderer/testing/RecordingCanvas.h"
#include "mv/utils/log/Logger.h"

using F2::AutoTimer;
using F2::DebugProfiler;
using F2::renderer::testing::RecordingCanvas;
using namespace std::chrono_literals;

namespace {

class DebugProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        profiler().clear();
        profiler().enabled = true;
        profiler().setUpdateFunction(nullptr);
        auto recording = std::make_unique<RecordingCanvas>();
        canvas = recording.get();
        canvas->setCanvasSize(800, 600);
        F2::GetRenderer().setCanvas(std::move(recording));
    }
    void TearDown() override
    {
        F2::GetRenderer().setCanvas(nullptr);
        profiler().clear();
        profiler().enabled = false;
        profiler().setUpdateFunction(nullptr);
    }

    static DebugProfiler& profiler() { return F2::profiler(); }
    // The text render drew, or empty when it drew none.
    std::string drawnText() const
    {
        return canvas->texts.empty() ? std::string() : canvas->texts.back()->text().toUtf8();
    }

    RecordingCanvas* canvas = nullptr;
};

int g_updates = 0;
void countUpdate()
{
    ++g_updates;
}
void otherUpdate() {}

} // namespace

TEST_F(DebugProfilerTest, DisabledOrEmptyProfilerDrawsNothing)
{
    g_updates = 0;
    profiler().setUpdateFunction(countUpdate);
    profiler().render();
    EXPECT_EQ(g_updates, 1);
    EXPECT_TRUE(canvas->calls.empty());
    EXPECT_TRUE(profiler().items().empty()) << "no item 9999 without items";

    profiler().get(1).setDuration(1, 5'000'000);
    profiler().enabled = false;
    profiler().render();
    EXPECT_EQ(g_updates, 2);
    EXPECT_TRUE(canvas->calls.empty());
    EXPECT_EQ(profiler().items().count(DebugProfiler::TextAssemblerItem), 0u);
}

TEST_F(DebugProfilerTest, RenderDrawsPanelAndLines)
{
    auto& item = profiler().get(1, "net");
    item.setDuration(4, 999'999, "parse");
    item.setDuration(4, 1'000'000);
    item.showStatuses = true;
    item.setStatus(3, 5, "queue");
    item.setStatus(3, -2);
    auto& hidden = profiler().get(2);
    hidden.enabled = false;
    hidden.setDuration(1, 1);
    profiler().get(3).showDurations = false;

    profiler().render();
    const auto text = drawnText();
    EXPECT_NE(text.find("net->parse: 1ms  min/max: 0 / 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("net->queue: -2  min/max: -2 / 5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TextAssembler->assembly: 0ms  min/max: 0 / "), std::string::npos) << text;
    EXPECT_EQ(text.find("item_2"), std::string::npos) << "a disabled item adds no line";
    EXPECT_EQ(text.find("item_3"), std::string::npos);

    ASSERT_EQ(canvas->calls.size(), 6u);
    EXPECT_EQ(canvas->calls[0], "brush 0,0,0,185");
    EXPECT_EQ(canvas->calls[1], "beginPath");
    EXPECT_EQ(canvas->calls[3], "endPath");
    EXPECT_EQ(canvas->calls[4], "brush 255,255,255,255");
    EXPECT_EQ(canvas->calls[5], "drawText");

    // The panel spans the laid-out text, one line short at the bottom.
    const auto* string = canvas->texts.back();
    const auto& layout = string->typesetter();
    EXPECT_EQ(string->position(), (F2::vec2_t<std::int32_t>{5, 30}));
    EXPECT_EQ(string->areaSize(), (F2::vec2_t<std::uint32_t>{800, 600}));
    EXPECT_TRUE(string->isMultiline());
    EXPECT_EQ(string->pixelHeight(), 12u);
    EXPECT_FALSE(string->isOutOfDate(F2::MVTypesettedString::LayoutOutOfDate));
    EXPECT_GE(layout.lineCount(), 3u);
    EXPECT_EQ(canvas->calls[2], fmt::format("rectangle 5,30,{},{}", 5 + layout.textWidth(),
                                            30 + layout.textHeight() - layout.lineHeight()));

    // The drawing time shows from the next frame on, with a minimum of 0.
    const auto& assembler = profiler().get(DebugProfiler::TextAssemblerItem);
    EXPECT_EQ(assembler.getName(), "TextAssembler");
    EXPECT_TRUE(assembler.keepDurations);
    EXPECT_EQ(assembler.getDurationName(2), "drawText");
    EXPECT_EQ(assembler.getDurations().at(2).min, 0u);
    profiler().render();
    EXPECT_NE(drawnText().find("TextAssembler->drawText: "), std::string::npos);
}

TEST_F(DebugProfilerTest, ItemsWithNothingToShowDrawNothing)
{
    profiler().get(1).setStatus(1, 3); // statuses hidden by default
    profiler().render();
    // Only the profiler's own timing line remains, which still makes a panel.
    EXPECT_EQ(drawnText().find("item_1"), std::string::npos);
}

TEST_F(DebugProfilerTest, NoCanvasNoDrawing)
{
    F2::GetRenderer().setCanvas(nullptr);
    profiler().get(1).setDuration(1, 1);
    profiler().render();
    SUCCEED();
}

TEST_F(DebugProfilerTest, UpdateTimeNamesDurationAfterItsTimeStamp)
{
    auto& item = profiler().get(5);
    item.updateTime(9, false);
    EXPECT_EQ(item.getDuration(9), 0u) << "first measurement without a time stamp";
    item.setTimeStamp(5, "load");
    item.updateTime(5, false);
    EXPECT_EQ(item.getDurationName(5), "load");
    EXPECT_EQ(item.getDurationRenderName(9), "duration_9");
    EXPECT_EQ(item.getDurationRenderName(77), "NO_DURATION_KEY_77");
    EXPECT_EQ(item.getTimeStampRenderName(77), "NO_TIMESTAMP_KEY_77");
    EXPECT_EQ(item.getStatusRenderName(77), "NO_STATUS_KEY_77");
    EXPECT_EQ(profiler().getRenderName(12), "NO_KEY_12");
    profiler().get(12);
    EXPECT_EQ(profiler().getRenderName(12), "item_12");
    profiler().get(12, "named later");
    EXPECT_EQ(profiler().getRenderName(12), "item_12") << "an existing item keeps its name";
}

TEST_F(DebugProfilerTest, AutoTimersAccumulateWithinAFrame)
{
    auto& item = profiler().get(7);
    profiler().reset();
    {
        AutoTimer timer(item, 7, "scope", true);
        std::this_thread::sleep_for(2ms);
    }
    const auto first = item.getDuration(7);
    {
        AutoTimer timer(item, 7, "scope", true);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_GE(item.getDuration(7), first + 2'000'000u);
    EXPECT_EQ(item.getDurationName(7), "scope");

    profiler().reset();
    EXPECT_EQ(item.getDuration(7), 0u);
    item.keepDurations = true;
    {
        AutoTimer timer(item, 7, true);
    }
    const auto kept = item.getDuration(7);
    profiler().reset();
    EXPECT_EQ(item.getDuration(7), kept);

    // Without accumulate, the last scope's time only.
    auto& plain = profiler().get(8);
    {
        AutoTimer timer(plain, 1, false);
        std::this_thread::sleep_for(3ms);
    }
    {
        AutoTimer timer(plain, 1, false);
    }
    EXPECT_LT(plain.getDuration(1), 3'000'000u);
}

TEST_F(DebugProfilerTest, StatusesAndIncrements)
{
    auto& item = profiler().get(1);
    item.setStatus(3, 5);
    item.setStatus(3, -2);
    EXPECT_EQ(item.getStatus(3), -2);
    EXPECT_EQ(item.getStatuses().at(3).min, -2);
    EXPECT_EQ(item.getStatuses().at(3).max, 5);

    item.incrementStatus(4, 3);
    EXPECT_EQ(item.getStatuses().at(4).current, 3);
    EXPECT_EQ(item.getStatuses().at(4).min, 3);
    EXPECT_EQ(item.getStatuses().at(4).max, 3);
    item.incrementStatus(4, 1);
    EXPECT_EQ(item.getStatuses().at(4).current, 4);
    EXPECT_EQ(item.getStatuses().at(4).min, 3);
    EXPECT_EQ(item.getStatuses().at(4).max, 4);

    item.setStatusDefault(3, 9);
    profiler().reset();
    EXPECT_EQ(item.getStatus(3), 9);
    {
        AutoTimer counted(item, 6, "hits", false, 2);
    }
    EXPECT_TRUE(item.showStatuses);
    EXPECT_EQ(item.getStatus(6), 2);
    EXPECT_EQ(item.getStatusName(6), "hits");

    item.remove(3);
    EXPECT_FALSE(item.isStatuseExists(3));
}

TEST_F(DebugProfilerTest, FiltersDropValues)
{
    auto& item = profiler().get(1);
    item.durationFilter = [](std::uint32_t, std::uint64_t, std::uint64_t ms) { return ms >= 1; };
    item.setDuration(1, 999'999, "small");
    EXPECT_TRUE(item.isDurationExists(1)) << "the name still creates the entry";
    EXPECT_EQ(item.getDuration(1), 0u);
    item.setDuration(1, 2'000'000);
    EXPECT_EQ(item.getDuration(1), 2'000'000u);
    item.timeStampFilter = [](std::uint32_t, DebugProfiler::TimePoint) { return false; };
    item.setTimeStamp(2);
    EXPECT_FALSE(item.isTimeStampExists(2));
}

TEST_F(DebugProfilerTest, UpdateFunctionRedefinitionIsLogged)
{
    profiler().setUpdateFunction(countUpdate);
    profiler().setUpdateFunction(otherUpdate);
    EXPECT_NE(F2::GetLastLoggedMessages().rfind("Redefinition profiler update function!"), std::string::npos);
    const auto before = F2::GetLastLoggedMessages();
    profiler().setUpdateFunction(nullptr);
    EXPECT_EQ(F2::GetLastLoggedMessages(), before);
    profiler().setTagText(1, "t");
    profiler().setTagNumber(1, 4);
    EXPECT_EQ(profiler().getTagText(1), "t");
    EXPECT_EQ(profiler().getTagNumber(1), 4);
    EXPECT_EQ(profiler().getTagNumber(2), 0);
}
