# The Windows suite's Wine: a prefix of its own in the build tree, made once
# before the first test (the first run is slow and can fail), and one Wine
# server for the whole suite. A server that a test's own run started would
# inherit that run's descriptors and linger with them for seconds after it.
find_program(CHECKER_WINESERVER NAMES wineserver REQUIRED)
find_program(CHECKER_WINEBOOT NAMES wineboot REQUIRED)
find_program(CHECKER_MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
set(CHECKER_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)

# The runner the harness calls: Wine in that prefix, its own messages off,
# so that a program's stderr is the program's.
set(CHECKER_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
file(WRITE ${CMAKE_BINARY_DIR}/generated/wine-run
  "#!/bin/sh\n"
  "# Runs a Windows program under Wine, in the test suite's prefix.\n"
  "WINEPREFIX='${CHECKER_WINE_PREFIX}' WINEDEBUG=-all exec '${CHECKER_RUNNER_PATH}' \"$@\"\n")
file(COPY ${CMAKE_BINARY_DIR}/generated/wine-run DESTINATION ${CMAKE_BINARY_DIR}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(wine_env WINEPREFIX=${CHECKER_WINE_PREFIX} WINEDEBUG=-all
  WINESERVER=${CHECKER_WINESERVER} WINEBOOT=${CHECKER_WINEBOOT})
add_test(NAME wine.start COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wine-server.sh start)
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300 ENVIRONMENT "${wine_env}")
add_test(NAME wine.stop COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wine-server.sh stop)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60 ENVIRONMENT "${wine_env}")
