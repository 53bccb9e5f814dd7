#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "f2/core/element/UIElement.h"
#include "f2/core/testing/FakeAppCore.h"

using namespace F2;
using namespace F2::csstransition;

namespace {

std::int64_t g_nowNs = 0;
std::int64_t fakeClock()
{
    return g_nowNs;
}

// One fake clock drives the core's now_ms and so every transition.
class ElementTransitions : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nowNs = 5'000'000'000;
        core.setClock(&fakeClock);
    }
    void TearDown() override { core.setClock(nullptr); }
    void advanceMs(std::int64_t ms) { g_nowNs += ms * 1'000'000; }

    using Event = std::pair<TransitionState, float>;
    void record(UIElement& e, ValueType type)
    {
        m_connections.push_back(e.getTransitionSignal(type).connect([this](TransitionState s, float v) {
            events.emplace_back(s, v);
        }));
    }

    F2::testing::FakeAppCore core;
    std::vector<Event> events;
    std::vector<connection> m_connections;
};

} // namespace

TEST_F(ElementTransitions, FirstAssignmentAppliesAtOnceThenAnimates)
{
    UIElement e;
    record(e, Opacity);
    e.setTransition("opacity 300ms");
    e.setOpacity(0.5f);
    EXPECT_EQ(events, (std::vector<Event>{{Started, 1.0f}, {Changed, 0.5f}, {Finished, 0.5f}}));

    events.clear();
    e.setOpacity(1.0f);
    EXPECT_EQ(events, (std::vector<Event>{{Started, 0.5f}}));
    EXPECT_EQ(e.getOpacity(), 0.5f);
    advanceMs(150);
    e.updateAnimations();
    EXPECT_NEAR(e.getOpacity(), 0.75f, 1e-4);
    advanceMs(150);
    e.updateAnimations();
    EXPECT_EQ(e.getOpacity(), 1.0f);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.back(), (Event{Finished, 1.0f}));
    EXPECT_TRUE(e.hasTransition(Opacity));
}

TEST_F(ElementTransitions, RetargetingRestartsFromTheValueReached)
{
    UIElement e;
    e.setTransition("x 100ms");
    e.setXDirectly(0);
    e.setX(100);
    advanceMs(50);
    e.updateAnimations();
    EXPECT_NEAR(e.getX(), 50.0f, 1e-3);
    record(e, X);
    e.setX(100); // same target while running: nothing
    EXPECT_TRUE(events.empty());
    e.setX(0);
    EXPECT_EQ(events, (std::vector<Event>{{Finished, e.getX()}, {Started, e.getX()}}));
    advanceMs(50);
    e.updateAnimations();
    EXPECT_NEAR(e.getX(), 25.0f, 1e-3);
}

TEST_F(ElementTransitions, ParserTable)
{
    struct Case {
        const char* text;
        std::vector<ValueType> properties;
        std::int64_t firstDuration;
        std::int64_t firstDelay;
    };
    const Case cases[] = {
        {"width 0.5s", {Width}, 500, 0},
        {"width 500", {}, 0, 0},
        {"width -2s", {}, 0, 0},
        {"width 1s bounce", {}, 0, 0},
        {"width 1s linear -1ms", {}, 0, 0},
        {"x 1s linear 200ms extra words", {X}, 1000, 200},
        {"colour 1s, color 1s, alpha 2s", {ValueType::Color, Alpha}, 1000, 0},
        {"  opacity 300ms ease-out 100ms,margins 200ms", {Opacity, Margins}, 300, 100},
        {"width", {}, 0, 0},
        {"", {}, 0, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = extract(c.text);
        std::vector<ValueType> got;
        for (const auto& t : parsed)
            got.push_back(t.property);
        EXPECT_EQ(got, c.properties) << c.text;
        if (!parsed.empty()) {
            EXPECT_EQ(parsed[0].duration, c.firstDuration) << c.text;
            EXPECT_EQ(parsed[0].delay, c.firstDelay) << c.text;
        }
    }
    EXPECT_EQ(ResolveDuration("1.5s"), 1500);
    EXPECT_EQ(ResolveDuration("2.9ms"), 2);
    EXPECT_EQ(ResolveDuration("ms"), -1);
    EXPECT_EQ(ResolveDuration(""), -1);
}

TEST_F(ElementTransitions, ColourSignalsOncePerChannelPerFrame)
{
    UIElement e;
    e.setTransition("color 100ms");
    e.setColor(F2::Color{0, 0, 0, 255});
    record(e, ValueType::Color);
    int margins = 0, all = 0;
    auto m = e.getTransitionSignal(Margins).connect([&](TransitionState, float) { ++margins; });
    auto a = e.getTransitionSignal(All).connect([&](TransitionState, float) { ++all; });
    e.setColor(F2::Color{255, 255, 255, 255});
    events.clear();
    advanceMs(40);
    e.updateAnimations();
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(margins, 0);
    EXPECT_EQ(all, 0);
}

TEST_F(ElementTransitions, TinyChangeSendsNoChanged)
{
    UIElement e;
    record(e, Width);
    e.setWidth(1e-7f);
    EXPECT_EQ(events, (std::vector<Event>{{Started, 0.0f}, {Finished, 0.0f}}));
    EXPECT_EQ(e.getWidth(), 0.0f);
}

TEST_F(ElementTransitions, FinishCancelAndRemove)
{
    UIElement e;
    e.setTransition("width 100ms");
    e.setWidth(0);
    e.setWidth(100);
    advanceMs(50);
    e.updateAnimations();
    e.cancelTransition(Width);
    EXPECT_EQ(e.getWidth(), 0.0f);

    e.setWidth(100);
    advanceMs(50);
    e.updateAnimations();
    e.finishTransition(Width);
    EXPECT_EQ(e.getWidth(), 100.0f);

    e.setWidth(0);
    e.removeTransition(Width);
    EXPECT_EQ(e.getWidth(), 0.0f);
    EXPECT_FALSE(e.hasTransition(Width));
    e.setWidth(40);
    EXPECT_EQ(e.getWidth(), 40.0f);
}

TEST_F(ElementTransitions, DirectSetterSkipsLayoutButSignals)
{
    UIElement parent, child;
    parent.setHorizontalSize(UISizeAuto);
    parent.appendChild(&child);
    record(child, X);
    parent.clearLayoutDirty();
    child.setXDirectly(10);
    EXPECT_FALSE(parent.isLayoutDirty());
    EXPECT_EQ(events, (std::vector<Event>{{Started, 0.0f}, {Changed, 10.0f}, {Finished, 10.0f}}));
    child.setX(20);
    EXPECT_TRUE(parent.isLayoutDirty());
    child.deattach();
}

TEST_F(ElementTransitions, AngleThroughFullTurnsClearsRotation)
{
    UIElement e;
    e.setTransition("angle 100ms");
    e.setAngle(0);
    e.setAngle(720);
    advanceMs(30);
    e.updateAnimations();
    EXPECT_TRUE(e.hasRotation());
    advanceMs(100);
    e.updateAnimations();
    EXPECT_FALSE(e.hasRotation());
}

TEST_F(ElementTransitions, HandlerDeletingTheElementMidTransition)
{
    auto* e = new UIElement;
    e->setTransition("width 100ms");
    e->setWidth(0);
    e->setWidth(100);
    bool deleted = false;
    auto c = e->getTransitionSignal(Width).connect([&](TransitionState s, float) {
        if (s == Changed && !deleted) {
            deleted = true;
            delete e;
        }
    });
    advanceMs(50);
    e->updateAnimations(); // must not touch the freed value (ASan)
    EXPECT_TRUE(deleted);
}

TEST_F(ElementTransitions, HandlerRemovingTheTransitionWhileFinishing)
{
    UIElement e;
    e.setTransition("width 100ms");
    e.setWidth(0);
    e.setWidth(100);
    advanceMs(50);
    e.updateAnimations();
    auto c = e.getTransitionSignal(Width).connect([&](TransitionState s, float) {
        if (s == Changed)
            e.removeTransition(Width);
    });
    e.finishTransition(Width);
    EXPECT_EQ(e.getWidth(), 100.0f);
    EXPECT_FALSE(e.hasTransition(Width));
}

TEST_F(ElementTransitions, NowMsFollowsTheInjectedClock)
{
    const auto start = core.now_ms();
    advanceMs(1234);
    EXPECT_EQ(core.now_ms() - start, 1234);
}
