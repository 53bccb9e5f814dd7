kestrel_benchmark(features_bench ${CMAKE_CURRENT_SOURCE_DIR}/features_bench.cpp LIBS services_features)
kestrel_benchmark(analytics_bench ${CMAKE_CURRENT_SOURCE_DIR}/analytics_bench.cpp LIBS services_analytics Kestrel::rapidjson)
