#include "tallycalc/src/utils/Mantissa.h"

#include <charconv>
#include <vector>

namespace tallyx::impl {
namespace {

constexpr std::uint64_t kChunk = 1000000000000000000ULL; // 10^18
constexpr std::uint64_t kChunkDigits = 18;
constexpr std::uint64_t kPow19 = 10000000000000000000ULL;

bool fitsSmall(const BigInteger& v)
{
    const unsigned blocks = bigint::blockCount(v);
    return blocks < 2 || (blocks == 2 && bigint::block(v, 1) <= std::uint64_t(INT64_MAX));
}

Int128 toSmall(const BigInteger& v)
{
    const Int128 magnitude = Int128(UInt128(bigint::block(v, 1)) << 64 | bigint::block(v, 0));
    return bigint::sign(v) < 0 ? -magnitude : magnitude;
}

} // namespace

const std::int64_t kPow10Int64[19] = {
    1,
    10,
    100,
    1000,
    10000,
    100000,
    1000000,
    10000000,
    100000000,
    1000000000,
    10000000000,
    100000000000,
    1000000000000,
    10000000000000,
    100000000000000,
    1000000000000000,
    10000000000000000,
    100000000000000000,
    1000000000000000000,
};

BigPtr makeBig(Int128 v)
{
    const UInt128 magnitude = magnitudeOf(v);
    return BigPtr(bigint::createFromHalves(static_cast<unsigned long>(magnitude),
        static_cast<unsigned long>(magnitude >> 64), v < 0 ? -1 : 1));
}

int decimalDigits(UInt128 v)
{
    int digits = 0;
    while (digits < 39 && v >= UInt128(kPow10[std::size_t(digits)]))
        ++digits;
    return digits;
}

void appendDigits(std::string& out, UInt128 v)
{
    char buffer[24];
    if (v <= UINT64_MAX) {
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, std::uint64_t(v)).ptr);
        return;
    }
    // At most three chunks of nineteen digits.
    std::uint64_t chunks[3];
    int count = 0;
    while (v > 0) {
        chunks[count++] = std::uint64_t(v % kPow19);
        v /= kPow19;
    }
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, chunks[count - 1]).ptr);
    for (int i = count - 2; i >= 0; --i) {
        char* end = std::to_chars(buffer, buffer + sizeof buffer, chunks[i]).ptr;
        out.append(19 - std::size_t(end - buffer), '0');
        out.append(buffer, end);
    }
}

Mantissa::Mantissa(const BigInteger& value)
    : value_(bigint::clone(value))
{
    demote();
}

Mantissa::Mantissa(BigPtr value)
    : value_(std::move(value))
{
    demote();
}

Mantissa::Mantissa(const Mantissa& other)
    : small_(other.small_)
    , value_(other.value_ ? bigint::clone(*other.value_) : nullptr)
{
}

Mantissa& Mantissa::operator=(const Mantissa& other)
{
    if (this != &other) {
        small_ = other.small_;
        value_.reset(other.value_ ? bigint::clone(*other.value_) : nullptr);
    }
    return *this;
}

int Mantissa::sign() const
{
    if (value_)
        return bigint::sign(*value_);
    return (small_ > 0) - (small_ < 0);
}

void Mantissa::promote()
{
    if (!value_)
        value_ = makeBig(small_);
}

void Mantissa::demote()
{
    if (value_ && fitsSmall(*value_)) {
        small_ = toSmall(*value_);
        value_.reset();
    }
}

std::uint64_t Mantissa::digits() const
{
    if (!value_)
        return std::uint64_t(decimalDigits(magnitudeOf(small_)));
    // 10^(k-1) <= 2^(bits-1) <= |value|; the margin keeps rounding of the logarithm from
    // overshooting, and the loop settles the last one or two digits exactly.
    const double bits = double(bigint::bitLength(*value_));
    std::uint64_t k = static_cast<std::uint64_t>((bits - 1) * 0.30102999566398119521 - 1e-6) + 1;
    while (bigint::compareMagnitudeWithPow10(*value_, k) >= 0)
        ++k;
    return k;
}

void Mantissa::mulPow10(std::uint64_t k)
{
    if (k == 0 || sign() == 0)
        return;
    if (!value_ && k <= 38 && scaleSmall(small_, std::int64_t(k)))
        return;
    promote();
    bigint::multiplyPow10(*value_, k);
}

void Mantissa::add(const Mantissa& other)
{
    Int128 sum;
    if (!value_ && !other.value_ && !__builtin_add_overflow(small_, other.small_, &sum) && sum != -kInt128Max - 1) {
        small_ = sum;
        return;
    }
    promote();
    if (other.value_) {
        bigint::add(*value_, *value_, *other.value_);
    } else {
        const BigPtr addend = makeBig(other.small_);
        bigint::add(*value_, *value_, *addend);
    }
    demote();
}

void Mantissa::mul(const Mantissa& other)
{
    Int128 product;
    if (!value_ && !other.value_ && !__builtin_mul_overflow(small_, other.small_, &product)
        && product != -kInt128Max - 1) {
        small_ = product;
        return;
    }
    promote();
    if (other.value_) {
        bigint::multiply(*value_, *value_, *other.value_);
    } else {
        const BigPtr factor = makeBig(other.small_);
        bigint::multiply(*value_, *value_, *factor);
    }
    demote();
}

void Mantissa::floorDiv(const Mantissa& divisor)
{
    if (!value_ && !divisor.value_) {
        Int128 quotient = small_ / divisor.small_;
        if (small_ % divisor.small_ != 0 && ((small_ < 0) != (divisor.small_ < 0)))
            --quotient;
        small_ = quotient;
        return;
    }
    promote();
    if (divisor.value_) {
        bigint::floorDivide(*value_, *divisor.value_);
    } else {
        const BigPtr d = makeBig(divisor.small_);
        bigint::floorDivide(*value_, *d);
    }
    demote();
}

void Mantissa::floorDivPow10(std::uint64_t k)
{
    const int s = sign();
    if (k == 0 || s == 0)
        return;
    // A power of ten longer than the value leaves 0 or -1: no need to build it.
    if (k >= digits()) {
        value_.reset();
        small_ = s < 0 ? -1 : 0;
        return;
    }
    Mantissa power(1);
    power.mulPow10(k);
    floorDiv(power);
}

void Mantissa::negate()
{
    if (value_)
        bigint::negate(*value_);
    else
        small_ = -small_;
}

void Mantissa::abs()
{
    if (sign() < 0)
        negate();
}

int Mantissa::compareMagnitude(const Mantissa& other) const
{
    if (!value_ && !other.value_) {
        const UInt128 a = magnitudeOf(small_);
        const UInt128 b = magnitudeOf(other.small_);
        return (a > b) - (a < b);
    }
    // A big value never fits inline, so it outweighs any inline one.
    if (!value_ || !other.value_)
        return value_ ? 1 : -1;
    return bigint::compareMagnitude(*value_, *other.value_);
}

std::uint64_t Mantissa::stripTrailingZeros(std::uint64_t limit)
{
    std::uint64_t count = 0;
    if (sign() == 0)
        return 0;
    if (value_) {
        while (limit - count >= kChunkDigits) {
            BigPtr quotient(bigint::clone(*value_));
            if (bigint::divideMagnitude(*quotient, kChunk) != 0)
                break;
            value_ = std::move(quotient);
            count += kChunkDigits;
        }
        while (count < limit && !fitsSmall(*value_)) {
            BigPtr quotient(bigint::clone(*value_));
            if (bigint::divideMagnitude(*quotient, 10) != 0)
                break;
            value_ = std::move(quotient);
            ++count;
        }
        demote();
        if (value_)
            return count;
    }
    const std::uint64_t remaining = limit - count;
    return count + std::uint64_t(stripSmall(small_, remaining > 64 ? 64 : std::int64_t(remaining)));
}

void Mantissa::appendDigits(std::string& out) const
{
    if (!value_) {
        impl::appendDigits(out, magnitudeOf(small_));
        return;
    }
    // Eighteen digits per library division: its own conversion divides once per digit.
    std::vector<std::uint64_t> chunks;
    const BigPtr rest(bigint::clone(*value_));
    while (bigint::sign(*rest) != 0)
        chunks.push_back(bigint::divideMagnitude(*rest, kChunk));
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, chunks.back()).ptr);
    for (auto it = chunks.rbegin() + 1; it != chunks.rend(); ++it) {
        char* end = std::to_chars(buffer, buffer + sizeof buffer, *it).ptr;
        out.append(kChunkDigits - std::size_t(end - buffer), '0');
        out.append(buffer, end);
    }
}

} // namespace tallyx::impl
