#ifndef TALLYCALC_BIGINTEGER_BRIDGE_H
#define TALLYCALC_BIGINTEGER_BRIDGE_H

// The only door to the big-integer library. clang rejects the access declarations in the
// packaged BigUnsigned.hh from C++11 on, so BigInteger is complete in BigIntegerBridge.cpp
// alone, which is written to compile as C++98 (see CMakeLists.txt); everything else holds
// BigInteger through pointers and these calls. Keep this header C++98 as well.

class BigInteger;

namespace tallyx {
namespace impl {
namespace bigint {

    // Heap copies owned by the caller; release with destroy().
    BigInteger* create(long value);
    BigInteger* clone(const BigInteger& value);
    // sign × bits × 2^shift.
    BigInteger* createShifted(unsigned long bits, int shift, int sign);
    void destroy(BigInteger* value);
    void assign(BigInteger& target, const BigInteger& source);
    void assign(BigInteger& target, long value);
    // sign × (high × 2^64 + low).
    BigInteger* createFromHalves(unsigned long low, unsigned long high, int sign);
    void assignHalves(BigInteger& target, unsigned long low, unsigned long high, int sign);
    // sign × the magnitude in `count` 64-bit blocks, least significant first.
    BigInteger* createFromBlocks(const unsigned long* blocks, unsigned count, int sign);

    // -1, 0 or 1.
    int sign(const BigInteger& value);
    // The magnitude's 64-bit blocks, least significant first.
    unsigned blockCount(const BigInteger& value);
    unsigned long block(const BigInteger& value, unsigned index);
    unsigned long bitLength(const BigInteger& value);

    void add(BigInteger& target, const BigInteger& a, const BigInteger& b);
    void multiply(BigInteger& target, const BigInteger& a, const BigInteger& b);
    // target × 10^k.
    void multiplyPow10(BigInteger& target, unsigned long k);
    // target × factor + addend, both non-negative.
    void multiplyAdd(BigInteger& target, unsigned long factor, unsigned long addend);
    // Quotient rounded toward negative infinity; `divisor` must not be zero.
    void floorDivide(BigInteger& target, const BigInteger& divisor);
    // |target| ÷ divisor keeping the sign; returns |target| mod divisor.
    unsigned long divideMagnitude(BigInteger& target, unsigned long divisor);
    void negate(BigInteger& target);

    // -1, 0 or 1 comparing |a| with |b|, or |a| with 10^k.
    int compareMagnitude(const BigInteger& a, const BigInteger& b);
    int compareMagnitudeWithPow10(const BigInteger& a, unsigned long k);

} // namespace bigint

// Lets std::unique_ptr own a BigInteger where its definition is not visible.
struct BigIntegerDeleter {
    void operator()(BigInteger* value) const { bigint::destroy(value); }
};

} // namespace impl
} // namespace tallyx

#endif
