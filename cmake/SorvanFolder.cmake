# sorvan_folder_library(NAME [GB2312] [DEPS lib...]): a static library of every
# .cpp file of the calling folder.
function(sorvan_folder_library name)
  cmake_parse_arguments(ARG "GB2312" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(ARG_GB2312)
    sorvan_gb2312(${name})
  endif()
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()
