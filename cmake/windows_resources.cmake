# The resources a Windows executable of the installation carries: its icon, which Explorer,
# the taskbar and a shortcut show, and its version, whose description Task Manager shows as
# the program's name. The version is the project's own.
#
#   vardenkol_windows_resources(<target> DESCRIPTION <text>)
function(vardenkol_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 resource "" "DESCRIPTION" "")
  set(VARDENKOL_RESOURCE_DESCRIPTION "${resource_DESCRIPTION}")
  set(VARDENKOL_RESOURCE_NAME "$<TARGET_FILE_BASE_NAME:${target}>")
  set(VARDENKOL_RESOURCE_ICON "${PROJECT_SOURCE_DIR}/packaging/windows/vardenkol-audio-control.ico")
  set(VARDENKOL_RESOURCE_PATCH 0)
  if(PROJECT_VERSION_PATCH)
    set(VARDENKOL_RESOURCE_PATCH ${PROJECT_VERSION_PATCH})
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_resources.rc.in
    ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc.in @ONLY)
  # The file's base name is known at generation time only.
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc
    INPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc.in)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
endfunction()
