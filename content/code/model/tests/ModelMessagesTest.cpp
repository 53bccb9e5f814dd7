#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "model/ModelMessages.h"
#include "mv/io/network/NetworkTrafficMonitor.h"

using namespace F2;

namespace {

int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Expected {
    const char* builder;
    std::shared_ptr<MVMessageData> record;
    std::string name, recipient, destination;
    int32_t responseTimeout;
    std::string format, data, responseName;
    uint32_t responseCode;
    MVMessageData::Arguments arguments;
};

} // namespace

TEST(ModelMessagesTest, BuildersFillEveryField)
{
    const MVMessageData::Arguments headers = {{"X-B", "2"}, {"X-A", "1"}};
    const int64_t before = nowSeconds();
    const std::vector<Expected> rows = {
        {"toMsg", toMsg("authenticate", "{\"a\":1}", "authenticated", 7), "authenticate", "server", "socket server",
         7, "json/SockJS", "{\"a\":1}", "authenticated", 0, {}},
        {"toApiMsg", toApiMsg("n", "body", "dest"), "n", "socketApiServer", "dest", 4, "POST", "body", "n_result", 0,
         {}},
        {"toHttpsMsg", toHttpsMsg("api/support/phones", "b=1", "https://host/", headers), "api/support/phones",
         "https://host/api/support/phones", "https://host/", 0, "POST", "b=1", "", 0, headers},
        {"toLocalMsg", toLocalMsg("SOCKET profile", "{}", "req-9", 2000, headers), "SOCKET profile", "cache",
         "local cache", 0, "urlencode", "{}", "", 2000, headers},
    };
    const int64_t after = nowSeconds();
    for (const Expected& row : rows) {
        SCOPED_TRACE(row.builder);
        const MVMessageData& record = *row.record;
        EXPECT_EQ(record.name, row.name);
        EXPECT_EQ(record.environment, "");
        EXPECT_EQ(record.sender, "me");
        EXPECT_EQ(record.recipient, row.recipient);
        EXPECT_EQ(record.from, "local");
        EXPECT_EQ(record.destination, row.destination);
        EXPECT_GE(record.creationTime, before);
        EXPECT_LE(record.creationTime, after);
        EXPECT_EQ(record.responseTimeout, row.responseTimeout);
        EXPECT_EQ(record.format, row.format);
        EXPECT_EQ(record.content, row.data);
        EXPECT_EQ(record.responseName, row.responseName);
        EXPECT_EQ(record.responseCode, row.responseCode);
        EXPECT_EQ(record.arguments, row.arguments);
        EXPECT_FALSE(record.trafficEvent);
    }
    EXPECT_EQ(rows[3].record->id, "req-9");
    for (int i = 0; i < 3; ++i) {
        const std::string& id = rows[static_cast<size_t>(i)].record->id;
        const auto cut = id.find('_');
        ASSERT_NE(cut, std::string::npos) << id;
        EXPECT_EQ(id.find_first_not_of("0123456789", cut + 1), std::string::npos) << id;
        EXPECT_GT(id.size(), cut + 1);
    }
}

TEST(ModelMessagesTest, IdsOfOneSecondShareThePrefix)
{
    // Retry across a second boundary rather than assume the clock stands still.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string first = generateRequestId();
        const std::string second = generateRequestId();
        const std::string prefix = first.substr(0, first.find('_') + 1);
        if (second.rfind(prefix, 0) != 0)
            continue;
        EXPECT_NE(first, second);
        EXPECT_EQ(prefix, std::to_string(std::stoll(prefix)) + "_");
        return;
    }
    FAIL() << "ids never shared a second";
}

TEST(ModelMessagesTest, IdsFromManyThreadsAreWellFormed)
{
    std::vector<std::thread> threads;
    std::vector<std::vector<std::string>> ids(4);
    for (auto& out : ids)
        threads.emplace_back([&out] {
            for (int i = 0; i < 200; ++i)
                out.push_back(generateRequestId());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<std::string> all;
    for (const auto& out : ids)
        for (const auto& id : out) {
            EXPECT_NE(id.find('_'), std::string::npos);
            all.insert(id);
        }
    EXPECT_GT(all.size(), 790u); // a repeat needs the engine to repeat within one second
}

TEST(ModelMessagesTest, LocalRecordKeepsItsTrafficRecordButCopiesDoNot)
{
    auto event = std::make_shared<NetworkTrafficEvent>();
    const auto local = toLocalMsg("SOCKET x", "1", "id", 2000, {{"k", "v"}}, event);
    ASSERT_EQ(local->trafficEvent, event);

    const MVMessageData copy(*local);
    EXPECT_FALSE(copy.trafficEvent);
    EXPECT_EQ(copy.toMap(), local->toMap());
    EXPECT_EQ(copy.arguments, local->arguments);
    EXPECT_EQ(local->trafficEvent, event);

    MVMessageData source(*local);
    MVMessageData moved(std::move(source));
    EXPECT_FALSE(moved.trafficEvent);
    EXPECT_EQ(moved.arguments, local->arguments);

    MVMessageData assigned;
    assigned = *local;
    EXPECT_FALSE(assigned.trafficEvent);
    EXPECT_EQ(local->trafficEvent, event);

    EXPECT_FALSE(toLocalMsg("SOCKET x", "1", "id", 2000)->trafficEvent);
}
