# Decimal numbers beside Boost.Multiprecision's cpp_dec_float_50 and GMP's rationals.
kestrel_benchmark(decimal_bench ${CMAKE_CURRENT_SOURCE_DIR}/decimal_bench.cpp LIBS tallycalc Kestrel::gmp Boost::headers)
