kestrel_benchmark(frame_bench ${CMAKE_CURRENT_SOURCE_DIR}/frame_bench.cpp LIBS f2_core f2_core_testing)
