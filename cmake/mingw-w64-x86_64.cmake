# Cross-builds for 64-bit Windows with Debian's MinGW-w64 toolchain, in its posix-threads
# flavour: std::thread and std::mutex need it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VARDENKOL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VARDENKOL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARDENKOL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VARDENKOL_MINGW}-windres)

# Headers and libraries come from the MinGW root (and the prefixes a build adds), programs
# from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VARDENKOL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC's runtime and winpthread go inside each executable and DLL, so that they need only
# Windows's own DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
