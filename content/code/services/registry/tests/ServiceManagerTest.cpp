#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "services/registry/ServiceManager.h"

using namespace F2::services;

namespace {

struct Journal {
    std::vector<std::string> lines;
};

class IFirst : public IService {
public:
    virtual int first() const = 0;
};
class ISecond {
public:
    virtual ~ISecond() = default;
    virtual int second() const = 0;
};
class IOther : public IService {};

// Serves IFirst and ISecond, journaling its lifecycle.
class Recorder : public IFirst, public ISecond {
public:
    Recorder(Journal& journal, std::string name, bool accept = true, bool declare = true)
        : m_journal(journal), m_name(std::move(name)), m_accept(accept), m_declare(declare)
    {
    }
    ~Recorder() override { m_journal.lines.push_back("destroy " + m_name); }

    const std::vector<ServiceContract>& getContracts() const override
    {
        static const std::vector<ServiceContract> contracts{ServiceContract::GetContract<IFirst>(),
                                                            ServiceContract::GetContract<ISecond>()};
        static const std::vector<ServiceContract> none;
        return m_declare ? contracts : none;
    }
    const char* getServiceName() const override { return m_name.c_str(); }
    bool start(ServiceManager* manager) override
    {
        m_journal.lines.push_back("start " + m_name);
        // Not findable through its own contracts while starting.
        m_seenSelf = manager->getContractPointer(ServiceContract::GetContract<IFirst>()) == static_cast<IFirst*>(this);
        return m_accept;
    }
    void stop() override { m_journal.lines.push_back("stop " + m_name); }
    void* getContractPointer(const ServiceContract& contract) override
    {
        if (contract == ServiceContract::GetContract<IFirst>())
            return static_cast<IFirst*>(this);
        if (contract == ServiceContract::GetContract<ISecond>())
            return static_cast<ISecond*>(this);
        return nullptr;
    }
    int first() const override { return 1; }
    int second() const override { return 2; }

    bool m_seenSelf = false;

private:
    Journal& m_journal;
    std::string m_name;
    bool m_accept;
    bool m_declare;
};

class Bare : public IOther {
public:
    explicit Bare(Journal& journal) : m_journal(journal) {}
    ~Bare() override { m_journal.lines.push_back("destroy bare"); }
    const std::vector<ServiceContract>& getContracts() const override
    {
        static const std::vector<ServiceContract> contracts{ServiceContract::GetContract<IService>()};
        return contracts;
    }
    const char* getServiceName() const override { return "Bare"; }
    bool start(ServiceManager*) override { return true; }
    void stop() override { m_journal.lines.push_back("stop bare"); }
    void* getContractPointer(const ServiceContract&) override { return this; }

private:
    Journal& m_journal;
};

} // namespace

TEST(ServiceContractTest, OneKeyPerInterfaceStableAcrossCalls)
{
    EXPECT_EQ(ServiceContract::GetContract<IFirst>(), ServiceContract::GetContract<IFirst>());
    EXPECT_NE(ServiceContract::GetContract<IFirst>(), ServiceContract::GetContract<ISecond>());
    EXPECT_EQ(ServiceContract::GetContract<IFirst>().hash(), ServiceContract::GetContract<IFirst>().hash());
}

TEST(ServiceManagerTest, EmptyContractListIsRefusedWithoutStart)
{
    Journal journal;
    ServiceManager manager;
    EXPECT_FALSE(manager.startService<Recorder>(journal, "empty", true, false));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"destroy empty"}));
}

TEST(ServiceManagerTest, FalseStartIsRefusedAndDestroyedEarlierServicesUntouched)
{
    Journal journal;
    ServiceManager manager;
    ASSERT_TRUE(manager.startService<Recorder>(journal, "a"));
    EXPECT_FALSE(manager.startService<Recorder>(journal, "b", false));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"start a", "start b", "destroy b"}));
    auto* first = manager.get<IFirst>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->first(), 1);
}

TEST(ServiceManagerTest, SecondInterfaceLookupGivesThatSubObject)
{
    Journal journal;
    ServiceManager manager;
    ASSERT_TRUE(manager.startService<Recorder>(journal, "a"));
    auto* first = manager.get<IFirst>();
    auto* second = manager.get<ISecond>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, static_cast<ISecond*>(static_cast<Recorder*>(first)));
    EXPECT_NE(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_EQ(second->second(), 2);
}

TEST(ServiceManagerTest, ServiceIsNotFoundThroughItsOwnContractWhileStarting)
{
    Journal journal;
    ServiceManager manager;
    auto service = std::make_unique<Recorder>(journal, "a");
    Recorder* raw = service.get();
    ASSERT_TRUE(manager.startServiceImpl(std::move(service)));
    EXPECT_FALSE(raw->m_seenSelf);
}

TEST(ServiceManagerTest, StoppedServiceIsNeverReturnedAndUnknownPointerIsRefused)
{
    Journal journal;
    ServiceManager manager;
    ASSERT_TRUE(manager.startService<Recorder>(journal, "a"));
    Recorder other(journal, "outsider");
    EXPECT_FALSE(manager.stopService(&other));
    auto* held = static_cast<Recorder*>(manager.get<IFirst>());
    EXPECT_TRUE(manager.stopService(held));
    EXPECT_EQ(manager.get<IFirst>(), nullptr);
    EXPECT_EQ(manager.get<ISecond>(), nullptr);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"start a", "stop a", "destroy a"}));
}

TEST(ServiceManagerTest, ReplacedContractPointsToNewestAndStoppingOldClearsIt)
{
    Journal journal;
    ServiceManager manager;
    ASSERT_TRUE(manager.startService<Recorder>(journal, "a"));
    auto* a = static_cast<Recorder*>(manager.get<IFirst>());
    ASSERT_TRUE(manager.startService<Recorder>(journal, "b"));
    auto* b = static_cast<Recorder*>(manager.get<IFirst>());
    EXPECT_NE(a, b);
    EXPECT_TRUE(manager.stopService(a));
    EXPECT_EQ(manager.get<IFirst>(), nullptr);
}

TEST(ServiceManagerTest, DestructionStopsEveryServiceLastFirstBeforeAnyDestructor)
{
    Journal journal;
    {
        ServiceManager manager;
        ASSERT_TRUE(manager.startService<Recorder>(journal, "a"));
        ASSERT_TRUE(manager.startService<Bare>(journal));
        ASSERT_TRUE(manager.startService<Recorder>(journal, "c"));
        EXPECT_EQ(manager.getContractPointer(ServiceContract::GetContract<IService>()), nullptr);
        journal.lines.clear();
    }
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"stop c", "stop bare", "stop a", "destroy c", "destroy bare",
                                                       "destroy a"}));
}
