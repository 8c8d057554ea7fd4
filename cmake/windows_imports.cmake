# Fails when one of FILES, Windows executables or DLLs, imports MinGW's runtime (libgcc,
# libstdc++, winpthread) or the sound libraries as DLLs: linked statically, they need nothing
# beside them but Windows's own DLLs.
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
    if(import MATCHES "lib(gcc|stdc\\+\\+|winpthread|sndfile|samplerate)")
      message(SEND_ERROR "${file} needs a DLL beside it: ${import}")
    endif()
  endforeach()
endforeach()
