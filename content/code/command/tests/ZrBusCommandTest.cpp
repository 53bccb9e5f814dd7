#include <gtest/gtest.h>

#include <atomic>

#include <rapidjson/document.h>

#include "command/ZrBusCommand.h"
#include "command/testing/FakeWSAPIService.h"

using namespace F2;
using F2::testing::FakeBusResponse;
using F2::testing::FakeWSAPIService;

namespace {

class ZrBusCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZrBusCommand::setServiceLookup([this] { return &service; });
    }
    void TearDown() override { ZrBusCommand::setServiceLookup({}); }

    // The shared list lives for the process; each test uses names of its own.
    std::string unique(const std::string& name)
    {
        return name + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    FakeWSAPIService service;
    ZrBusCommand builder;
};

} // namespace

TEST_F(ZrBusCommandTest, TimeoutAndRetries)
{
    const std::string id0 = builder.busSend("get-x", "{}", "1.0", "x", 0, "ms", true);
    const std::string id2 = builder.busSend("get-x", "{}", "2.0", "x", 2, "", false);
    ASSERT_EQ(service.sent.size(), 2u);
    EXPECT_EQ(service.sent[0].request.timeoutMs, 8000);
    EXPECT_EQ(service.sent[0].request.retries, 0);
    EXPECT_EQ(service.sent[1].request.timeoutMs, 2000);
    EXPECT_EQ(service.sent[1].request.retries, 10);
    EXPECT_EQ(service.sent[0].channel, "default");
    EXPECT_EQ(service.sent[0].request.microservice, "ms");
    EXPECT_EQ(service.sent[0].request.version, "1.0");
    EXPECT_EQ(service.sent[0].request.body, "{}");
    EXPECT_EQ(id0, service.sent[0].request.requestId);
    EXPECT_FALSE(id0.empty());
    EXPECT_NE(id0, id2);
}

TEST_F(ZrBusCommandTest, NoServiceSendsAndRecordsNothing)
{
    ZrBusCommand::setServiceLookup({});
    EXPECT_EQ(builder.busSend("a", "{}", "1.0", "b", 0, "", true), "");
    EXPECT_EQ(builder.pendingCount(), 0u);
    const size_t before = ZrBusCommand::busSubscribtions.size();
    ZrBusCommand::busSubscribe(unique("e"), "", "1.0", "");
    EXPECT_EQ(ZrBusCommand::busSubscribtions.size(), before);
    ZrBusCommand::busResubscribe();
}

TEST_F(ZrBusCommandTest, PendingListEmptiesWhenCommandsFinish)
{
    builder.busSend("a", "{}", "1.0", "a-answer", 5, "", true); // finished by an answer
    builder.busSend("b", "{}", "1.0", "b-answer", 5, "", true); // finished by its last timeout
    EXPECT_EQ(builder.pendingCount(), 2u);
    // The builder's list is what keeps the commands alive.
    ASSERT_FALSE(service.sent[0].response.expired());
    service.sent[0].response.lock()->finish();
    EXPECT_EQ(builder.pendingCount(), 1u);
    service.sent[1].response.lock()->finish();
    EXPECT_EQ(builder.pendingCount(), 0u);
    EXPECT_TRUE(service.sent[0].response.expired());

    builder.busSend("c", "{}", "1.0", "", 5, "", true); // no answer expected
    EXPECT_EQ(builder.pendingCount(), 0u);
    service.failSends = true;
    builder.busSend("d", "{}", "1.0", "d-answer", 5, "", true); // a send failure
    EXPECT_EQ(builder.pendingCount(), 0u);
}

TEST_F(ZrBusCommandTest, FinishingOnAnotherThreadAfterTheBuilderIsGone)
{
    std::shared_ptr<FakeBusResponse> response;
    {
        ZrBusCommand shortLived;
        shortLived.busSend("a", "{}", "1.0", "a-answer", 5, "", true);
        response = service.sent.back().response.lock();
    }
    std::thread finisher([&] { response->finish(); });
    finisher.join();
    SUCCEED();
}

TEST_F(ZrBusCommandTest, BodyForms)
{
    builder.busSend("p", {JSON::MVJSONParam("user_id", 7), JSON::MVJSONParam("name", std::string("x"))}, "1.0", "r",
                    0, "ms", false);
    builder.busSend("v", std::vector<JSON::MVJSONParam>{JSON::MVJSONParam("flag", true)}, "1.0", "r", 0);
    builder.busSend("e", std::vector<JSON::MVJSONParam>{}, "1.0", "r", 0);
    rapidjson::Document document;
    document.Parse(R"({ "a" : [1, 2] })");
    builder.busSend("d", document, "1.0", "r", 0, false);
    ASSERT_EQ(service.sent.size(), 4u);
    EXPECT_EQ(service.sent[0].request.body, R"({"user_id":7,"name":"x"})");
    EXPECT_EQ(service.sent[0].request.microservice, "ms");
    EXPECT_FALSE(service.sent[0].trafficLog);
    EXPECT_EQ(service.sent[1].request.body, R"({"flag":true})");
    EXPECT_EQ(service.sent[1].request.microservice, "");
    EXPECT_TRUE(service.sent[1].trafficLog);
    EXPECT_EQ(service.sent[2].request.body, "{}");
    EXPECT_EQ(service.sent[3].request.body, R"({"a":[1,2]})");
    EXPECT_EQ(service.sent[3].request.microservice, "");
    EXPECT_FALSE(service.sent[3].trafficLog); // the document form with the flag false
}

TEST_F(ZrBusCommandTest, Identities)
{
    struct Row {
        std::string name, filters, version, microservice, identity;
    };
    const std::vector<Row> rows = {
        {"e", "", "1.0", "", R"({"name":"e","version":"1.0"})"},
        {"e", "", "2.0", "", R"({"name":"e","version":"2.0"})"},
        {"e", "", "1.0", "ms", R"({"name":"e","microserviceName":"ms","version":"1.0"})"},
        {"e", R"({"user_id":1})", "1.0", "", R"({"name":"e","version":"1.0","params":{"routingFilters":{"user_id":1}}})"},
        {"e", "{}", "1.0", "", R"({"name":"e","version":"1.0","params":{"routingFilters":{}}})"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ZrBusCommand::subscriptionIdentity(row.name, row.filters, row.version, row.microservice),
                  row.identity);

    const std::string name = unique("e");
    const size_t before = ZrBusCommand::busSubscribtions.size();
    ZrBusCommand::busSubscribe(name, "", "1.0", "");
    ZrBusCommand::busSubscribe(name, "", "2.0", "");
    ZrBusCommand::busSubscribe(name, "", "1.0", "ms");
    ZrBusCommand::busSubscribe(name, R"({"user_id":1})", "1.0", "");
    ZrBusCommand::busSubscribe(name, {}, "1.0", ""); // empty routing filters, not none
    EXPECT_EQ(ZrBusCommand::busSubscribtions.size(), before + 5);
    ASSERT_EQ(service.subscriptions.size(), 5u);
    EXPECT_EQ(service.subscriptions[4].request.routingFilters, "{}");
    EXPECT_EQ(service.subscriptions[0].request.routingFilters, "");
    EXPECT_EQ(service.subscriptions[2].request.microservice, "ms");
    EXPECT_EQ(service.subscriptions[0].channel, "default");
}

TEST_F(ZrBusCommandTest, EqualSubscribesShareOneServerSubscription)
{
    const std::string name = unique("position-changed");
    ZrBusCommand::busSubscribe(name, {JSON::MVJSONParam("user_id", 1)}, "1.0", "portfolio");
    ZrBusCommand::busSubscribe(name, {JSON::MVJSONParam("user_id", 1)}, "1.0", "portfolio");
    ASSERT_EQ(service.subscriptions.size(), 1u);
    auto& subscription = *service.subscriptions[0].subscription;
    EXPECT_EQ(subscription.resubscribes, 0); // active: left alone
    subscription.active = false;              // the connection dropped
    ZrBusCommand::busSubscribe(name, {JSON::MVJSONParam("user_id", 1)}, "1.0", "portfolio");
    EXPECT_EQ(subscription.resubscribes, 1);
    EXPECT_TRUE(subscription.active);
    EXPECT_EQ(service.subscriptions.size(), 1u);
}

TEST_F(ZrBusCommandTest, UnsubscribedIsNotRevivedUntilWantedAgain)
{
    const std::string name = unique("order-changed");
    ZrBusCommand::busSubscribe(name, "", "1.0", "");
    ASSERT_EQ(service.subscriptions.size(), 1u);
    auto& subscription = *service.subscriptions[0].subscription;
    ZrBusCommand::busUnsubscribe(name, "", "1.0", "");
    EXPECT_EQ(subscription.unsubscribes, 1);
    EXPECT_FALSE(subscription.active);
    ZrBusCommand::busResubscribe();
    EXPECT_EQ(subscription.resubscribes, 0);
    ZrBusCommand::busSubscribe(name, "", "1.0", "");
    EXPECT_EQ(subscription.resubscribes, 1);
    EXPECT_EQ(service.subscriptions.size(), 1u);

    // Dropped while inactive: still not revived.
    subscription.active = false;
    ZrBusCommand::busUnsubscribe(name, "", "1.0", "");
    EXPECT_EQ(subscription.unsubscribes, 1);
    ZrBusCommand::busResubscribe();
    EXPECT_EQ(subscription.resubscribes, 1);
}

TEST_F(ZrBusCommandTest, ResubscribeLeavesActiveSubscriptionsAlone)
{
    const std::string name = unique("e");
    ZrBusCommand::busSubscribe(name, "", "1.0", "");
    ZrBusCommand::busSubscribe(name, "", "2.0", "");
    ASSERT_EQ(service.subscriptions.size(), 2u);
    auto& active = *service.subscriptions[0].subscription;
    auto& dropped = *service.subscriptions[1].subscription;
    dropped.active = false;
    ZrBusCommand::busResubscribe();
    EXPECT_EQ(active.resubscribes, 0);
    EXPECT_EQ(active.unsubscribes, 0);
    EXPECT_EQ(dropped.resubscribes, 1);

    ZrBusCommand::setServiceLookup({});
    dropped.active = false;
    ZrBusCommand::busResubscribe(); // no service: nothing
    EXPECT_EQ(dropped.resubscribes, 1);
}
