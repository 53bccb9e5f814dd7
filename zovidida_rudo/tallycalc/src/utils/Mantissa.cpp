#include "tallycalc/src/utils/Mantissa.h"

#include <charconv>
#include <vector>

namespace tallyx::impl {
namespace {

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

// Magnitudes past 127 bits are worked on as 64-bit words, least significant first, without
// leading zero words: the library divides one bit at a time.
constexpr std::uint64_t kWordChunk = kPow19; // the largest power of ten in a word
constexpr std::uint64_t kWordChunkDigits = 19;

bool wordsFitSmall(const std::uint64_t* w, unsigned n)
{
    return n < 2 || (n == 2 && w[1] <= std::uint64_t(INT64_MAX));
}

// (high × 2^64 + low) ÷ d for high < d; the remainder goes to `rest`.
inline std::uint64_t divideWide(std::uint64_t high, std::uint64_t low, std::uint64_t d, std::uint64_t& rest)
{
#if defined(__x86_64__)
    std::uint64_t quotient;
    __asm__("divq %4" : "=a"(quotient), "=d"(rest) : "a"(low), "d"(high), "rm"(d) : "cc");
    return quotient;
#else
    const UInt128 n = UInt128(high) << 64 | low;
    rest = std::uint64_t(n % d);
    return std::uint64_t(n / d);
#endif
}

// Whether the magnitude ends in a decimal zero, without dividing: it must be even, and as
// 2^64 leaves 1 modulo 5, it leaves the same remainder modulo 5 as the sum of its words.
bool wordsEndInZero(const std::uint64_t* w, unsigned n)
{
    if (n == 0)
        return true;
    if ((w[0] & 1) != 0)
        return false;
    UInt128 sum = 0;
    for (unsigned i = 0; i < n; ++i)
        sum += w[i];
    // Folding the halves twice keeps the remainder and brings the sum within one word: the
    // first fold is at most 2^65 - 2, so the second cannot carry.
    const UInt128 once = UInt128(std::uint64_t(sum)) + std::uint64_t(sum >> 64);
    const std::uint64_t twice = std::uint64_t(once) + std::uint64_t(once >> 64);
    return twice % 5 == 0;
}

std::uint64_t wordsRemainder(const std::uint64_t* w, unsigned n, std::uint64_t d)
{
    std::uint64_t rest = 0;
    for (unsigned i = n; i-- > 0;)
        divideWide(rest, w[i], d, rest);
    return rest;
}

// Divides in place and returns the remainder.
std::uint64_t divideWords(std::uint64_t* w, unsigned& n, std::uint64_t d)
{
    std::uint64_t rest = 0;
    for (unsigned i = n; i-- > 0;)
        w[i] = divideWide(rest, w[i], d, rest);
    while (n > 0 && w[n - 1] == 0)
        --n;
    return rest;
}

// Removes up to `limit` trailing decimal zeros while the magnitude does not fit inline (the
// inline code takes over from there); returns how many. Nineteen digits at a time while that
// divides, then one at a time, each after the test that needs no division.
std::uint64_t stripWords(std::uint64_t* w, unsigned& n, std::uint64_t limit)
{
    std::uint64_t count = 0;
    bool chunks = true;
    while (count < limit && !wordsFitSmall(w, n) && wordsEndInZero(w, n)) {
        if (chunks && limit - count >= kWordChunkDigits) {
            if (wordsRemainder(w, n, kWordChunk) == 0) {
                divideWords(w, n, kWordChunk);
                count += kWordChunkDigits;
                continue;
            }
            chunks = false;
        }
        divideWords(w, n, 10);
        ++count;
    }
    return count;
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
    if (!value_ && !other.value_) {
        Int128 product;
        if (!__builtin_mul_overflow(small_, other.small_, &product) && product != -kInt128Max - 1) {
            small_ = product;
            return;
        }
        // Two inline factors: the 256-bit product from four word products, handed to the
        // library whole rather than multiplied there bit by bit.
        const UInt128 a = magnitudeOf(small_);
        const UInt128 b = magnitudeOf(other.small_);
        const auto a0 = std::uint64_t(a), a1 = std::uint64_t(a >> 64);
        const auto b0 = std::uint64_t(b), b1 = std::uint64_t(b >> 64);
        const UInt128 low = UInt128(a0) * b0;
        const UInt128 cross1 = UInt128(a0) * b1;
        const UInt128 cross2 = UInt128(a1) * b0;
        const UInt128 middle = (low >> 64) + std::uint64_t(cross1) + std::uint64_t(cross2);
        const UInt128 high = UInt128(a1) * b1 + (middle >> 64) + (cross1 >> 64) + (cross2 >> 64);
        const std::uint64_t words[4] = {std::uint64_t(low), std::uint64_t(middle), std::uint64_t(high), std::uint64_t(high >> 64)};
        value_.reset(bigint::createFromBlocks(words, 4, (small_ < 0) != (other.small_ < 0) ? -1 : 1));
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
        unsigned n = bigint::blockCount(*value_);
        std::uint64_t local[8];
        std::vector<std::uint64_t> spilled;
        std::uint64_t* w = local;
        if (n > 8) {
            spilled.resize(n);
            w = spilled.data();
        }
        for (unsigned i = 0; i < n; ++i)
            w[i] = bigint::block(*value_, i);
        count = stripWords(w, n, limit);
        const int s = bigint::sign(*value_);
        if (!wordsFitSmall(w, n)) {
            if (count > 0)
                value_.reset(bigint::createFromBlocks(w, n, s));
            return count;
        }
        const auto magnitude = Int128(UInt128(n > 1 ? w[1] : 0) << 64 | (n > 0 ? w[0] : 0));
        small_ = s < 0 ? -magnitude : magnitude;
        value_.reset();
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
    // Nineteen digits per pass of word divisions, least significant chunk first.
    unsigned n = bigint::blockCount(*value_);
    std::vector<std::uint64_t> w(n);
    for (unsigned i = 0; i < n; ++i)
        w[i] = bigint::block(*value_, i);
    std::vector<std::uint64_t> chunks;
    while (n > 0)
        chunks.push_back(divideWords(w.data(), n, kWordChunk));
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, chunks.back()).ptr);
    for (auto it = chunks.rbegin() + 1; it != chunks.rend(); ++it) {
        char* end = std::to_chars(buffer, buffer + sizeof buffer, *it).ptr;
        out.append(kWordChunkDigits - std::size_t(end - buffer), '0');
        out.append(buffer, end);
    }
}

bool WideMantissa::load(Int128 small, const BigInteger* big)
{
    if (big) {
        const unsigned n = bigint::blockCount(*big);
        if (n > kWords)
            return false;
        for (unsigned i = 0; i < n; ++i)
            words_[i] = bigint::block(*big, i);
        count_ = n;
        negative_ = bigint::sign(*big) < 0;
    } else {
        const UInt128 m = magnitudeOf(small);
        words_[0] = std::uint64_t(m);
        words_[1] = std::uint64_t(m >> 64);
        count_ = 2;
        negative_ = small < 0;
    }
    trim();
    return true;
}

void WideMantissa::trim()
{
    while (count_ > 0 && words_[count_ - 1] == 0)
        --count_;
    if (count_ == 0)
        negative_ = false;
}

bool WideMantissa::scalePow10(std::uint64_t k)
{
    while (k > 0 && count_ > 0) {
        const std::uint64_t step = k < kWordChunkDigits ? k : kWordChunkDigits;
        std::uint64_t factor = 1;
        for (std::uint64_t i = 0; i < step; ++i)
            factor *= 10;
        std::uint64_t carry = 0;
        for (unsigned i = 0; i < count_; ++i) {
            const UInt128 product = UInt128(words_[i]) * factor + carry;
            words_[i] = std::uint64_t(product);
            carry = std::uint64_t(product >> 64);
        }
        if (carry != 0) {
            if (count_ == kWords)
                return false;
            words_[count_++] = carry;
        }
        k -= step;
    }
    return true;
}

int WideMantissa::compareMagnitude(const WideMantissa& other) const
{
    if (count_ != other.count_)
        return count_ < other.count_ ? -1 : 1;
    for (unsigned i = count_; i-- > 0;) {
        if (words_[i] != other.words_[i])
            return words_[i] < other.words_[i] ? -1 : 1;
    }
    return 0;
}

bool WideMantissa::addMagnitude(const WideMantissa& other)
{
    const unsigned n = count_ > other.count_ ? count_ : other.count_;
    std::uint64_t carry = 0;
    for (unsigned i = 0; i < n; ++i) {
        const std::uint64_t a = i < count_ ? words_[i] : 0;
        const std::uint64_t b = i < other.count_ ? other.words_[i] : 0;
        const UInt128 sum = UInt128(a) + b + carry;
        words_[i] = std::uint64_t(sum);
        carry = std::uint64_t(sum >> 64);
    }
    count_ = n;
    if (carry != 0) {
        if (count_ == kWords)
            return false;
        words_[count_++] = carry;
    }
    return true;
}

void WideMantissa::subtractMagnitude(const WideMantissa& smaller)
{
    std::uint64_t borrow = 0;
    for (unsigned i = 0; i < count_; ++i) {
        const std::uint64_t b = i < smaller.count_ ? smaller.words_[i] : 0;
        const std::uint64_t a = words_[i];
        words_[i] = a - b - borrow;
        borrow = (a < b || (a == b && borrow)) ? 1 : 0;
    }
    trim();
}

bool WideMantissa::add(const WideMantissa& other)
{
    if (other.count_ == 0)
        return true;
    if (count_ == 0) {
        *this = other;
        return true;
    }
    if (negative_ == other.negative_)
        return addMagnitude(other);
    if (compareMagnitude(other) >= 0) {
        subtractMagnitude(other);
        return true;
    }
    WideMantissa larger = other;
    larger.subtractMagnitude(*this);
    *this = larger;
    return true;
}

bool WideMantissa::multiply(const WideMantissa& a, const WideMantissa& b)
{
    if (a.count_ == 0 || b.count_ == 0) {
        count_ = 0;
        negative_ = false;
        return true;
    }
    if (a.count_ + b.count_ > kWords)
        return false;
    std::uint64_t result[kWords] = {};
    for (unsigned i = 0; i < a.count_; ++i) {
        std::uint64_t carry = 0;
        for (unsigned j = 0; j < b.count_; ++j) {
            const UInt128 t = UInt128(a.words_[i]) * b.words_[j] + result[i + j] + carry;
            result[i + j] = std::uint64_t(t);
            carry = std::uint64_t(t >> 64);
        }
        result[i + b.count_] = carry;
    }
    const bool negative = a.negative_ != b.negative_;
    count_ = a.count_ + b.count_;
    for (unsigned i = 0; i < count_; ++i)
        words_[i] = result[i];
    negative_ = negative;
    trim();
    return true;
}

std::uint64_t WideMantissa::stripTrailingZeros(std::uint64_t limit)
{
    return stripWords(words_, count_, limit);
}

void WideMantissa::store(Int128& small, BigPtr& big) const
{
    if (wordsFitSmall(words_, count_)) {
        const auto magnitude = Int128(UInt128(count_ > 1 ? words_[1] : 0) << 64 | (count_ > 0 ? words_[0] : 0));
        small = negative_ ? -magnitude : magnitude;
        big.reset();
        return;
    }
    small = 0;
    big.reset(bigint::createFromBlocks(words_, count_, negative_ ? -1 : 1));
}

} // namespace tallyx::impl
