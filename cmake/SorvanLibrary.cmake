# sorvan_library(NAME [GB2312] [FOLDERS dir...] [SOURCES file...]
#                [PUBLIC lib...] [PRIVATE lib...]): a static library of the
# given sources and of every .cpp file of the given folders (named from the
# source root). PUBLIC lists what its headers need, PRIVATE what only its
# sources call.
function(sorvan_library name)
  cmake_parse_arguments(ARG "GB2312" "" "FOLDERS;SOURCES;PUBLIC;PRIVATE" ${ARGN})
  set(srcs ${ARG_SOURCES})
  foreach(dir ${ARG_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC sv_source_root ${ARG_PUBLIC})
  if(ARG_PRIVATE)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE})
  endif()
  if(ARG_GB2312)
    sorvan_gb2312(${name})
  endif()
endfunction()
