kestrel_benchmark(json_bench ${CMAKE_CURRENT_SOURCE_DIR}/json_bench.cpp LIBS f2_json)
