#include "f2/media/audio/ChannelDownmixer.h"

#include <algorithm>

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
void MixFrames(const MixTable& table, const std::int16_t* begin, const std::int16_t* end, std::int16_t* out)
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
