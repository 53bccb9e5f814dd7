kestrel_fuzzer(property_list_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/property_list_fuzzer.cpp LIBS mv_io)
kestrel_fuzzer(colour_style_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/colour_style_fuzzer.cpp LIBS f2_core)
kestrel_fuzzer(version_uuid_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/version_uuid_fuzzer.cpp LIBS mv_unicode)
kestrel_fuzzer(websocket_address_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/websocket_address_fuzzer.cpp LIBS f2_websocket)
