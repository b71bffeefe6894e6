# cmake -DOBJDUMP=... -DEXE_DIR=... -P check_stack_vectors.cmake
#
# Fails if an .exe at the top of EXE_DIR moves a 32- or 64-byte vector to
# or from the stack with an aligned move. On 64-bit Windows, GCC keeps the
# stack aligned to 16 bytes only, so such a move of a spilled AVX2 or
# AVX-512 register can fault at random (GCC bug 54412). The vector paths
# spill nothing today; this keeps it so. (The flag that would make every
# move unaligned, -Wa,-muse-unaligned-vector-move, cannot reach a grader
# that compiles a single-file source with its own command.)
cmake_minimum_required(VERSION 3.16)
if(NOT OBJDUMP OR NOT EXE_DIR)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=PATH -DEXE_DIR=DIR -P check_stack_vectors.cmake")
endif()
file(GLOB exes "${EXE_DIR}/*.exe")
if(NOT exes)
  message(FATAL_ERROR "no .exe files in ${EXE_DIR}")
endif()
set(bad "")
foreach(exe IN LISTS exes)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${exe} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -d ${exe} failed")
  endif()
  string(REGEX MATCHALL "vmov(dqa|dqa32|dqa64|aps|apd)[ \t]+[^\n]*%[yz]mm[^\n]*" moves "${dump}")
  set(on_stack 0)
  foreach(move IN LISTS moves)
    if(move MATCHES "\\(%r[sb]p")
      string(APPEND bad "\n  ${exe}: ${move}")
      math(EXPR on_stack "${on_stack} + 1")
    endif()
  endforeach()
  list(LENGTH moves count)
  get_filename_component(name ${exe} NAME)
  message(STATUS "${name}: ${count} aligned 32/64-byte moves, ${on_stack} on the stack")
endforeach()
if(bad)
  message(FATAL_ERROR "aligned vector moves on the stack:${bad}")
endif()
