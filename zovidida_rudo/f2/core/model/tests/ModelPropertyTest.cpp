#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/model/testing/ModelScript.h"

namespace F2 {
namespace {

// Random scripts of inserts, removals, moves, sorts and resets with persistent indexes held,
// checked by the model checker and the identity oracle. The fuzz target runs the same scripts.
TEST(ModelPropertyTest, RandomScriptsKeepTheProtocolAndTheItems)
{
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        std::mt19937 random(seed);
        std::vector<std::uint8_t> bytes(1200);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        const auto listErrors = testing::RunListScript(bytes.data(), bytes.size());
        ASSERT_TRUE(listErrors.empty()) << "list seed " << seed << ": " << listErrors.front();
        const auto treeErrors = testing::RunTreeScript(bytes.data(), bytes.size());
        ASSERT_TRUE(treeErrors.empty()) << "tree seed " << seed << ": " << treeErrors.front();
    }
}

} // namespace
} // namespace F2
