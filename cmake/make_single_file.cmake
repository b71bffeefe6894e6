# Writes one executable's whole source as a single C++11 file, for graders
# that compile the checker themselves and take exactly one file.
#
#   cmake -DNAME=checker -DOUTPUT=build/single/checker.cpp \
#         -DLIBRARY_SOURCES="a.cpp|b.cpp|..." -DSOURCES="main.cpp|..." \
#         -DINCLUDE_DIRS="dir|dir" -DROOT=source-dir -DVERSION=1.1.0 \
#         -P make_single_file.cmake
#
# SOURCES are the executable's own files, LIBRARY_SOURCES those of the
# libraries it links. As a linker takes from a static library only the
# objects a program calls, a library file is taken only when the program
# reaches the header it implements: the header it includes first (each
# .cpp includes its own header first), through the includes of the
# program's files and of the library files already taken. So the legacy
# checker's file holds none of the adapters' code.
#
# The .cpp files are concatenated in the order given, the library's first.
# Each quoted include
# is replaced by the header's text where it first appears (looked up next to
# the including file, then in INCLUDE_DIRS) and dropped after that, so the
# headers land once each, in the order the code needs them; `#pragma once`
# goes with them. System includes stay as they are. Lists are joined with
# `|` because a `;` would split them on the command line.
#
# Two things cannot be inlined once and stay right, and stop the script:
# a quoted include that is not found, and a header whose first include sits
# inside an #if (the next include, dropped, might be the one compiled).
#
# The file is rewritten only when its text changes, so that what is built
# from it is not rebuilt for nothing.

cmake_minimum_required(VERSION 3.16)

foreach(arg NAME OUTPUT SOURCES ROOT)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "make_single_file: -D${arg}=... is missing")
  endif()
endforeach()
string(REPLACE "|" ";" sources "${SOURCES}")
string(REPLACE "|" ";" library_sources "${LIBRARY_SOURCES}")
string(REPLACE "|" ";" include_dirs "${INCLUDE_DIRS}")

set_property(GLOBAL PROPERTY single_text "")
set_property(GLOBAL PROPERTY single_inlined "")

function(emit text)
  set_property(GLOBAL APPEND_STRING PROPERTY single_text "${text}")
endfunction()

# The path as the project names it: from the source tree, or from the build.
function(shown_path path result)
  file(RELATIVE_PATH rel "${ROOT}" "${path}")
  if(rel MATCHES "^\\.\\./")
    get_filename_component(rel "${path}" NAME)
  endif()
  set(${result} "${rel}" PARENT_SCOPE)
endfunction()

function(resolve header from_dir result)
  foreach(dir IN ITEMS "${from_dir}" ${include_dirs})
    if(EXISTS "${dir}/${header}" AND NOT IS_DIRECTORY "${dir}/${header}")
      get_filename_component(found "${dir}/${header}" REALPATH)
      set(${result} "${found}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} "" PARENT_SCOPE)
endfunction()

# The files a file includes with quotes, resolved, in the order written.
function(quoted_includes path result)
  file(READ "${path}" text)
  get_filename_component(dir "${path}" DIRECTORY)
  string(REGEX MATCHALL "\n[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"" lines "\n${text}")
  set(found_all "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*\"([^\"]+)\"$" "\\1" header "${line}")
    resolve("${header}" "${dir}" found)
    if(found STREQUAL "")
      shown_path("${path}" shown)
      message(FATAL_ERROR "make_single_file: ${shown}: cannot find \"${header}\"")
    endif()
    list(APPEND found_all "${found}")
  endforeach()
  set(${result} "${found_all}" PARENT_SCOPE)
endfunction()

# The library files the program needs, in the order given.
function(needed_library_files result)
  set(reached "")
  set(pending "")
  foreach(source IN LISTS sources)
    get_filename_component(source "${source}" REALPATH)
    list(APPEND pending "${source}")
  endforeach()
  set(candidates "")
  foreach(source IN LISTS library_sources)
    get_filename_component(source "${source}" REALPATH)
    list(APPEND candidates "${source}")
  endforeach()
  set(taken "")
  while(TRUE)
    # Every header reachable from the files taken so far.
    while(pending)
      list(POP_FRONT pending file)
      quoted_includes("${file}" headers)
      foreach(header IN LISTS headers)
        if(NOT header IN_LIST reached)
          list(APPEND reached "${header}")
          list(APPEND pending "${header}")
        endif()
      endforeach()
    endwhile()
    set(grew FALSE)
    foreach(candidate IN LISTS candidates)
      if(candidate IN_LIST taken)
        continue()
      endif()
      quoted_includes("${candidate}" headers)
      list(LENGTH headers count)
      set(own "")
      if(count GREATER 0)
        list(GET headers 0 own)
      endif()
      # A file that includes nothing of the project's cannot be told
      # apart: it is kept.
      if(count EQUAL 0 OR own IN_LIST reached)
        list(APPEND taken "${candidate}")
        list(APPEND pending "${candidate}")
        set(grew TRUE)
      endif()
    endforeach()
    if(NOT grew)
      break()
    endif()
  endwhile()
  set(kept "")
  foreach(candidate IN LISTS candidates)
    if(candidate IN_LIST taken)
      list(APPEND kept "${candidate}")
    endif()
  endforeach()
  set(${result} "${kept}" PARENT_SCOPE)
endfunction()

# Preprocessor conditionals still open at the end of `text`.
function(open_conditionals text result)
  string(REGEX MATCHALL "\n[ \t]*#[ \t]*if(n?def)?[ \t(!]" opened "${text}")
  string(REGEX MATCHALL "\n[ \t]*#[ \t]*endif" closed "${text}")
  list(LENGTH opened o)
  list(LENGTH closed c)
  math(EXPR depth "${o} - ${c}")
  set(${result} ${depth} PARENT_SCOPE)
endfunction()

function(expand path)
  shown_path("${path}" shown)
  file(READ "${path}" text)
  # A leading line end lets every pattern start at one; the file's own
  # last line end stays, so the next file starts on a line of its own.
  set(text "\n${text}")
  string(REGEX REPLACE "\n[ \t]*#[ \t]*pragma[ \t]+once[^\n]*" "" text "${text}")
  if(NOT text MATCHES "\n$")
    string(APPEND text "\n")
  endif()
  get_filename_component(dir "${path}" DIRECTORY)
  emit("\n// ---- ${shown} ----")
  set(done "")
  while(TRUE)
    string(REGEX MATCH "\n[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"[^\n]*" line "${text}")
    if(line STREQUAL "")
      break()
    endif()
    set(header "${CMAKE_MATCH_1}")
    string(FIND "${text}" "${line}" at)
    string(SUBSTRING "${text}" 0 ${at} before)
    string(LENGTH "${line}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${text}" ${after} -1 text)
    string(APPEND done "${before}")
    emit("${before}")

    resolve("${header}" "${dir}" found)
    if(found STREQUAL "")
      message(FATAL_ERROR "make_single_file: ${shown}: cannot find \"${header}\"")
    endif()
    get_property(inlined GLOBAL PROPERTY single_inlined)
    if(found IN_LIST inlined)
      continue()
    endif()
    open_conditionals("${done}" depth)
    if(depth GREATER 0)
      message(FATAL_ERROR "make_single_file: ${shown}: \"${header}\" is first included inside an #if; "
                          "include it unconditionally, or earlier")
    endif()
    set_property(GLOBAL APPEND PROPERTY single_inlined "${found}")
    expand("${found}")
    emit("\n// ---- ${shown} (continued) ----")
  endwhile()
  emit("${text}")
endfunction()

set(version "")
if(DEFINED VERSION)
  set(version " ${VERSION}")
endif()
emit("// quillbridge checker${version}: the whole source of `${NAME}`, in one file.
// Made by the build from the project's sources; edit those, not this.
// Build: g++ -std=c++11 -O2 ${NAME}.cpp -o ${NAME} (or any later standard)
")
needed_library_files(library_files)
foreach(source IN LISTS library_files sources)
  get_filename_component(source "${source}" REALPATH)
  expand("${source}")
endforeach()

get_property(text GLOBAL PROPERTY single_text)
string(REGEX MATCH "\n[ \t]*#[ \t]*include[ \t]*\"[^\"]*\"" left "${text}")
if(NOT left STREQUAL "")
  message(FATAL_ERROR "make_single_file: a quoted include is left:${left}")
endif()
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
