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
# The Windows suite (tests/CMakeLists.txt) and the cross-build compile them
# with MinGW-w64, statically, into .exe files.
if(CHECKER_EXE_DIR OR WIN32)
  set(CHECKER_SINGLE_SUFFIX .exe)
else()
  set(CHECKER_SINGLE_SUFFIX "")
endif()
set(_checker_single_script ${CMAKE_CURRENT_LIST_DIR}/make_single_file.cmake)

# The .cpp files of `target` itself, absolute.
function(_checker_own_sources target result)
  set(files "")
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<")
        message(FATAL_ERROR "single-files: ${target}: a generator expression in its sources: ${source}")
      endif()
      if(source MATCHES "\\.(cpp|cc|cxx)$")
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
        list(APPEND files ${path})
      endif()
    endforeach()
  endif()
  set(${result} ${files} PARENT_SCOPE)
endfunction()

# The .cpp files of the project libraries that `target` links, depth first,
# each library once (`seen` names those already walked).
function(_checker_library_sources target seen result)
  set(files "")
  get_target_property(libraries ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libraries interface)
    if(NOT TARGET ${lib} OR lib IN_LIST ${seen})
      continue()
    endif()
    get_target_property(imported ${lib} IMPORTED)
    get_target_property(type ${lib} TYPE)
    if(imported OR NOT type MATCHES "^(STATIC|OBJECT|INTERFACE)_LIBRARY$")
      message(FATAL_ERROR "single-files: ${target} links ${lib}, which cannot go into one source file")
    endif()
    list(APPEND ${seen} ${lib})
    _checker_library_sources(${lib} ${seen} deeper)
    _checker_own_sources(${lib} own)
    list(APPEND files ${deeper} ${own})
  endforeach()
  set(${seen} ${${seen}} PARENT_SCOPE)
  set(${result} ${files} PARENT_SCOPE)
endfunction()

# Defines the single-files target and, with tests on, one test per
# executable that compiles its file alone with g++ -std=c++17 -O2 into
# CHECKER_SINGLE_BIN_DIR (the fixture single_NAME, for tests that run it).
function(checker_single_files)
  get_property(executables GLOBAL PROPERTY CHECKER_EXECUTABLES)
  set(outputs "")
  foreach(name IN LISTS executables)
    set(walked "")
    _checker_library_sources(${name} walked libraries)
    _checker_own_sources(${name} own)
    string(REPLACE ";" "|" own "${own}")
    string(REPLACE ";" "|" libraries "${libraries}")
    set(out ${CHECKER_SINGLE_DIR}/${name}.cpp)
    # No OUTPUT dependencies to go stale: the script runs on every build of
    # the target and rewrites a file only when its text changes.
    list(APPEND outputs
      COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DOUTPUT=${out} -DSOURCES=${own} -DLIBRARY_SOURCES=${libraries}
              "-DINCLUDE_DIRS=${PROJECT_SOURCE_DIR}|${CMAKE_BINARY_DIR}/generated"
              -DROOT=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
              -P ${_checker_single_script})
  endforeach()
  # In the default build: they are installed.
  add_custom_target(single-files ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CHECKER_SINGLE_DIR}
    ${outputs}
    COMMENT "Writing the single-file sources in ${CHECKER_SINGLE_DIR}"
    VERBATIM)

  if(NOT BUILD_TESTING)
    return()
  endif()
  set(flags -std=c++17 -O2)
  if(CHECKER_EXE_DIR)
    find_program(CHECKER_SINGLE_MINGW_GXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ REQUIRED)
    set(gxx ${CHECKER_SINGLE_MINGW_GXX})
    list(APPEND flags -static)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(gxx ${CMAKE_CXX_COMPILER})
    if(WIN32)
      list(APPEND flags -static)
    endif()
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
      COMMAND ${gxx} ${flags} ${CHECKER_SINGLE_DIR}/${name}.cpp -o ${CHECKER_SINGLE_BIN_DIR}/${name}${CHECKER_SINGLE_SUFFIX}
      WORKING_DIRECTORY ${CHECKER_SINGLE_BIN_DIR})
    set_tests_properties(single_file_compiles.${name} PROPERTIES FIXTURES_SETUP single_${name} TIMEOUT 120)
  endforeach()
endfunction()
