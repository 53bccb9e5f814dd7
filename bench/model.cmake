kestrel_benchmark(model_bench ${CMAKE_CURRENT_SOURCE_DIR}/model_bench.cpp LIBS f2_model)
kestrel_benchmark(model_follow_bench ${CMAKE_CURRENT_SOURCE_DIR}/model_follow_bench.cpp LIBS f2_model)
