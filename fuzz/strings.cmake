# String utilities: encodings, HTML text, quote-aware scanning and input masks.
kestrel_fuzzer(url_decode_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/url_decode_fuzzer.cpp LIBS mv_utils)
kestrel_fuzzer(html_text_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/html_text_fuzzer.cpp LIBS mv_utils)
kestrel_fuzzer(code_scan_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/code_scan_fuzzer.cpp LIBS mv_utils)
kestrel_fuzzer(mask_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/mask_fuzzer.cpp LIBS mv_utils)
