kestrel_benchmark(features_bench ${CMAKE_CURRENT_SOURCE_DIR}/features_bench.cpp LIBS services_features)
kestrel_benchmark(analytics_bench ${CMAKE_CURRENT_SOURCE_DIR}/analytics_bench.cpp LIBS services_analytics Kestrel::rapidjson)
kestrel_benchmark(registry_bench ${CMAKE_CURRENT_SOURCE_DIR}/registry_bench.cpp LIBS services_registry)
kestrel_benchmark(command_request_bench ${CMAKE_CURRENT_SOURCE_DIR}/command_request_bench.cpp LIBS services_wsapi Kestrel::rapidjson)
