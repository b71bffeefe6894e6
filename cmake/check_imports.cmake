# cmake -DOBJDUMP=... -DEXE_DIR=... -P check_imports.cmake
#
# Fails unless every .exe at the top of EXE_DIR imports only DLLs that every
# Windows system has. A MinGW runtime DLL (libstdc++-6.dll,
# libgcc_s_seh-1.dll, libwinpthread-1.dll) means a build that is not static:
# it would not start on a grader without MinGW.
cmake_minimum_required(VERSION 3.16)
if(NOT OBJDUMP OR NOT EXE_DIR)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=PATH -DEXE_DIR=DIR -P check_imports.cmake")
endif()
file(GLOB exes "${EXE_DIR}/*.exe")
if(NOT exes)
  message(FATAL_ERROR "no .exe files in ${EXE_DIR}")
endif()
set(system_dlls kernel32.dll msvcrt.dll ucrtbase.dll ntdll.dll advapi32.dll user32.dll shell32.dll
    ws2_32.dll bcrypt.dll)
set(bad "")
foreach(exe IN LISTS exes)
  execute_process(COMMAND ${OBJDUMP} -p ${exe} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${exe} failed")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
  if(NOT names)
    message(FATAL_ERROR "${exe}: no imports found; is this a PE file?")
  endif()
  set(dlls "")
  foreach(line IN LISTS names)
    string(REGEX REPLACE "DLL Name: *" "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" lower)
    list(APPEND dlls ${dll})
    # The C runtime's API sets (api-ms-win-crt-*.dll) are part of Windows 10.
    if(NOT lower IN_LIST system_dlls AND NOT lower MATCHES "^api-ms-win-")
      string(APPEND bad "\n  ${exe} imports ${dll}")
    endif()
  endforeach()
  get_filename_component(name ${exe} NAME)
  message(STATUS "${name}: ${dlls}")
endforeach()
if(bad)
  message(FATAL_ERROR "not a system DLL:${bad}")
endif()
