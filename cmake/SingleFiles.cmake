# Single-file sources: for every executable made with checker_add_executable,
# build/single/NAME.cpp holds its whole source (the project's static
# libraries it links, then its own files), written by make_single_file.cmake
# at build time. `cmake --build build --target single-files` writes them.
#
# The list of executables is kept in the global property CHECKER_EXECUTABLES,
# so checker_single_files() must run after the last executable is added.

set(CHECKER_SINGLE_DIR ${CMAKE_BINARY_DIR}/single)
# Where the build puts what it compiles from those files, for the tests.
set(CHECKER_SINGLE_BIN_DIR ${CMAKE_BINARY_DIR}/tests/single)
# The Windows suite (tests/CMakeLists.txt) and the cross-build compile them
# with MinGW-w64, statically, into .exe files.
if(CHECKER_EXE_DIR OR WIN32)
  set(CHECKER_SINGLE_SUFFIX .exe)
else()
  set(CHECKER_SINGLE_SUFFIX "")
endif()
set(_checker_single_script ${CMAKE_CURRENT_LIST_DIR}/make_single_file.cmake)
set(_checker_single_compile_script ${CMAKE_CURRENT_LIST_DIR}/compile_single_file.cmake)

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

# The cells of the matrix that the build compiles every single file in: a
# compiler, a standard and an optimisation level each. Graders compile a
# checker's source with their own compiler and flags, from C++11 on, and
# Hydro at -O0, where a constant that needs a definition of its own fails
# to link; -O2 is where GCC's flow warnings show. The first cell (the first
# compiler, C++11, -O2) is the one whose programs the full tables run on.
set(CHECKER_SINGLE_STANDARDS "c++11" "c++14" "c++17" "c++20|c++2a" "c++23|c++2b")
set(CHECKER_SINGLE_LEVELS -O0 -O2)
# Where MinGW-w64 compiles them (the Windows suite), each standard at -O0,
# where the Windows platform layer, which nothing else compiles, would fail
# to link; -O2 (GCC's flow warnings) in the first cell alone, as the Linux
# cells have the rest of the same code at -O2.
if(CHECKER_EXE_DIR)
  set(_checker_single_levels_after_first -O0)
elseif(WIN32)
  # A cross-build's own tests: its compiler is the Windows suite's, whose
  # cells that suite compiles.
  set(_checker_single_levels_after_first "")
else()
  set(_checker_single_levels_after_first ${CHECKER_SINGLE_LEVELS})
endif()
# Off by default, for a first build that is quick; CI turns it on.
option(CHECKER_SINGLE_MATRIX
  "Compile the single-file sources in every cell (each compiler, C++11 to C++23, -O0 and -O2), not in the first alone"
  OFF)

# The compilers, as LABEL=PATH: g++ and clang++ on this system, or, for the
# Windows suite, MinGW-w64's g++ (the files must cross-compile too). A
# cross-build's own tests run them compiled with its compiler, in the first cell.
function(_checker_single_compilers result)
  set(found "")
  if(CHECKER_EXE_DIR)
    find_program(CHECKER_SINGLE_MINGW_GXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ REQUIRED)
    list(APPEND found "mingw-g++=${CHECKER_SINGLE_MINGW_GXX}")
  elseif(WIN32)
    list(APPEND found "g++=${CMAKE_CXX_COMPILER}")
  else()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      set(CHECKER_SINGLE_GXX ${CMAKE_CXX_COMPILER})
    else()
      find_program(CHECKER_SINGLE_GXX g++)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      set(CHECKER_SINGLE_CLANGXX ${CMAKE_CXX_COMPILER})
    else()
      find_program(CHECKER_SINGLE_CLANGXX clang++)
    endif()
    if(CHECKER_SINGLE_GXX)
      list(APPEND found "g++=${CHECKER_SINGLE_GXX}")
    endif()
    if(CHECKER_SINGLE_CLANGXX)
      list(APPEND found "clang++=${CHECKER_SINGLE_CLANGXX}")
    else()
      message(STATUS "No clang++: the single-file sources are compiled with g++ alone")
    endif()
  endif()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# The cells, once: the global property CHECKER_SINGLE_CELLS lists their
# labels (g++-c++11-O0), the first cell's first, and CHECKER_SINGLE_CELL_<label>
# holds the compiler, the directory of its programs and the flags. A
# standard is spelt as the compiler takes it (clang 14 knows C++23 as
# c++2b); one that the compiler does not know at all is left out, and said
# so. Without CHECKER_SINGLE_MATRIX, the first cell alone.
function(checker_single_cells result)
  get_property(done GLOBAL PROPERTY CHECKER_SINGLE_CELLS_DONE)
  if(NOT done)
    set_property(GLOBAL PROPERTY CHECKER_SINGLE_CELLS_DONE TRUE)
    set(first "")
    set(others "")
    set(static "")
    if(CHECKER_EXE_DIR OR WIN32)
      set(static -static)
    endif()
    # Without it, a file's warnings fail its test single_file_compiles.*.
    set(werror "")
    if(CHECKER_WERROR)
      set(werror -Werror)
    endif()
    _checker_single_compilers(compilers)
    foreach(compiler IN LISTS compilers)
      string(REGEX REPLACE "=.*" "" name "${compiler}")
      string(REGEX REPLACE "^[^=]*=" "" cxx "${compiler}")
      foreach(standard IN LISTS CHECKER_SINGLE_STANDARDS)
        string(REPLACE "|" ";" spellings "${standard}")
        list(GET spellings 0 canonical)
        if(NOT CHECKER_SINGLE_MATRIX AND NOT (first STREQUAL "" AND canonical STREQUAL "c++11"))
          continue()
        endif()
        # Asked once per build tree, so that configuring again, as the
        # README's test command does, starts no compiler.
        string(MAKE_C_IDENTIFIER "CHECKER_SINGLE_STD_${cxx}_${canonical}" known)
        if(NOT DEFINED ${known})
          set(spelt "")
          foreach(spelling IN LISTS spellings)
            execute_process(COMMAND ${cxx} -std=${spelling} -x c++ -fsyntax-only /dev/null
              RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
            if(NOT failed)
              set(spelt ${spelling})
              break()
            endif()
          endforeach()
          set(${known} "${spelt}" CACHE INTERNAL "How ${cxx} spells -std=${canonical}, empty if it knows none")
        endif()
        set(spelt "${${known}}")
        if(spelt STREQUAL "")
          message(STATUS "${cxx} knows no -std=${canonical}: the single files are not compiled at it")
          continue()
        endif()
        foreach(level IN LISTS CHECKER_SINGLE_LEVELS)
          string(REPLACE "-" "" level_name ${level})
          set(label ${name}-${canonical}-${level_name})
          set(dir ${CHECKER_SINGLE_BIN_DIR}/${label})
          if(first STREQUAL "" AND canonical STREQUAL "c++11" AND level STREQUAL "-O2")
            set(first ${label})
            set(dir ${CHECKER_SINGLE_BIN_DIR})
          elseif(CHECKER_SINGLE_MATRIX AND level IN_LIST _checker_single_levels_after_first)
            list(APPEND others ${label})
          else()
            continue()
          endif()
          set_property(GLOBAL PROPERTY CHECKER_SINGLE_CELL_${label}
            "${cxx}" "${dir}" -std=${spelt} ${level} ${CHECKER_WARNINGS} ${werror} ${static})
        endforeach()
      endforeach()
    endforeach()
    if(first STREQUAL "")
      set(others "")
    endif()
    set_property(GLOBAL PROPERTY CHECKER_SINGLE_CELLS ${first} ${others})
  endif()
  get_property(labels GLOBAL PROPERTY CHECKER_SINGLE_CELLS)
  set(${result} ${labels} PARENT_SCOPE)
endfunction()

# The fixture that one program compiled in one cell sets up: the first
# cell's keep the names they had before there was a matrix (single_NAME,
# from the test single_file_compiles.NAME), which the full tables need.
function(checker_single_fixture label name result)
  checker_single_cells(labels)
  list(GET labels 0 first)
  if(label STREQUAL first)
    set(${result} single_${name} PARENT_SCOPE)
  else()
    set(${result} single.${label}.${name} PARENT_SCOPE)
  endif()
endfunction()

# Defines the single-files target and, with tests on, for each cell the
# target single-programs, which compiles each executable's file alone, with
# the build's warnings, into the cell's directory (checker_single_cells),
# and one test per file that wants the compile to have said nothing (the
# fixture of the tests that run what it made: checker_single_fixture).
# They are compiled by the build, again only when their file or the cell's
# flags change, so that running the tests again compiles nothing.
function(checker_single_files)
  get_property(executables GLOBAL PROPERTY CHECKER_EXECUTABLES)
  set(outputs "")
  set(written "")
  foreach(name IN LISTS executables)
    set(walked "")
    _checker_library_sources(${name} walked libraries)
    _checker_own_sources(${name} own)
    string(REPLACE ";" "|" own "${own}")
    string(REPLACE ";" "|" libraries "${libraries}")
    set(out ${CHECKER_SINGLE_DIR}/${name}.cpp)
    list(APPEND written ${out})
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
    BYPRODUCTS ${written}
    COMMENT "Writing the single-file sources in ${CHECKER_SINGLE_DIR}"
    VERBATIM)

  if(NOT BUILD_TESTING)
    return()
  endif()
  checker_single_cells(labels)
  if(NOT labels)
    message(STATUS "No g++: the single-file sources are written but not compiled for the tests")
    return()
  endif()
  list(GET labels 0 first)
  set(programs "")
  foreach(label IN LISTS labels)
    get_property(cell GLOBAL PROPERTY CHECKER_SINGLE_CELL_${label})
    list(GET cell 0 cxx)
    list(GET cell 1 dir)
    list(SUBLIST cell 2 -1 flags)
    file(MAKE_DIRECTORY ${dir})
    # The compiler and flags, rewritten only when they change: what is
    # compiled with them depends on it.
    set(said_dir ${CMAKE_BINARY_DIR}/CMakeFiles/single-programs/${label})
    file(GENERATE OUTPUT ${said_dir}/flags CONTENT "${cxx} ${flags}\n")
    string(REPLACE ";" "|" compile "${cxx};${flags}")
    foreach(name IN LISTS executables)
      set(program ${dir}/${name}${CHECKER_SINGLE_SUFFIX})
      set(said ${said_dir}/${name}.log)
      add_custom_command(OUTPUT ${program}
        COMMAND ${CMAKE_COMMAND} "-DCOMMAND=${compile}|${CHECKER_SINGLE_DIR}/${name}.cpp|-o|${program}"
                -DLOG=${said} -P ${_checker_single_compile_script}
        DEPENDS ${CHECKER_SINGLE_DIR}/${name}.cpp ${said_dir}/flags ${_checker_single_compile_script}
        BYPRODUCTS ${said}
        WORKING_DIRECTORY ${dir}
        COMMENT "Compiling single/${name}.cpp (${label})"
        VERBATIM)
      list(APPEND programs ${program})
      checker_single_fixture(${label} ${name} fixture)
      if(label STREQUAL first)
        set(test single_file_compiles.${name})
      else()
        set(test single_file_compiles.${label}.${name})
      endif()
      add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -E cat ${said})
      set_tests_properties(${test} PROPERTIES FIXTURES_SETUP ${fixture} FAIL_REGULAR_EXPRESSION ".")
    endforeach()
  endforeach()
  add_custom_target(single-programs ALL DEPENDS ${programs})
  add_dependencies(single-programs single-files)
endfunction()
