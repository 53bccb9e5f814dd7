#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "f2/core/MulticastFunction.h"
#include "f2/core/NotImplemented.h"
#include "f2/core/Signal.h"
#include "f2/core/element/StringPool.h"

using namespace F2;

TEST(Signal, DisconnectionDuringInvocation)
{
    F2::signal<void(int)> s;
    std::vector<std::string> calls;
    connection second;
    auto first = s.connect([&](int) {
        calls.push_back("first");
        second.disconnect(); // a later callback dropped mid-run is not called
    });
    second = s.connect([&](int) { calls.push_back("second"); });
    connection self;
    self = s.connect([&](int) {
        calls.push_back("self");
        self.disconnect(); // its own callback stays alive until it returns
    });
    s.invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
    calls.clear();
    s.disconnect(first);
    s.invoke(2);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(s.empty());
}

TEST(Signal, ConnectionOutlivesItsSignal)
{
    connection c;
    {
        F2::signal<void()> s;
        c = s.connect([] {});
    }
    c.disconnect();
    EXPECT_FALSE(c.connected());
}

TEST(MulticastFunction, KeysOrderAndChangesDuringARun)
{
    multicast_function<bool(int)> list;
    EXPECT_FALSE(list(1)); // empty: nothing to call
    std::vector<int> order;
    list.add([&](int) { order.push_back(1); return false; });
    list.add([&](int) { order.push_back(2); return false; }, 7);
    list.add([&](int) {
        order.push_back(3);
        list.add([&](int) { order.push_back(4); return true; }); // applies after the run
        list.remove(7);
        return false;
    });
    EXPECT_FALSE(list(0));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    order.clear();
    EXPECT_TRUE(list(0)); // the added handler answers true
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));

    multicast_function<void()> keyed;
    int value = 0;
    keyed.add([&] { value = 1; }, 3);
    keyed.add([&] { value = 2; }, 3); // replaces in place
    keyed();
    EXPECT_EQ(value, 2);
    EXPECT_EQ(keyed.size(), 1u);
    keyed.add({}, 3); // an empty function removes the key
    EXPECT_TRUE(keyed.empty());
}

TEST(StringPool, InternsAndReleases)
{
    StringPool pool;
    const auto baseline = pool.size();
    {
        auto a = pool.store("name");
        auto b = pool.store(std::string_view("name"));
        EXPECT_EQ(a.id(), b.id());
        EXPECT_EQ(pool.size(), baseline + 1);
        auto c = a;
        EXPECT_EQ(c, std::string_view("name"));
    }
    EXPECT_EQ(pool.size(), baseline);
    EXPECT_EQ(pool.store(nullptr, 3).str(), "");
}

TEST(NotImplemented, IsALogicError)
{
    EXPECT_THROW(throw not_implemented("clone"), std::logic_error);
}
