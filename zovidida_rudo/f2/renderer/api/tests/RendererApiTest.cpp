#include <gtest/gtest.h>

#include "f2/renderer/api/Descriptions.h"
#include "f2/renderer/api/EffectDefinitions.h"

namespace F2::renderer::api {
namespace {

TEST(EffectDefinitions, MergeReplacesInPlaceAndAppendsNewNames)
{
    EffectDefinitions base{{"X", "1"}, {"Y", "2"}};
    EffectDefinitions other;
    other.add("Y", "3").add("Z").add("Y", "4");
    const EffectDefinitions merged = EffectDefinitions::merge(std::move(base), other);
    EXPECT_EQ(merged.toString(), "X=1;Y=4;Z");
    const EffectDefinitions three = EffectDefinitions::merge(EffectDefinitions{{"A", ""}}, EffectDefinitions{{"B", "1"}},
                                                             EffectDefinitions{{"A", "2"}});
    EXPECT_EQ(three.toString(), "A=2;B=1");
    const EffectDefinitions fromTwo =
        EffectDefinitions::merge(EffectDefinitions{{"A", "1"}, {"B", ""}}, EffectDefinitions{{"B", "2"}, {"C", ""}});
    EXPECT_EQ(fromTwo.toString(), "A=1;B=2;C");
}

TEST(EffectDefinitions, SameDefinitionsIgnoresOrderButNotValues)
{
    EffectDefinitions a;
    a.add("A").add("B", "1");
    EffectDefinitions b;
    b.add("B", "1").add("A");
    EffectDefinitions c;
    c.add("B", "2").add("A");
    EffectDefinitions d;
    d.add("A").add("A").add("B", "1");
    EXPECT_TRUE(a.sameDefinitions(b));
    EXPECT_FALSE(a.sameDefinitions(c));
    EXPECT_FALSE(a.sameDefinitions(d));
    EXPECT_EQ(EffectDefinitions().toString(), "");
}

TEST(Descriptions, SamplerFloatsCompareWithinEpsilon)
{
    SamplerStateDescription a;
    SamplerStateDescription b = a;
    b.lodBias = 1e-8f;
    EXPECT_EQ(a, b);
    b.lodBias = 1e-3f;
    EXPECT_NE(a, b);
    RasterizerStateDescription r1;
    RasterizerStateDescription r2;
    r2.slopeScale = 1e-8f;
    EXPECT_NE(r1, r2) << "the slope scale compares exactly";
    BlendStateDescription blend;
    EXPECT_EQ(blend.colorMask, 15u);
    EXPECT_EQ(RasterizerStateDescription{}.flags, 7u);
}

} // namespace
} // namespace F2::renderer::api
