#include "mv/arch/MulticastReducers.h"

#include <gtest/gtest.h>

namespace F2 {
namespace {

TEST(MulticastReducersTest, Table)
{
    struct Case {
        std::vector<bool> results;
        bool atLeast;
        bool atMost;
    };
    const Case cases[] = {
        {{}, false, false},
        {{false}, false, false},
        {{true}, true, true},
        {{false, true}, true, false},
        {{true, true}, true, true},
        {{true, false}, true, false},
        {{false, false, false}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(atLeastOne(c.results), c.atLeast) << ::testing::PrintToString(c.results);
        EXPECT_EQ(atMostOne(c.results), c.atMost) << ::testing::PrintToString(c.results);
    }
}

} // namespace
} // namespace F2
