#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/model/testing/ProxyScript.h"

namespace F2 {
namespace {

// Random source changes with filter and sort flips, checked against filter plus a stable sort
// recomputed from scratch, a mirror fed by notifications alone, the model checker and held
// persistent indexes. The fuzz target runs the same scripts.
TEST(ProxyPropertyTest, RandomScriptsMatchFilterPlusStableSort)
{
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        std::vector<std::uint8_t> bytes(900);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        const auto errors = testing::RunProxyScript(bytes.data(), bytes.size());
        ASSERT_TRUE(errors.empty()) << "list seed " << seed << ": " << errors.front();
        const auto treeErrors = testing::RunProxyTreeScript(bytes.data(), bytes.size());
        ASSERT_TRUE(treeErrors.empty()) << "tree seed " << seed << ": " << treeErrors.front();
    }
}

} // namespace
} // namespace F2
