kestrel_benchmark(format_bench ${CMAKE_CURRENT_SOURCE_DIR}/format_bench.cpp LIBS f2_l10n)
