#include <gtest/gtest.h>

#include "mv/utils/log/testing/LogCapture.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mv/utils/log/Logger.h"
#include "services/registry/ServiceManager.h"
#include "services/registry/testing/RecordingService.h"

using namespace F2::services;
using F2::services::testing::RecordingService;
using F2::services::testing::ServiceJournal;

namespace {

class IAlpha : public IService {};
class IBeta : public IService {};
class IGamma : public IService {};

// The seven steps written out once more, independently of the class.
std::uint64_t mix(std::uint64_t key)
{
    key = (~key) + (key << 21);
    key ^= key >> 24;
    key = (key + (key << 3)) + (key << 8);
    key ^= key >> 14;
    key = (key + (key << 2)) + (key << 4);
    key ^= key >> 28;
    key += key << 31;
    return key;
}

ServiceContract alpha() { return ServiceContract::GetContract<IAlpha>(); }
ServiceContract beta() { return ServiceContract::GetContract<IBeta>(); }
ServiceContract gamma() { return ServiceContract::GetContract<IGamma>(); }

} // namespace

TEST(ServiceContractHashTest, MatchesTheSevenStepMixForATableOfKeys)
{
    const std::vector<std::uint64_t> keys{0,
                                          1,
                                          std::uint64_t(1) << 63,
                                          std::numeric_limits<std::uint64_t>::max(),
                                          static_cast<std::uint64_t>(alpha().key()),
                                          static_cast<std::uint64_t>(beta().key()),
                                          0x00007fffdeadbee8ULL};
    for (std::uint64_t key : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ServiceContract::hashKey(key), mix(key));
    }
    EXPECT_EQ(alpha().hash(), mix(alpha().key()));
    // Known values of the mix, so a shared mistake in both writings shows.
    EXPECT_EQ(mix(0), 0x77cfa1eef01bca90ULL);
    EXPECT_EQ(ServiceContract::hashKey(1), 0x5bca7c69b794f8ceULL);
}

TEST(ServiceManagerTableTest, RefusalsDestroyTheServiceAndLeaveEarlierOnesAlone)
{
    struct Case {
        const char* what;
        std::vector<ServiceContract> contracts;
        bool startResult;
        std::vector<std::string> journal;
    };
    const std::vector<Case> cases{
        {"empty contract list", {}, true, {"destroy refused"}},
        {"start false", {beta()}, false, {"start refused", "destroy refused"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceJournal journal;
        ServiceManager manager;
        ASSERT_TRUE(manager.startService<RecordingService>(&journal, "first", std::vector{alpha()}));
        auto* first = manager.getContractPointer(alpha());
        journal.clear();
        EXPECT_FALSE(manager.startService<RecordingService>(&journal, "refused", c.contracts, c.startResult));
        EXPECT_EQ(journal.lines(), c.journal);
        EXPECT_EQ(manager.getContractPointer(alpha()), first);
        EXPECT_EQ(manager.getContractPointer(beta()), nullptr);
    }
}

TEST(ServiceManagerTableTest, ServiceOfOnlyTheBaseContractIsKeptAndStoppedButNeverFound)
{
    ServiceJournal journal;
    auto service = std::make_unique<RecordingService>(&journal, "bare", std::vector{ServiceContract::GetContract<IService>()});
    RecordingService* held = service.get();
    ServiceManager manager;
    ASSERT_TRUE(manager.startServiceImpl(std::move(service)));
    EXPECT_EQ(manager.getContractPointer(ServiceContract::GetContract<IService>()), nullptr);
    EXPECT_TRUE(manager.stopService(held));
    EXPECT_EQ(journal.lines(), (std::vector<std::string>{"start bare", "stop bare", "destroy bare"}));
}

TEST(ServiceManagerTableTest, TakenContractIsLoggedAndWonByTheNewcomerFirstKeepsItsOthers)
{
    F2::testing::LogCapture capture;
    ServiceJournal journal;
    ServiceManager manager;
    auto first = std::make_unique<RecordingService>(&journal, "first", std::vector{alpha(), beta()});
    RecordingService* firstHeld = first.get();
    ASSERT_TRUE(manager.startServiceImpl(std::move(first)));
    auto second = std::make_unique<RecordingService>(&journal, "second", std::vector{beta(), gamma()});
    RecordingService* secondHeld = second.get();
    ASSERT_TRUE(manager.startServiceImpl(std::move(second)));

    int traced = 0;
    for (const auto& line : capture.entries()) {
        if (line.text == "A service with the same contract is already registered. (While trying to start second).") {
            EXPECT_EQ(line.level, spdlog::level::trace);
            ++traced;
        }
    }
    EXPECT_EQ(traced, 1);
    EXPECT_EQ(manager.getContractPointer(beta()), static_cast<IService*>(secondHeld));
    EXPECT_EQ(manager.getContractPointer(alpha()), static_cast<IService*>(firstHeld));
    EXPECT_EQ(firstHeld->stops.load(), 0);

    // Stopping the first removes the shared entry although the second holds it now.
    EXPECT_TRUE(manager.stopService(firstHeld));
    EXPECT_EQ(manager.getContractPointer(beta()), nullptr);
    EXPECT_EQ(manager.getContractPointer(gamma()), static_cast<IService*>(secondHeld));
}

TEST(ServiceManagerTableTest, StartSeesEveryEarlierServiceButNotItself)
{
    ServiceManager manager;
    ASSERT_TRUE(manager.startService<RecordingService>(nullptr, "a", std::vector{alpha()}));
    ASSERT_TRUE(manager.startService<RecordingService>(nullptr, "b", std::vector{beta()}));
    auto third = std::make_unique<RecordingService>(nullptr, "c", std::vector{gamma()});
    third->lookupsAtStart = {alpha(), beta(), gamma()};
    RecordingService* held = third.get();
    ASSERT_TRUE(manager.startServiceImpl(std::move(third)));
    ASSERT_EQ(held->seenAtStart.size(), 3u);
    EXPECT_NE(held->seenAtStart[0], nullptr);
    EXPECT_NE(held->seenAtStart[1], nullptr);
    EXPECT_EQ(held->seenAtStart[2], nullptr);
    EXPECT_EQ(manager.getContractPointer(gamma()), static_cast<IService*>(held));
}

TEST(ServiceManagerTableTest, StopOfAPointerNotHeldCallsNoStop)
{
    ServiceManager manager;
    RecordingService stranger(nullptr, "stranger", std::vector{alpha()});
    EXPECT_FALSE(manager.stopService(&stranger));
    EXPECT_EQ(stranger.stops.load(), 0);
}

// Run under the thread sanitizer in CI: lookups race starts and stops.
TEST(ServiceManagerConcurrencyTest, LookupsFromFourThreadsWhileAFifthStartsAndStops)
{
    ServiceManager manager;
    ASSERT_TRUE(manager.startService<RecordingService>(nullptr, "steady", std::vector{alpha()}));
    void* steady = manager.getContractPointer(alpha());
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!done.load()) {
                if (manager.getContractPointer(alpha()) != steady)
                    ++wrong;
                (void)manager.getContractPointer(beta());
            }
        });
    }
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i) {
            auto service = std::make_unique<RecordingService>(nullptr, "churn", std::vector{beta()});
            IService* held = service.get();
            if (manager.startServiceImpl(std::move(service)))
                manager.stopService(held);
        }
        done.store(true);
    });
    writer.join();
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(manager.getContractPointer(beta()), nullptr);
}
