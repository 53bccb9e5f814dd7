// C++98 on purpose: see BigIntegerBridge.h.
#include "tallycalc/src/utils/BigIntegerBridge.h"

#include <BigIntegerLibrary.hh>

namespace tallyx {
namespace impl {
namespace bigint {

    namespace {

        const unsigned long kChunk = 1000000000000000000UL; // 10^18
        const unsigned long kChunkDigits = 18;

        BigUnsigned pow10(unsigned long k)
        {
            // The library walks the bits of its first factor: the short one goes first.
            BigUnsigned result(1UL);
            const BigUnsigned chunk(kChunk);
            for (; k >= kChunkDigits; k -= kChunkDigits) {
                BigUnsigned next;
                next.multiply(chunk, result);
                result = next;
            }
            unsigned long rest = 1;
            for (; k > 0; --k)
                rest *= 10;
            if (rest > 1) {
                BigUnsigned next;
                next.multiply(BigUnsigned(rest), result);
                result = next;
            }
            return result;
        }

        void multiplyOrdered(BigInteger& target, const BigInteger& a, const BigInteger& b)
        {
            BigInteger product;
            if (a.getLength() <= b.getLength())
                product.multiply(a, b);
            else
                product.multiply(b, a);
            target = product;
        }

        int compareResult(BigUnsigned::CmpRes result)
        {
            return result == BigUnsigned::less ? -1 : result == BigUnsigned::equal ? 0 : 1;
        }

    } // namespace

    BigInteger* create(long value)
    {
        return new BigInteger(value);
    }

    BigInteger* clone(const BigInteger& value)
    {
        return new BigInteger(value);
    }

    BigInteger* createShifted(unsigned long bits, int shift, int sign)
    {
        const BigUnsigned magnitude = BigUnsigned(bits) << shift;
        return new BigInteger(magnitude, sign < 0 ? BigInteger::negative : BigInteger::positive);
    }

    void destroy(BigInteger* value)
    {
        delete value;
    }

    void assign(BigInteger& target, const BigInteger& source)
    {
        target = source;
    }

    void assign(BigInteger& target, long value)
    {
        target = BigInteger(value);
    }

    BigInteger* createFromHalves(unsigned long low, unsigned long high, int sign)
    {
        BigInteger* value = new BigInteger();
        assignHalves(*value, low, high, sign);
        return value;
    }

    void assignHalves(BigInteger& target, unsigned long low, unsigned long high, int sign)
    {
        const BigInteger::Blk blocks[2] = { low, high };
        const BigUnsigned magnitude(blocks, 2);
        target = BigInteger(magnitude, sign < 0 ? BigInteger::negative : BigInteger::positive);
    }

    BigInteger* createFromBlocks(const unsigned long* blocks, unsigned count, int sign)
    {
        const BigUnsigned magnitude(blocks, count);
        return new BigInteger(magnitude, sign < 0 ? BigInteger::negative : BigInteger::positive);
    }

    int sign(const BigInteger& value)
    {
        return value.getSign();
    }

    unsigned blockCount(const BigInteger& value)
    {
        return value.getLength();
    }

    unsigned long block(const BigInteger& value, unsigned index)
    {
        return value.getBlock(index);
    }

    unsigned long bitLength(const BigInteger& value)
    {
        return value.getMagnitude().bitLength();
    }

    void add(BigInteger& target, const BigInteger& a, const BigInteger& b)
    {
        BigInteger sum;
        sum.add(a, b);
        target = sum;
    }

    void multiply(BigInteger& target, const BigInteger& a, const BigInteger& b)
    {
        multiplyOrdered(target, a, b);
    }

    void multiplyPow10(BigInteger& target, unsigned long k)
    {
        if (k == 0 || target.isZero())
            return;
        multiplyOrdered(target, BigInteger(pow10(k)), target);
    }

    void multiplyAdd(BigInteger& target, unsigned long factor, unsigned long addend)
    {
        BigInteger next;
        next.multiply(BigInteger(factor), target);
        next += BigInteger(addend);
        target = next;
    }

    void floorDivide(BigInteger& target, const BigInteger& divisor)
    {
        // The library floors the quotient; the remainder left in target takes the divisor's sign.
        BigInteger quotient;
        target.divideWithRemainder(divisor, quotient);
        target = quotient;
    }

    unsigned long divideMagnitude(BigInteger& target, unsigned long divisor)
    {
        BigUnsigned remainder = target.getMagnitude();
        BigUnsigned quotient;
        remainder.divideWithRemainder(BigUnsigned(divisor), quotient);
        const BigInteger::Sign s = target.getSign();
        target = BigInteger(quotient, s == BigInteger::zero ? BigInteger::positive : s);
        return remainder.toUnsignedLong();
    }

    void negate(BigInteger& target)
    {
        target.flipSign();
    }

    int compareMagnitude(const BigInteger& a, const BigInteger& b)
    {
        return compareResult(a.getMagnitude().compareTo(b.getMagnitude()));
    }

    int compareMagnitudeWithPow10(const BigInteger& a, unsigned long k)
    {
        return compareResult(a.getMagnitude().compareTo(pow10(k)));
    }

} // namespace bigint
} // namespace impl
} // namespace tallyx
