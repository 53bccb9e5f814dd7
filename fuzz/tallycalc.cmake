# Decimal numbers read from server and user text.
kestrel_fuzzer(decimal_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/decimal_fuzzer.cpp LIBS tallycalc)
