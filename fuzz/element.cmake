kestrel_fuzzer(transition_text_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/transition_text_fuzzer.cpp LIBS f2_transitions)
kestrel_fuzzer(margin_text_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/margin_text_fuzzer.cpp LIBS f2_element)
kestrel_fuzzer(class_text_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/class_text_fuzzer.cpp LIBS f2_element)
