kestrel_benchmark(http_cache_bench ${CMAKE_CURRENT_SOURCE_DIR}/http_cache_bench.cpp LIBS f2_http)
