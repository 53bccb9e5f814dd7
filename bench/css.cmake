# Style sheets: the style text parser over every sheet of the resource folder, beside RapidJSON
# parsing a JSON text of the same size.
kestrel_benchmark(css_bench ${CMAKE_CURRENT_SOURCE_DIR}/css_bench.cpp LIBS f2_core_css Kestrel::rapidjson)
target_compile_definitions(css_bench PRIVATE KESTREL_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/content/resources")
