#include <algorithm>
#include <array>
#include <vector>

#include "mv/utils/MVImageUtils.h"

namespace F2 {

namespace {

constexpr unsigned kMaxRadius = 254;

// For each radius r the largest shift s with 2^s / (r+1)^2 <= 512, and the multiplier
// ceil(2^s / (r+1)^2): sum * mul >> s then divides by the sum of weights.
struct BlurTables {
    std::array<uint16_t, 255> mul{};
    std::array<uint8_t, 255> shr{};
};

constexpr BlurTables makeBlurTables()
{
    BlurTables tables;
    for (uint32_t r = 0; r < 255; ++r) {
        const uint64_t divisor = uint64_t(r + 1) * (r + 1);
        uint32_t shift = 0;
        while ((uint64_t(1) << (shift + 1)) <= divisor * 512)
            ++shift;
        tables.shr[r] = static_cast<uint8_t>(shift);
        tables.mul[r] = static_cast<uint16_t>(((uint64_t(1) << shift) + divisor - 1) / divisor);
    }
    return tables;
}

constexpr BlurTables kBlurTables = makeBlurTables();
static_assert(kBlurTables.mul[0] == 512 && kBlurTables.mul[2] == 456 && kBlurTables.mul[4] == 328);
static_assert(kBlurTables.shr[0] == 9 && kBlurTables.shr[1] == 11 && kBlurTables.shr[4] == 13);

// Blurs `count` pixels that lie `stride` bytes apart, in place.
void blurLine(unsigned char* line, unsigned count, size_t stride, unsigned radius, unsigned char* stack)
{
    const unsigned last = count - 1;
    const unsigned div = radius * 2 + 1;
    const uint64_t mul = stackblur_mul[radius];
    const unsigned shr = stackblur_shr[radius];

    uint64_t sum[4] = {0, 0, 0, 0};
    uint64_t sumIn[4] = {0, 0, 0, 0};
    uint64_t sumOut[4] = {0, 0, 0, 0};

    auto pixelAt = [&](unsigned index) { return line + size_t(std::min(index, last)) * stride; };

    // Left half of the stack, the centre included: copies of the first pixel.
    for (unsigned i = 0; i <= radius; ++i) {
        unsigned char* slot = stack + size_t(i) * 4;
        const unsigned char* pixel = pixelAt(0);
        for (int c = 0; c < 4; ++c) {
            slot[c] = pixel[c];
            sum[c] += uint64_t(pixel[c]) * (i + 1);
            sumOut[c] += pixel[c];
        }
    }
    // Right half: the pixels after the first, the edge repeating beyond the end.
    for (unsigned i = 1; i <= radius; ++i) {
        unsigned char* slot = stack + size_t(i + radius) * 4;
        const unsigned char* pixel = pixelAt(i);
        for (int c = 0; c < 4; ++c) {
            slot[c] = pixel[c];
            sum[c] += uint64_t(pixel[c]) * (radius + 1 - i);
            sumIn[c] += pixel[c];
        }
    }

    unsigned stackPointer = radius;
    for (unsigned x = 0; x < count; ++x) {
        unsigned char* out = line + size_t(x) * stride;
        for (int c = 0; c < 4; ++c) {
            out[c] = static_cast<unsigned char>((sum[c] * mul) >> shr);
            sum[c] -= sumOut[c];
        }

        unsigned stackStart = stackPointer + div - radius;
        if (stackStart >= div)
            stackStart -= div;
        unsigned char* slot = stack + size_t(stackStart) * 4;
        // The pixel entering the window is ahead of the output, so it is still unblurred.
        const unsigned char* incoming = pixelAt(x + radius + 1);
        for (int c = 0; c < 4; ++c) {
            sumOut[c] -= slot[c];
            slot[c] = incoming[c];
            sumIn[c] += slot[c];
            sum[c] += sumIn[c];
        }

        if (++stackPointer >= div)
            stackPointer = 0;
        const unsigned char* centre = stack + size_t(stackPointer) * 4;
        for (int c = 0; c < 4; ++c) {
            sumOut[c] += centre[c];
            sumIn[c] -= centre[c];
        }
    }
}

} // namespace

const std::array<uint16_t, 255> stackblur_mul = kBlurTables.mul;
const std::array<uint8_t, 255> stackblur_shr = kBlurTables.shr;

void stackblurJob(unsigned char* pixels, unsigned int width, unsigned int height, unsigned int radius, int cores,
                  int core, int step, unsigned char* stack)
{
    if (!pixels || width < 1 || height < 1 || radius < 1 || cores < 1 || core < 0 || core >= cores)
        return;
    radius = std::min(radius, kMaxRadius);
    std::vector<unsigned char> ownStack;
    if (!stack) {
        ownStack.resize((size_t(radius) * 2 + 1) * 4);
        stack = ownStack.data();
    }

    const unsigned parts = static_cast<unsigned>(cores);
    const unsigned part = static_cast<unsigned>(core);
    const size_t rowBytes = size_t(width) * 4;
    if (step == 1) {
        const unsigned first = unsigned(uint64_t(part) * height / parts);
        const unsigned end = unsigned(uint64_t(part + 1) * height / parts);
        for (unsigned y = first; y < end; ++y)
            blurLine(pixels + size_t(y) * rowBytes, width, 4, radius, stack);
    } else if (step == 2) {
        const unsigned first = unsigned(uint64_t(part) * width / parts);
        const unsigned end = unsigned(uint64_t(part + 1) * width / parts);
        for (unsigned x = first; x < end; ++x)
            blurLine(pixels + size_t(x) * 4, height, rowBytes, radius, stack);
    }
}

} // namespace F2
