# Fails when one of FILES, Windows executables or DLLs, imports a DLL other than Windows's own
# (the address waits' API set among them) or bass.dll, which ships beside the program: MinGW's
# runtime (libgcc, libstdc++, winpthread) and the sound libraries are linked statically.
#
#   cmake -DOBJDUMP=<objdump> -DFILES=<file>;<file> -P windows_imports.cmake
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  message(STATUS "${file}: ${imports}")
  foreach(import IN LISTS imports)
    if(NOT import MATCHES "^DLL Name: (KERNEL32|msvcrt|ole32|AVRT|USER32|GDI32|comdlg32|ADVAPI32|SHELL32|SETUPAPI|POWRPROF|api-ms-win-core-synch-l1-2-0|bass)\\.dll$")
      message(SEND_ERROR "${file} imports a DLL that is not Windows's own: ${import}")
    endif()
  endforeach()
endforeach()
