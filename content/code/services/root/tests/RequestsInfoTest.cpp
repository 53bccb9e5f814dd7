#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "model/SyncTime.h"
#include "services/registry/ServiceManager.h"
#include "services/root/RequestsInfo.h"

using namespace F2;
using namespace F2::services;
using TimePoint = IRequestsInfo::TimePoint;

namespace {

std::int64_t serverMs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SyncTime::getServerTime().time_since_epoch()).count() /
           1'000'000;
}

} // namespace

TEST(RequestsInfoTest, ReadsCreateZeroEntriesAndRemoveLeavesNothing)
{
    RequestsInfo info;
    struct Case {
        const char* what;
        std::function<bool(RequestsInfo&, bool remove)> readIsZero;
    };
    const std::vector<Case> cases{
        {"active id", [](RequestsInfo& i, bool r) { return i.getRequestActiveId("id", r) == 0; }},
        {"period", [](RequestsInfo& i, bool r) { return i.getRequestPeriod("id", r) == 0; }},
        {"type", [](RequestsInfo& i, bool r) { return i.getRequestInstrumentType("id", r) == ZrOptionType::UNKNOWN; }},
        {"positions", [](RequestsInfo& i, bool r) { return i.getRequestPosionIds("id", r).empty(); }},
        {"status", [](RequestsInfo& i, bool r) { return i.getRequestStatus("id", r).empty(); }},
        {"external id", [](RequestsInfo& i, bool r) { return i.getRequestExternalId("id", r).empty(); }},
        {"timestamp", [](RequestsInfo& i, bool r) { return i.getRequestTimestamp("id", r) == TimePoint{}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.readIsZero(info, false));
        EXPECT_TRUE(c.readIsZero(info, false));
        EXPECT_TRUE(c.readIsZero(info, true));
    }
    RequestsInfo fresh;
    fresh.getRequestTimestamp("kept", false);
    EXPECT_TRUE(fresh.isRequestTimstampExist("kept"));
    fresh.getRequestTimestamp("gone", true);
    EXPECT_FALSE(fresh.isRequestTimstampExist("gone"));
}

TEST(RequestsInfoTest, EachReadReturnsItsOwnValueAndTheLastRecordWins)
{
    RequestsInfo info;
    const TimePoint sent{std::chrono::nanoseconds(5'000'000)};
    info.addRequestTimestamp("r", TimePoint{std::chrono::nanoseconds(1)});
    info.addRequestTimestamp("r", sent);
    info.addRequestActiveId("r", 1);
    info.addRequestActiveId("r", 76);
    info.addRequestInstrumentType("r", ZrOptionType::DIGITAL);
    info.addRequestPositionIds("r", std::vector<std::int64_t>{3, 4});
    info.addRequestPositionIds("r", std::int64_t{7});
    info.addRequestStatus("r", "open");
    info.addRequestPeriod("r", 60);
    info.addRequestExternalId("r", "uuid-1");

    EXPECT_EQ(info.getRequestTimestamp("r", false), sent);
    EXPECT_EQ(info.getRequestActiveId("r", true), 76);
    EXPECT_EQ(info.getRequestInstrumentType("r", true), ZrOptionType::DIGITAL);
    EXPECT_EQ(info.getRequestPosionIds("r", true), (std::vector<std::int64_t>{7}));
    EXPECT_EQ(info.getRequestStatus("r", true), "open");
    EXPECT_EQ(info.getRequestPeriod("r", true), 60);
    EXPECT_EQ(info.getRequestExternalId("r", true), "uuid-1");
    EXPECT_EQ(info.getRequestActiveId("r", true), 0);
    EXPECT_TRUE(info.isRequestTimstampExist("r"));
}

TEST(RequestsInfoTest, DurationOfAnUnknownIdMeasuresFromZeroOnTheServerClock)
{
    SyncTime::setServerOffset(std::chrono::hours(-24 * 365));
    RequestsInfo info;
    const auto before = serverMs();
    const auto duration = info.getRequestDuration("never", true).count();
    const auto after = serverMs();
    EXPECT_GE(duration, before);
    EXPECT_LE(duration, after);
    EXPECT_FALSE(info.isRequestTimstampExist("never"));

    const auto sentMs = serverMs() - 250;
    info.addRequestTimestamp("r", TimePoint{std::chrono::milliseconds(sentMs)});
    const auto measured = info.getRequestDuration("r", false).count();
    EXPECT_GE(measured, 250);
    EXPECT_LT(measured, 250 + 60'000);
    EXPECT_TRUE(info.isRequestTimstampExist("r"));
    SyncTime::reset();
}

TEST(RequestsInfoTest, FoundThroughItsContract)
{
    ServiceManager manager;
    ASSERT_TRUE(manager.startService<RequestsInfo>());
    auto* info = manager.get<IRequestsInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->getServiceName(), "RequestsInfo");
}
