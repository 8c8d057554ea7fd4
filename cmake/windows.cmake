# The Windows build, cross-built here with MinGW-w64: the audio library, the program on
# Win32's own window (Debian ships no Qt for Windows) and the tests, which run under wine.

# libsndfile and libsamplerate from Debian's own sources, built once into this tree.
set(VARDENKOL_WINDOWS_LIBRARIES ${CMAKE_BINARY_DIR}/windows-libraries)
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-libraries ${VARDENKOL_WINDOWS_LIBRARIES}
          ${CMAKE_TOOLCHAIN_FILE}
  RESULT_VARIABLE libraries_result)
if(NOT libraries_result EQUAL 0)
  message(FATAL_ERROR "libsndfile and libsamplerate for Windows could not be built")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${VARDENKOL_WINDOWS_LIBRARIES})
set(ENV{PKG_CONFIG_LIBDIR} ${VARDENKOL_WINDOWS_LIBRARIES}/lib/pkgconfig)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)

include(cmake/include_root.cmake)
enable_language(RC)
include(cmake/windows_resources.cmake)
add_subdirectory(bass)
add_subdirectory(src/core)
add_subdirectory(src/text)
add_subdirectory(src/layout)
add_subdirectory(src/audio)
add_subdirectory(src/link)
add_subdirectory(src/config)
add_subdirectory(src/ui)
add_subdirectory(src/journal)
add_subdirectory(src/service)
add_subdirectory(src/app)
add_subdirectory(tools/vardenkol-check)

# The benchmarks' SDL_mixer player, on SDL2 and SDL2_mixer from Debian's sources: asked for,
# since their build adds about a minute to a fresh tree's first configure.
option(VARDENKOL_WINDOWS_SDL "Build the benchmarks' SDL_mixer player for WASAPI" OFF)
if(VARDENKOL_WINDOWS_SDL)
  set(VARDENKOL_WINDOWS_SDL_LIBRARIES ${CMAKE_BINARY_DIR}/windows-sdl)
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-libraries --sdl ${VARDENKOL_WINDOWS_SDL_LIBRARIES}
            ${CMAKE_TOOLCHAIN_FILE}
    RESULT_VARIABLE sdl_result)
  if(NOT sdl_result EQUAL 0)
    message(FATAL_ERROR "SDL2 and SDL2_mixer for Windows could not be built")
  endif()
  add_subdirectory(bench/windows)
endif()

include(CTest)
if(BUILD_TESTING)
  # GoogleTest from the source that Debian's googletest package ships.
  set(INSTALL_GTEST OFF)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_subdirectory(tests)
endif()
