kestrel_benchmark(vui_bench ${CMAKE_CURRENT_SOURCE_DIR}/vui_bench.cpp LIBS f2_ui Kestrel::rapidjson)
target_compile_definitions(vui_bench PRIVATE KESTREL_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/content/resources")
