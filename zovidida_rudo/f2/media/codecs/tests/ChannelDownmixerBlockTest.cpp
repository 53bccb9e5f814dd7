// The eight-frames-at-a-time mix (separate buffers) must give exactly what the frame-by-frame mix
// (in place) gives.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "f2/media/audio/ChannelDownmixer.h"

using F2::media::audio::ChannelDownmixer;

TEST(ChannelDownmixerBlocks, SeparateBuffersMatchInPlaceOnRandomData)
{
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::uniform_int_distribution<int> loud(0, 1);
    for (std::uint32_t channels = 3; channels <= 8; ++channels)
        for (std::uint64_t frames : {1u, 7u, 8u, 9u, 16u, 23u, 960u, 1003u}) {
            SCOPED_TRACE(::testing::Message() << channels << " channels, " << frames << " frames");
            std::vector<std::int16_t> input(frames * channels);
            for (std::size_t i = 0; i < input.size(); ++i)
                // Every other frame near full scale, so the clamp is crossed in both directions.
                input[i] = static_cast<std::int16_t>(loud(random) && (i / channels) % 2
                                                         ? (sample(random) < 0 ? -32768 : 32767)
                                                         : sample(random));

            std::vector<std::int16_t> separate(frames * 2, 0x5A5A);
            ASSERT_EQ(ChannelDownmixer::Donwmix(input.data(), frames, channels, separate.data()), frames * 2);

            std::vector<std::int16_t> inPlace = input;
            ASSERT_EQ(ChannelDownmixer::Donwmix(inPlace.data(), frames, channels, inPlace.data()), frames * 2);
            inPlace.resize(frames * 2);
            EXPECT_EQ(separate, inPlace);

            // The per-layout entry point is the same computation.
            std::vector<std::int16_t> direct(frames * 2, 0);
            using Mix = void (*)(const std::int16_t*, const std::int16_t*, std::int16_t*);
            const Mix mixes[] = {ChannelDownmixer::Downmix3Ch, ChannelDownmixer::Downmix4Ch, ChannelDownmixer::Downmix5Ch,
                                 ChannelDownmixer::Downmix6Ch, ChannelDownmixer::Downmix7Ch, ChannelDownmixer::Downmix8Ch};
            mixes[channels - 3](input.data(), input.data() + input.size(), direct.data());
            EXPECT_EQ(direct, separate);
        }
}

TEST(ChannelDownmixerBlocks, WritesNothingPastTheOutput)
{
    // Nine six-channel frames: one block of eight and one frame after it.
    std::vector<std::int16_t> input(9 * 6, 1000);
    std::vector<std::int16_t> output(9 * 2 + 4, 0x7777);
    ChannelDownmixer::Donwmix(input.data(), 9, 6, output.data());
    for (std::size_t i = 0; i < 18; ++i)
        EXPECT_NE(output[i], 0x7777) << i;
    for (std::size_t i = 18; i < output.size(); ++i)
        EXPECT_EQ(output[i], 0x7777) << i;
}
