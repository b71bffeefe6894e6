# Compiles one single-file source, as the build does for each cell of
# checker_single_cells, and keeps what the compiler said:
#
#   cmake "-DCOMMAND=g++|-std=c++11|...|checker.cpp|-o|checker" -DLOG=checker.log \
#         -P compile_single_file.cmake
#
# A failed compile fails the build. Its warnings (errors only with -Werror
# among the flags) go to LOG, which the test single_file_compiles.* wants
# empty: so the files' warnings fail the tests of a build without
# CHECKER_WERROR too, and a rerun of the tests compiles nothing.

string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command} RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
file(WRITE ${LOG} "${said}")
if(failed)
  message(FATAL_ERROR "${said}")
elseif(NOT said STREQUAL "")
  message("${said}")
endif()
