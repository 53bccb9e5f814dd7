// The decimal type on the work of a quote tick (parse, add, multiply, compare prices of
// different scales, print), beside Boost.Multiprecision's cpp_dec_float_50 and GMP's mpq_class
// doing the same work in the same run, so the figures compare as ratios. The prices have
// at most 18 significant digits, the common case; "Big" runs use 30 to 40 digits.
//
// Counter "allocs": heap allocations per operation.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include <boost/multiprecision/cpp_dec_float.hpp>
#include <gmpxx.h>

#include "tallycalc/src/utils/BigDecimal.h"

namespace {

using tallyx::BigDecimal;
using DecFloat = boost::multiprecision::cpp_dec_float_50;

constexpr std::size_t kCount = 1024;

// Pairs of prices as text: a with 2 to 8 decimals, b with another number of decimals.
struct Texts {
    std::vector<std::string> a;
    std::vector<std::string> b;
};

std::string priceText(std::mt19937_64& random, int significant, int decimals)
{
    std::string digits;
    for (int i = 0; i < significant; ++i)
        digits += char('0' + std::uniform_int_distribution<int>(i == 0 ? 1 : 0, 9)(random));
    if (decimals >= significant)
        digits = std::string(std::size_t(decimals - significant + 1), '0') + digits;
    const std::size_t whole = digits.size() - std::size_t(decimals);
    return decimals > 0 ? digits.substr(0, whole) + "." + digits.substr(whole) : digits;
}

const Texts& texts(bool big)
{
    static const Texts small = [] {
        std::mt19937_64 random(42);
        Texts t;
        for (std::size_t i = 0; i < kCount; ++i) {
            const int decimals = std::uniform_int_distribution<int>(2, 8)(random);
            const int other = 2 + (decimals - 2 + std::uniform_int_distribution<int>(1, 6)(random)) % 7;
            t.a.push_back(priceText(random, std::uniform_int_distribution<int>(3, 18)(random), decimals));
            t.b.push_back(priceText(random, std::uniform_int_distribution<int>(3, 18)(random), other));
        }
        return t;
    }();
    static const Texts large = [] {
        std::mt19937_64 random(43);
        Texts t;
        for (std::size_t i = 0; i < kCount; ++i) {
            t.a.push_back(priceText(random, std::uniform_int_distribution<int>(30, 40)(random), 12));
            t.b.push_back(priceText(random, std::uniform_int_distribution<int>(30, 40)(random), 15));
        }
        return t;
    }();
    return big ? large : small;
}

// GMP has no decimal text: digits over a power of ten, which is what the text means.
mpq_class mpqFromText(const std::string& text)
{
    const std::size_t point = text.find('.');
    if (point == std::string::npos)
        return mpq_class(mpz_class(text, 10));
    std::string digits = text;
    digits.erase(point, 1);
    mpz_class denominator;
    mpz_ui_pow_ui(denominator.get_mpz_t(), 10, text.size() - point - 1);
    mpq_class value(mpz_class(digits, 10), denominator);
    value.canonicalize();
    return value;
}

template <class T>
T fromText(const std::string& text);

template <>
BigDecimal fromText<BigDecimal>(const std::string& text)
{
    return BigDecimal(text.c_str());
}

template <>
DecFloat fromText<DecFloat>(const std::string& text)
{
    return DecFloat(text);
}

template <>
mpq_class fromText<mpq_class>(const std::string& text)
{
    return mpqFromText(text);
}

std::string toText(const BigDecimal& value)
{
    return value.toString();
}

std::string toText(const DecFloat& value)
{
    return value.str(0, std::ios_base::fixed);
}

// The decimal text, as the other types print: a decimal's denominator is 2^a 5^b, so the
// numerator scaled by 10^max(a, b) / denominator gives its digits.
std::string toText(const mpq_class& value)
{
    mpz_class rest = value.get_den();
    const mpz_class two(2);
    const mpz_class five(5);
    const unsigned long twos = mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), two.get_mpz_t());
    const unsigned long fives = mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), five.get_mpz_t());
    const unsigned long decimals = twos > fives ? twos : fives;
    mpz_class scaled;
    mpz_abs(scaled.get_mpz_t(), value.get_num_mpz_t());
    if (decimals > fives) {
        mpz_class power;
        mpz_ui_pow_ui(power.get_mpz_t(), 5, decimals - fives);
        scaled *= power;
    }
    mpz_mul_2exp(scaled.get_mpz_t(), scaled.get_mpz_t(), decimals - twos);
    std::string digits = scaled.get_str();
    if (decimals > 0) {
        if (digits.size() <= decimals)
            digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    if (sgn(value) < 0)
        digits.insert(0, 1, '-');
    return digits;
}

bool less(const BigDecimal& a, const BigDecimal& b)
{
    return a.compareTo(b) == 0;
}

template <class T>
bool less(const T& a, const T& b)
{
    return a < b;
}

template <class T>
std::vector<T> values(const std::vector<std::string>& text)
{
    std::vector<T> result;
    for (const std::string& t : text)
        result.push_back(fromText<T>(t));
    return result;
}

void countAllocations(benchmark::State& state, std::size_t before)
{
    state.counters["allocs"] = benchmark::Counter(double(kestrel::bench::allocationCount() - before),
        benchmark::Counter::kAvgIterations);
}

template <class T>
void Parse(benchmark::State& state, bool big)
{
    const Texts& t = texts(big);
    std::size_t i = 0;
    const std::size_t before = kestrel::bench::allocationCount();
    for (auto _ : state) {
        T value = fromText<T>(t.a[i++ % kCount]);
        benchmark::DoNotOptimize(value);
    }
    countAllocations(state, before);
}

template <class T>
void Add(benchmark::State& state, bool big)
{
    const std::vector<T> a = values<T>(texts(big).a);
    const std::vector<T> b = values<T>(texts(big).b);
    std::size_t i = 0;
    const std::size_t before = kestrel::bench::allocationCount();
    for (auto _ : state) {
        const std::size_t k = i++ % kCount;
        T sum = a[k] + b[k];
        benchmark::DoNotOptimize(sum);
    }
    countAllocations(state, before);
}

template <class T>
void Multiply(benchmark::State& state, bool big)
{
    const std::vector<T> a = values<T>(texts(big).a);
    const std::vector<T> b = values<T>(texts(big).b);
    std::size_t i = 0;
    const std::size_t before = kestrel::bench::allocationCount();
    for (auto _ : state) {
        const std::size_t k = i++ % kCount;
        T product = a[k] * b[k];
        benchmark::DoNotOptimize(product);
    }
    countAllocations(state, before);
}

template <class T>
void Compare(benchmark::State& state, bool big)
{
    const std::vector<T> a = values<T>(texts(big).a);
    const std::vector<T> b = values<T>(texts(big).b);
    std::size_t i = 0;
    const std::size_t before = kestrel::bench::allocationCount();
    for (auto _ : state) {
        const std::size_t k = i++ % kCount;
        benchmark::DoNotOptimize(less(a[k], b[k]));
    }
    countAllocations(state, before);
}

// The same loop over plain 64-bit integers: what the harness itself costs per comparison,
// a floor that no decimal type can go below.
void CompareLoopFloor(benchmark::State& state)
{
    std::mt19937_64 random(44);
    std::vector<std::int64_t> a(kCount);
    std::vector<std::int64_t> b(kCount);
    for (std::size_t k = 0; k < kCount; ++k) {
        a[k] = std::int64_t(random() >> 4);
        b[k] = std::int64_t(random() >> 4);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ % kCount;
        benchmark::DoNotOptimize(a[k] < b[k]);
    }
}

template <class T>
void ToString(benchmark::State& state, bool big)
{
    const std::vector<T> a = values<T>(texts(big).a);
    std::size_t i = 0;
    const std::size_t before = kestrel::bench::allocationCount();
    for (auto _ : state) {
        std::string text = toText(a[i++ % kCount]);
        benchmark::DoNotOptimize(text);
    }
    countAllocations(state, before);
}

template <class T>
void registerType(const std::string& name, bool big)
{
    const std::string suffix = "/" + name + (big ? "/big" : "");
    benchmark::RegisterBenchmark(("Parse" + suffix).c_str(), Parse<T>, big);
    benchmark::RegisterBenchmark(("Add" + suffix).c_str(), Add<T>, big);
    benchmark::RegisterBenchmark(("Multiply" + suffix).c_str(), Multiply<T>, big);
    benchmark::RegisterBenchmark(("Compare" + suffix).c_str(), Compare<T>, big);
    benchmark::RegisterBenchmark(("ToString" + suffix).c_str(), ToString<T>, big);
}

const bool g_registered = [] {
    for (const bool big : { false, true }) {
        registerType<BigDecimal>("BigDecimal", big);
        registerType<DecFloat>("cpp_dec_float_50", big);
        registerType<mpq_class>("mpq_class", big);
    }
    benchmark::RegisterBenchmark("Compare/int64_loop_floor", CompareLoopFloor);
    return true;
}();

} // namespace
