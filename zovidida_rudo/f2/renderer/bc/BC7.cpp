#include "f2/renderer/bc/BC7.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace F2::renderer::bc7 {

namespace {

constexpr int Weights2[4] = {0, 21, 43, 64};
constexpr int Weights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
constexpr int Weights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

const int* weightsFor(int bits) { return bits == 2 ? Weights2 : bits == 3 ? Weights3 : Weights4; }

int interpolate(int e0, int e1, int weight) { return ((64 - weight) * e0 + weight * e1 + 32) >> 6; }

// Two-subset shapes: bit i is the subset of pixel i.
constexpr std::uint16_t Partitions2[64] = {
    0xCCCC, 0x8888, 0xEEEE, 0xECC8, 0xC880, 0xFEEC, 0xFEC8, 0xEC80, 0xC800, 0xFFEC, 0xFE80, 0xE800, 0xFFE8,
    0xFF00, 0xFFF0, 0xF000, 0xF710, 0x008E, 0x7100, 0x08CE, 0x008C, 0x7310, 0x3100, 0x8CCE, 0x088C, 0x3110,
    0x6666, 0x366C, 0x17E8, 0x0FF0, 0x718E, 0x399C, 0xAAAA, 0xF0F0, 0x5A5A, 0x33CC, 0x3C3C, 0x55AA, 0x9696,
    0xA55A, 0x73CE, 0x13C8, 0x324C, 0x3BDC, 0x6996, 0xC33C, 0x9966, 0x0660, 0x0272, 0x04E4, 0x4E40, 0x2720,
    0xC936, 0x936C, 0x39C6, 0x639C, 0x9336, 0x9CC6, 0x817E, 0xE718, 0xCCF0, 0x0FCC, 0x7744, 0xEE22};

constexpr std::uint8_t Anchor2[64] = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
                                      15, 2,  8,  2,  2,  8,  8,  15, 2,  8,  2,  2,  8,  8,  2,  2,
                                      15, 15, 6,  8,  2,  8,  15, 15, 2,  8,  2,  2,  2,  15, 15, 6,
                                      6,  2,  6,  8,  15, 15, 2,  2,  15, 15, 15, 15, 15, 2,  2,  15};

struct ModeInfo {
    int subsets, partitionBits, rotationBits, indexSelectionBits, colorBits, alphaBits, endpointPBits, sharedPBits,
        indexBits, index2Bits;
};

constexpr ModeInfo Modes[8] = {
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0}, {2, 6, 0, 0, 6, 0, 0, 1, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
};

class BitReader {
public:
    explicit BitReader(const std::uint8_t* data) : m_data(data) {}
    int read(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i, ++m_position)
            value |= ((m_data[m_position >> 3] >> (m_position & 7)) & 1) << i;
        return value;
    }

private:
    const std::uint8_t* m_data;
    int m_position = 0;
};

class BitWriter {
public:
    explicit BitWriter(std::uint8_t* data) : m_data(data) { std::memset(data, 0, 16); }
    void write(int value, int count)
    {
        for (int i = 0; i < count; ++i, ++m_position)
            m_data[m_position >> 3] |= static_cast<std::uint8_t>(((value >> i) & 1) << (m_position & 7));
    }

private:
    std::uint8_t* m_data;
    int m_position = 0;
};

int expand(int value, int bits)
{
    value <<= 8 - bits;
    return value | (value >> bits);
}

} // namespace

void decodeBlock(const std::uint8_t* block, std::uint8_t* rgba)
{
    int mode = 0;
    while (mode < 8 && ((block[0] >> mode) & 1) == 0)
        ++mode;
    // Three-subset modes (0 and 2) are never written by our encoder and are left undecoded.
    if (mode >= 8 || Modes[mode].subsets == 3) {
        std::memset(rgba, 0, 64);
        return;
    }
    const ModeInfo& m = Modes[mode];
    BitReader bits(block);
    bits.read(mode + 1);
    const int partition = bits.read(m.partitionBits);
    const int rotation = bits.read(m.rotationBits);
    const int indexSelection = bits.read(m.indexSelectionBits);

    int endpoints[3][2][4] = {};
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < m.subsets; ++s)
            for (int e = 0; e < 2; ++e)
                endpoints[s][e][c] = bits.read(m.colorBits);
    for (int s = 0; s < m.subsets; ++s)
        for (int e = 0; e < 2; ++e)
            endpoints[s][e][3] = m.alphaBits != 0 ? bits.read(m.alphaBits) : 255;

    int colorPrecision = m.colorBits;
    int alphaPrecision = m.alphaBits;
    if (m.endpointPBits != 0 || m.sharedPBits != 0) {
        int pbits[3][2] = {};
        for (int s = 0; s < m.subsets; ++s) {
            if (m.endpointPBits != 0) {
                pbits[s][0] = bits.read(1);
                pbits[s][1] = bits.read(1);
            } else {
                pbits[s][0] = pbits[s][1] = bits.read(1);
            }
        }
        for (int s = 0; s < m.subsets; ++s)
            for (int e = 0; e < 2; ++e)
                for (int c = 0; c < 4; ++c)
                    if (c < 3 || m.alphaBits != 0)
                        endpoints[s][e][c] = (endpoints[s][e][c] << 1) | pbits[s][e];
        ++colorPrecision;
        if (m.alphaBits != 0)
            ++alphaPrecision;
    }
    for (int s = 0; s < m.subsets; ++s)
        for (int e = 0; e < 2; ++e) {
            for (int c = 0; c < 3; ++c)
                endpoints[s][e][c] = expand(endpoints[s][e][c], colorPrecision);
            if (m.alphaBits != 0)
                endpoints[s][e][3] = expand(endpoints[s][e][3], alphaPrecision);
        }

    const auto subsetOf = [&](int pixel) {
        return m.subsets == 2 ? (Partitions2[partition] >> pixel) & 1 : 0;
    };
    const auto isAnchor = [&](int pixel) { return pixel == 0 || (m.subsets == 2 && pixel == Anchor2[partition]); };

    int index1[16] = {};
    int index2[16] = {};
    for (int p = 0; p < 16; ++p)
        index1[p] = bits.read(isAnchor(p) ? m.indexBits - 1 : m.indexBits);
    if (m.index2Bits != 0)
        for (int p = 0; p < 16; ++p)
            index2[p] = bits.read(p == 0 ? m.index2Bits - 1 : m.index2Bits);

    for (int p = 0; p < 16; ++p) {
        const int s = subsetOf(p);
        int colorIndex = index1[p];
        int alphaIndex = index1[p];
        int colorBitsUsed = m.indexBits;
        int alphaBitsUsed = m.indexBits;
        if (m.index2Bits != 0) {
            alphaIndex = index2[p];
            alphaBitsUsed = m.index2Bits;
            if (indexSelection != 0) {
                std::swap(colorIndex, alphaIndex);
                std::swap(colorBitsUsed, alphaBitsUsed);
            }
        }
        std::uint8_t* out = rgba + p * 4;
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t>(
                interpolate(endpoints[s][0][c], endpoints[s][1][c], weightsFor(colorBitsUsed)[colorIndex]));
        out[3] = static_cast<std::uint8_t>(
            interpolate(endpoints[s][0][3], endpoints[s][1][3], weightsFor(alphaBitsUsed)[alphaIndex]));
        if (rotation != 0)
            std::swap(out[3], out[rotation - 1]);
    }
}

namespace {

struct Mode6Result {
    std::uint8_t block[16];
    long long error;
};

// Quantises float endpoints with the given p-bits, picks indices and returns the squared error.
Mode6Result encodeWith(const std::uint8_t* rgba, const float (&lo)[4], const float (&hi)[4], int p0, int p1)
{
    int q[2][4];
    for (int c = 0; c < 4; ++c) {
        q[0][c] = std::clamp(static_cast<int>(std::lround((lo[c] - p0) / 2.0f)), 0, 127);
        q[1][c] = std::clamp(static_cast<int>(std::lround((hi[c] - p1) / 2.0f)), 0, 127);
    }
    int e[2][4];
    for (int c = 0; c < 4; ++c) {
        e[0][c] = (q[0][c] << 1) | p0;
        e[1][c] = (q[1][c] << 1) | p1;
    }
    int palette[16][4];
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c)
            palette[i][c] = interpolate(e[0][c], e[1][c], Weights4[i]);
    int indices[16];
    long long total = 0;
    for (int p = 0; p < 16; ++p) {
        long long best = -1;
        for (int i = 0; i < 16; ++i) {
            long long d = 0;
            for (int c = 0; c < 4; ++c) {
                const int diff = palette[i][c] - rgba[p * 4 + c];
                d += diff * diff;
            }
            if (best < 0 || d < best) {
                best = d;
                indices[p] = i;
            }
        }
        total += best;
    }
    // The first pixel's index has an implied top bit of 0: swap the ends when it is set.
    if (indices[0] >= 8) {
        for (int c = 0; c < 4; ++c)
            std::swap(q[0][c], q[1][c]);
        std::swap(p0, p1);
        for (int& index : indices)
            index = 15 - index;
    }
    Mode6Result result{};
    BitWriter out(result.block);
    out.write(1 << 6, 7);
    for (int c = 0; c < 4; ++c) {
        out.write(q[0][c], 7);
        out.write(q[1][c], 7);
    }
    out.write(p0, 1);
    out.write(p1, 1);
    for (int p = 0; p < 16; ++p)
        out.write(indices[p], p == 0 ? 3 : 4);
    result.error = total;
    return result;
}

} // namespace

void encodeBlockMode6(const std::uint8_t* rgba, std::uint8_t* block, int refinements, bool tryAllPBits)
{
    // Endpoints on the principal axis through the mean, spanning the pixels' projections.
    float mean[4] = {};
    for (int p = 0; p < 16; ++p)
        for (int c = 0; c < 4; ++c)
            mean[c] += rgba[p * 4 + c] / 16.0f;
    float axis[4] = {};
    float cov[4][4] = {};
    for (int p = 0; p < 16; ++p)
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                cov[a][b] += (rgba[p * 4 + a] - mean[a]) * (rgba[p * 4 + b] - mean[b]);
    for (int c = 0; c < 4; ++c)
        axis[c] = 1.0f;
    for (int iteration = 0; iteration < 8; ++iteration) {
        float next[4] = {};
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                next[a] += cov[a][b] * axis[b];
        const float length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2] + next[3] * next[3]);
        if (length < 1e-6f)
            break;
        for (int c = 0; c < 4; ++c)
            axis[c] = next[c] / length;
    }
    float minT = 0.0f;
    float maxT = 0.0f;
    for (int p = 0; p < 16; ++p) {
        float t = 0.0f;
        for (int c = 0; c < 4; ++c)
            t += (rgba[p * 4 + c] - mean[c]) * axis[c];
        minT = std::min(minT, t);
        maxT = std::max(maxT, t);
    }
    float lo[4];
    float hi[4];
    for (int c = 0; c < 4; ++c) {
        lo[c] = std::clamp(mean[c] + minT * axis[c], 0.0f, 255.0f);
        hi[c] = std::clamp(mean[c] + maxT * axis[c], 0.0f, 255.0f);
    }

    Mode6Result best{};
    best.error = -1;
    const auto tryEndpoints = [&](const float (&a)[4], const float (&b)[4]) {
        const int combos = tryAllPBits ? 4 : 1;
        for (int k = 0; k < combos; ++k) {
            const int p0 = tryAllPBits ? (k & 1) : 0;
            const int p1 = tryAllPBits ? (k >> 1) : 1;
            const Mode6Result r = encodeWith(rgba, a, b, p0, p1);
            if (best.error < 0 || r.error < best.error)
                best = r;
        }
    };
    tryEndpoints(lo, hi);

    // Least-squares refit of the endpoints to the indices the current ends give.
    for (int pass = 0; pass < refinements; ++pass) {
        float a[4] = {};
        float b[4] = {};
        float aa = 0, ab = 0, bb = 0;
        float ax[4] = {}, bx[4] = {};
        for (int p = 0; p < 16; ++p) {
            float t = 0.0f;
            float len = 0.0f;
            for (int c = 0; c < 4; ++c) {
                t += (rgba[p * 4 + c] - lo[c]) * (hi[c] - lo[c]);
                len += (hi[c] - lo[c]) * (hi[c] - lo[c]);
            }
            const float w = len > 0 ? std::clamp(std::round(t / len * 15.0f), 0.0f, 15.0f) / 15.0f : 0.0f;
            aa += (1 - w) * (1 - w);
            ab += (1 - w) * w;
            bb += w * w;
            for (int c = 0; c < 4; ++c) {
                ax[c] += (1 - w) * rgba[p * 4 + c];
                bx[c] += w * rgba[p * 4 + c];
            }
        }
        const float det = aa * bb - ab * ab;
        if (std::fabs(det) < 1e-6f)
            break;
        for (int c = 0; c < 4; ++c) {
            a[c] = std::clamp((ax[c] * bb - bx[c] * ab) / det, 0.0f, 255.0f);
            b[c] = std::clamp((bx[c] * aa - ax[c] * ab) / det, 0.0f, 255.0f);
            lo[c] = a[c];
            hi[c] = b[c];
        }
        tryEndpoints(a, b);
    }
    std::memcpy(block, best.block, 16);
}

} // namespace F2::renderer::bc7
