if(TARGET f2_renderer_shared_testing)
  kestrel_benchmark(effects_bench ${CMAKE_CURRENT_SOURCE_DIR}/effects_bench.cpp
                    LIBS f2_renderer_shared f2_renderer_shared_testing f2_renderer_testing mv_lua)
  target_compile_definitions(effects_bench PRIVATE KESTREL_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/content/resources")
endif()
kestrel_benchmark(metal_context_bench ${CMAKE_CURRENT_SOURCE_DIR}/metal_context_bench.cpp LIBS metal_device)
