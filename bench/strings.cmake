kestrel_benchmark(string_bench ${CMAKE_CURRENT_SOURCE_DIR}/string_bench.cpp LIBS mv_utils)
