# gzip -9n IN into OUT (no name, no time stamp: the same bytes on every
# build), as Debian wants a man page. Run with cmake -P:
#   -DIN=FILE -DOUT=FILE.gz -DGZIP=gzip
execute_process(COMMAND "${GZIP}" -9nc "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${GZIP} failed on ${IN}")
endif()
