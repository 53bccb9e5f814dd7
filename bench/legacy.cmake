kestrel_benchmark(legacy_json_bench ${CMAKE_CURRENT_SOURCE_DIR}/legacy_json_bench.cpp LIBS mv_utils Kestrel::rapidjson)
