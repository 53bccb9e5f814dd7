// Decimal text: whatever a value prints must read back as the same value, and no text, huge
// exponents included, may take long. Plain prices take a fast reader and fast arithmetic;
// both must agree exactly with the general code. A second value may follow a line feed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "tallycalc/src/utils/BigDecimal.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Same mantissa and exponent, not merely the same value.
bool sameRepresentation(const tallyx::BigDecimal& a, const tallyx::BigDecimal& b)
{
    return a.getExponent() == b.getExponent() && a.toString() == b.toString();
}

// A "'" right after the sign is skipped by the general reader and sends every text there.
tallyx::BigDecimal readGenerally(std::string_view text)
{
    const std::size_t signs = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    std::string marked(text);
    marked.insert(signs, 1, '\'');
    return tallyx::BigDecimal(std::string_view(marked));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Long texts included: the reader's bounds on digit runs and fractions are what keep any
    // text, and everything done with the value afterwards, cheap.
    // An exact-size copy, so that reading one byte too far is caught.
    const auto text = std::make_unique<char[]>(size);
    if (size > 0)
        std::memcpy(text.get(), data, size);
    const std::string_view whole(text.get(), size);
    const tallyx::BigDecimal value(whole);

    // The fast reader, both entry points, and the general reader give one representation.
    // Reading stops at a NUL or a line feed, which fit nowhere in a number.
    check(sameRepresentation(value, readGenerally(whole)));
    check(sameRepresentation(value, tallyx::BigDecimal(std::string(whole).c_str())));
    const std::size_t lineFeed = whole.find('\n');
    const tallyx::BigDecimal other(lineFeed == std::string_view::npos ? std::string_view() : whole.substr(lineFeed + 1));
    check(sameRepresentation(other, readGenerally(lineFeed == std::string_view::npos ? std::string_view() : whole.substr(lineFeed + 1))));

    // Comparison, subtraction and addition take separate fast paths; they must tell one story.
    const int order = value.compareTo(other);
    check(order == (value - other).compareTo(tallyx::BigDecimal()));
    check(order == 3 || other.compareTo(value) == 2 - order);
    if (order != 3) {
        check((value - other + other).compareTo(value) == 1);
        check(sameRepresentation(value * other, other * value));
    }

    const std::string printed = value.toString();
    check(value.classify() != 1); // text has no way to spell an infinity
    if (value.classify() == 2) {
        check(printed == "nan");
        return 0;
    }
    check(printed.find_first_not_of("-.0123456789") == std::string::npos);
    check(printed.back() != '.');

    const tallyx::BigDecimal again(printed.c_str());
    check(again.compareTo(value) == 1);
    check(again.getHash() == value.getHash());
    // Zero printed with zeros ("0e3" is 0000) reads back as plain 0; all else prints alike.
    if (value.compareTo(tallyx::BigDecimal()) != 1)
        check(again.toString() == printed);

    // The arithmetic on what was read must agree with itself.
    const tallyx::BigDecimal sum = value + again;
    const tallyx::BigDecimal difference = sum - again;
    check(difference.compareTo(value) == 1);
    const tallyx::BigDecimal product = value * tallyx::BigDecimal(3);
    check(product.compareTo(value + value + value) == 1);
    (void)value.toDouble();
    (void)value.toDecimalFixedPoint(2);
    return 0;
}
