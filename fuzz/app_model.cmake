kestrel_fuzzer(expiration_schedule_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/expiration_schedule_fuzzer.cpp LIBS app_model)
kestrel_fuzzer(enum_names_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/enum_names_fuzzer.cpp LIBS app_model)
