# cmake -DBINARY=FILE -DTEXT=STRING -P binary_has_text.cmake: fails unless
# FILE holds STRING among its printable strings, as `strings FILE` shows them.
file(STRINGS "${BINARY}" found REGEX "${TEXT}")
if(NOT found)
  message(FATAL_ERROR "${BINARY} does not carry \"${TEXT}\"")
endif()
message(STATUS "${BINARY}: ${found}")
