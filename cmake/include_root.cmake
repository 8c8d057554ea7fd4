# Each product library is reached as "<folder>/<header>.h" from an include root that holds its
# own folder alone, so a target sees only the headers of what it links: core cannot include ui.
# The folder is named after the current source directory; DIRECTORY names where its headers
# stand when that is a subfolder (the audio library's are in src/).
function(vardenkol_include_root target)
  cmake_parse_arguments(PARSE_ARGV 1 ROOT "" "DIRECTORY" "")
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME folder)
  set(headers ${CMAKE_CURRENT_SOURCE_DIR})
  if(ROOT_DIRECTORY)
    set(headers ${CMAKE_CURRENT_SOURCE_DIR}/${ROOT_DIRECTORY})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${headers} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
