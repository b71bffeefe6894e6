# Single-file sources: for every executable made with checker_add_executable,
# build/single/NAME.cpp holds its whole source (the project's static
# libraries it links, then its own files), written by make_single_file.cmake
# at build time. `cmake --build build --target single-files` writes them.
#
# The list of executables is kept in the global property CHECKER_EXECUTABLES,
# so checker_single_files() must run after the last executable is added.

set(CHECKER_SINGLE_DIR ${CMAKE_BINARY_DIR}/single)
# Where the tests put what they compile from those files.
set(CHECKER_SINGLE_BIN_DIR ${CMAKE_BINARY_DIR}/tests/single)
set(_checker_single_script ${CMAKE_CURRENT_LIST_DIR}/make_single_file.cmake)

# The .cpp files of `target`, absolute, after those of the project libraries
# it links (depth first, each library once).
function(_checker_single_sources target result)
  get_property(seen GLOBAL PROPERTY _checker_single_seen)
  if(target IN_LIST seen)
    set(${result} "" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _checker_single_seen ${target})

  set(files "")
  get_target_property(libraries ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libraries interface)
    if(NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(imported ${lib} IMPORTED)
    get_target_property(type ${lib} TYPE)
    if(imported OR NOT type MATCHES "^(STATIC|OBJECT|INTERFACE)_LIBRARY$")
      message(FATAL_ERROR "single-files: ${target} links ${lib}, which cannot go into one source file")
    endif()
    _checker_single_sources(${lib} lib_files)
    list(APPEND files ${lib_files})
  endforeach()

  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<")
        message(FATAL_ERROR "single-files: ${target}: a generator expression in its sources: ${source}")
      endif()
      if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
      list(APPEND files ${path})
    endforeach()
  endif()
  set(${result} ${files} PARENT_SCOPE)
endfunction()

# Defines the single-files target and, with tests on, one test per
# executable that compiles its file alone with g++ -std=c++17 -O2 into
# CHECKER_SINGLE_BIN_DIR (the fixture single_NAME, for tests that run it).
function(checker_single_files)
  get_property(executables GLOBAL PROPERTY CHECKER_EXECUTABLES)
  set(outputs "")
  foreach(name IN LISTS executables)
    set_property(GLOBAL PROPERTY _checker_single_seen "")
    _checker_single_sources(${name} files)
    string(REPLACE ";" "|" files "${files}")
    set(out ${CHECKER_SINGLE_DIR}/${name}.cpp)
    # No OUTPUT dependencies to go stale: the script runs on every build of
    # the target and rewrites a file only when its text changes.
    list(APPEND outputs
      COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DOUTPUT=${out} -DSOURCES=${files}
              "-DINCLUDE_DIRS=${PROJECT_SOURCE_DIR}|${CMAKE_BINARY_DIR}/generated"
              -DROOT=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
              -P ${_checker_single_script})
  endforeach()
  add_custom_target(single-files
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CHECKER_SINGLE_DIR}
    ${outputs}
    COMMENT "Writing the single-file sources in ${CHECKER_SINGLE_DIR}"
    VERBATIM)

  if(NOT BUILD_TESTING)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(gxx ${CMAKE_CXX_COMPILER})
  else()
    find_program(CHECKER_SINGLE_GXX g++)
    set(gxx ${CHECKER_SINGLE_GXX})
  endif()
  if(NOT gxx)
    message(STATUS "No g++: the single-file sources are written but not compiled by the tests")
    return()
  endif()
  file(MAKE_DIRECTORY ${CHECKER_SINGLE_BIN_DIR})
  foreach(name IN LISTS executables)
    add_test(NAME single_file_compiles.${name}
      COMMAND ${gxx} -std=c++17 -O2 ${CHECKER_SINGLE_DIR}/${name}.cpp -o ${CHECKER_SINGLE_BIN_DIR}/${name}
      WORKING_DIRECTORY ${CHECKER_SINGLE_BIN_DIR})
    set_tests_properties(single_file_compiles.${name} PROPERTIES FIXTURES_SETUP single_${name} TIMEOUT 120)
  endforeach()
endfunction()
