#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "f2/media/audio/ChannelDownmixer.h"

using F2::media::audio::ChannelDownmixer;

namespace {

struct Layout {
    std::uint32_t channels;
    std::vector<float> left;
    std::vector<float> right;
};

const std::vector<Layout>& Layouts()
{
    static const std::vector<Layout> layouts = {
        {3, {0.585786f, 0.414214f, 0}, {0, 0.414214f, 0.585786f}},
        {4, {0.42265f, 0, 0.366025f, 0.211325f}, {0, 0.42265f, 0.211325f, 0.366025f}},
        {5, {0.650802f, 0.460186f, 0, 0.563611f, 0.325401f}, {0, 0.460186f, 0.650802f, 0.325401f, 0.563611f}},
        {6, {0.529067f, 0.374107f, 0, 0.458186f, 0.264534f, 0.374107f},
         {0, 0.374107f, 0.529067f, 0.264534f, 0.458186f, 0.374107f}},
        {7, {0.45531f, 0.321953f, 0, 0.39431f, 0.227655f, 0.278819f, 0.321953f},
         {0, 0.321953f, 0.45531f, 0.227655f, 0.39431f, 0.278819f, 0.321953f}},
        {8, {0.388631f, 0.274804f, 0, 0.336565f, 0.194316f, 0.336565f, 0.194316f, 0.274804f},
         {0, 0.274804f, 0.388631f, 0.194316f, 0.336565f, 0.194316f, 0.336565f, 0.274804f}},
    };
    return layouts;
}

std::vector<std::int16_t> Mix(const std::vector<std::int16_t>& in, std::uint32_t channels, std::uint64_t* count = nullptr)
{
    std::vector<std::int16_t> out(in.size() / channels * 2 + 2, 0x7777);
    const std::uint64_t n = ChannelDownmixer::Donwmix(in.data(), in.size() / channels, channels, out.data());
    if (count)
        *count = n;
    out.resize(n);
    return out;
}

} // namespace

TEST(ChannelDownmixer, EachInputChannelFeedsBothOutputsWithItsWeight)
{
    for (const Layout& layout : Layouts()) {
        for (std::uint32_t c = 0; c < layout.channels; ++c) {
            std::vector<std::int16_t> frame(layout.channels, 0);
            frame[c] = 10000;
            const auto out = Mix(frame, layout.channels);
            ASSERT_EQ(out.size(), 2u);
            EXPECT_EQ(out[0], static_cast<std::int16_t>(layout.left[c] * 10000.0f))
                << layout.channels << " channels, input " << c;
            EXPECT_EQ(out[1], static_cast<std::int16_t>(layout.right[c] * 10000.0f))
                << layout.channels << " channels, input " << c;
        }
    }
}

TEST(ChannelDownmixer, WeightsSumToOneOrTwoAndFullScaleClamps)
{
    for (const Layout& layout : Layouts()) {
        float sumLeft = 0, sumRight = 0;
        for (std::uint32_t c = 0; c < layout.channels; ++c) {
            sumLeft += layout.left[c];
            sumRight += layout.right[c];
        }
        const float expected = layout.channels <= 4 ? 1.0f : 2.0f;
        EXPECT_NEAR(sumLeft, expected, 1e-5) << layout.channels;
        EXPECT_NEAR(sumRight, expected, 1e-5) << layout.channels;

        const auto high = Mix(std::vector<std::int16_t>(layout.channels, 32767), layout.channels);
        EXPECT_EQ(high, (std::vector<std::int16_t>{32767, 32767})) << layout.channels;
        if (layout.channels >= 5) {
            const auto low = Mix(std::vector<std::int16_t>(layout.channels, -32768), layout.channels);
            EXPECT_EQ(low, (std::vector<std::int16_t>{-32768, -32768})) << layout.channels;
        }
    }
}

TEST(ChannelDownmixer, TruncatesTowardZero)
{
    EXPECT_EQ(Mix({1000, 0, 0}, 3), (std::vector<std::int16_t>{585, 0}));
    EXPECT_EQ(Mix({-1000, 0, 0}, 3), (std::vector<std::int16_t>{-585, 0}));
    EXPECT_EQ(Mix({0, 0, 0, 0, 0, 10000}, 6), (std::vector<std::int16_t>{3741, 3741}));
}

TEST(ChannelDownmixer, OtherChannelCountsAndEmptyInputWriteNothing)
{
    std::vector<std::int16_t> in(9 * 4, 123);
    for (std::uint32_t channels : {0u, 1u, 2u, 9u}) {
        std::vector<std::int16_t> out(64, 0x5555);
        const std::uint64_t frames = 4;
        EXPECT_EQ(ChannelDownmixer::Donwmix(in.data(), frames, channels, out.data()), frames * channels);
        EXPECT_EQ(out, std::vector<std::int16_t>(64, 0x5555));
    }
    std::vector<std::int16_t> out(4, 0x5555);
    EXPECT_EQ(ChannelDownmixer::Donwmix(in.data(), 0, 6, out.data()), 0u);
    EXPECT_EQ(out, std::vector<std::int16_t>(4, 0x5555));
}

TEST(ChannelDownmixer, InPlaceMatchesSeparateBuffer)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> dist(-32768, 32767);
    for (std::uint32_t channels = 3; channels <= 8; ++channels) {
        std::vector<std::int16_t> in(960 * channels);
        for (auto& s : in)
            s = static_cast<std::int16_t>(dist(rng));
        std::vector<std::int16_t> separate(960 * 2);
        ChannelDownmixer::Donwmix(in.data(), 960, channels, separate.data());
        std::vector<std::int16_t> inPlace = in;
        EXPECT_EQ(ChannelDownmixer::Donwmix(inPlace.data(), 960, channels, inPlace.data()), 1920u);
        inPlace.resize(1920);
        EXPECT_EQ(inPlace, separate) << channels;
    }
}
