#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace F2::services {

// The identity of one service interface: the address of a static owned by the template
// instance for that interface, so it is unique per type without any registration.
class ServiceContract {
public:
    template <typename I>
    static ServiceContract GetContract()
    {
        static const ServiceContract contract(&contract);
        return contract;
    }

    bool operator==(const ServiceContract& other) const { return m_key == other.m_key; }
    bool operator!=(const ServiceContract& other) const { return m_key != other.m_key; }

    std::uintptr_t key() const { return m_key; }

    // A 64-bit integer mix of the key, so neighbouring statics spread over the buckets.
    std::size_t hash() const { return static_cast<std::size_t>(hashKey(m_key)); }

    static constexpr std::uint64_t hashKey(std::uint64_t key)
    {
        key = (~key) + (key << 21);
        key = key ^ (key >> 24);
        key = key * 265;
        key = key ^ (key >> 14);
        key = key * 21;
        key = key ^ (key >> 28);
        key = key + (key << 31);
        return key;
    }

private:
    explicit ServiceContract(const void* self) : m_key(reinterpret_cast<std::uintptr_t>(self)) {}

    std::uintptr_t m_key;
};

struct ServiceContractHash {
    std::size_t operator()(const ServiceContract& contract) const { return contract.hash(); }
};

} // namespace F2::services
