#include "f2/media/audio/ChannelDownmixer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace F2::media::audio {

namespace {

constexpr int kMaxChannels = 8;

struct MixTable {
    float left[kMaxChannels];
    float right[kMaxChannels];
};

// Same-side front weighs 1, centre and LFE sqrt(2)/2, same-side side/rear sqrt(3)/2, opposite-side
// side/rear 1/2, rear centre sqrt(6)/4; each output sums to 1 (3-4 channels) or 2 (5-8 channels).
constexpr MixTable kTable3 = {{0.585786f, 0.414214f, 0.0f}, {0.0f, 0.414214f, 0.585786f}};
constexpr MixTable kTable4 = {{0.42265f, 0.0f, 0.366025f, 0.211325f}, {0.0f, 0.42265f, 0.211325f, 0.366025f}};
constexpr MixTable kTable5 = {{0.650802f, 0.460186f, 0.0f, 0.563611f, 0.325401f},
                              {0.0f, 0.460186f, 0.650802f, 0.325401f, 0.563611f}};
constexpr MixTable kTable6 = {{0.529067f, 0.374107f, 0.0f, 0.458186f, 0.264534f, 0.374107f},
                              {0.0f, 0.374107f, 0.529067f, 0.264534f, 0.458186f, 0.374107f}};
constexpr MixTable kTable7 = {{0.45531f, 0.321953f, 0.0f, 0.39431f, 0.227655f, 0.278819f, 0.321953f},
                              {0.0f, 0.321953f, 0.45531f, 0.227655f, 0.39431f, 0.278819f, 0.321953f}};
constexpr MixTable kTable8 = {
    {0.388631f, 0.274804f, 0.0f, 0.336565f, 0.194316f, 0.336565f, 0.194316f, 0.274804f},
    {0.0f, 0.274804f, 0.388631f, 0.194316f, 0.336565f, 0.194316f, 0.336565f, 0.274804f}};

inline std::int16_t ToSample(float v)
{
    return static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

// Frame by frame: the whole input frame is read before its two outputs are stored, and output
// frame k never reaches past input frame k, so this is safe in place.
template <int Channels>
void MixFramesOneByOne(const MixTable& table, const std::int16_t* begin, const std::int16_t* end, std::int16_t* out)
{
    for (const std::int16_t* frame = begin; frame + Channels <= end; frame += Channels) {
        float in[Channels];
        for (int c = 0; c < Channels; ++c)
            in[c] = static_cast<float>(frame[c]);
        float left = 0.0f;
        float right = 0.0f;
        for (int c = 0; c < Channels; ++c) {
            left += table.left[c] * in[c];
            right += table.right[c] * in[c];
        }
        out[0] = ToSample(left);
        out[1] = ToSample(right);
        out += 2;
    }
}

// Eight frames per step, one lane per frame, with the same operations in the same order as the
// frame-by-frame loop, so both give identical samples. Reads eight frames ahead of what it writes,
// so only for a destination that does not overlap the source.
using Lanes = float __attribute__((vector_size(32)));
constexpr int kLanes = 8;

template <int Channels>
const std::int16_t* MixEightAtATime(const MixTable& table, const std::int16_t* begin, const std::int16_t* end,
                                    std::int16_t*& out)
{
    const std::int16_t* frame = begin;
    for (; end - frame >= Channels * kLanes; frame += Channels * kLanes) {
        Lanes left = {};
        Lanes right = {};
        for (int c = 0; c < Channels; ++c) {
            Lanes in;
            for (int lane = 0; lane < kLanes; ++lane)
                in[lane] = static_cast<float>(frame[lane * Channels + c]);
            left += table.left[c] * in;
            right += table.right[c] * in;
        }
        for (int lane = 0; lane < kLanes; ++lane) {
            out[2 * lane] = ToSample(left[lane]);
            out[2 * lane + 1] = ToSample(right[lane]);
        }
        out += 2 * kLanes;
    }
    return frame;
}

bool Overlap(const std::int16_t* begin, const std::int16_t* end, const std::int16_t* out, std::size_t outSamples)
{
    const auto in0 = reinterpret_cast<std::uintptr_t>(begin);
    const auto in1 = reinterpret_cast<std::uintptr_t>(end);
    const auto out0 = reinterpret_cast<std::uintptr_t>(out);
    const auto out1 = out0 + outSamples * sizeof(std::int16_t);
    return out0 < in1 && in0 < out1;
}

template <int Channels>
void MixFrames(const MixTable& table, const std::int16_t* begin, const std::int16_t* end, std::int16_t* out)
{
    if (!Overlap(begin, end, out, static_cast<std::size_t>(end - begin) / Channels * 2))
        begin = MixEightAtATime<Channels>(table, begin, end, out);
    MixFramesOneByOne<Channels>(table, begin, end, out);
}

} // namespace

void ChannelDownmixer::Downmix3Ch(const std::int16_t* b, const std::int16_t* e, std::int16_t* o) { MixFrames<3>(kTable3, b, e, o); }
void ChannelDownmixer::Downmix4Ch(const std::int16_t* b, const std::int16_t* e, std::int16_t* o) { MixFrames<4>(kTable4, b, e, o); }
void ChannelDownmixer::Downmix5Ch(const std::int16_t* b, const std::int16_t* e, std::int16_t* o) { MixFrames<5>(kTable5, b, e, o); }
void ChannelDownmixer::Downmix6Ch(const std::int16_t* b, const std::int16_t* e, std::int16_t* o) { MixFrames<6>(kTable6, b, e, o); }
void ChannelDownmixer::Downmix7Ch(const std::int16_t* b, const std::int16_t* e, std::int16_t* o) { MixFrames<7>(kTable7, b, e, o); }
void ChannelDownmixer::Downmix8Ch(const std::int16_t* b, const std::int16_t* e, std::int16_t* o) { MixFrames<8>(kTable8, b, e, o); }

std::uint64_t ChannelDownmixer::Donwmix(const std::int16_t* src, std::uint64_t frames, std::uint32_t channels,
                                        std::int16_t* dst)
{
    if (channels < 3 || channels > 8)
        return frames * channels;
    if (frames == 0)
        return 0;
    const std::int16_t* end = src + frames * channels;
    switch (channels) {
    case 3: Downmix3Ch(src, end, dst); break;
    case 4: Downmix4Ch(src, end, dst); break;
    case 5: Downmix5Ch(src, end, dst); break;
    case 6: Downmix6Ch(src, end, dst); break;
    case 7: Downmix7Ch(src, end, dst); break;
    default: Downmix8Ch(src, end, dst); break;
    }
    return frames * 2;
}

} // namespace F2::media::audio
