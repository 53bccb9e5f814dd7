kestrel_benchmark(timer_bench ${CMAKE_CURRENT_SOURCE_DIR}/timer_bench.cpp LIBS mv_utils)
