include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# The rank of `folder` in SORVAN_LAYERS (0 at the bottom) into `out`; -1 when
# the folder has no layer.
function(sorvan_layer_rank folder out)
  set(rank 0)
  foreach(layer ${SORVAN_LAYERS})
    string(REPLACE " " ";" folders "${layer}")
    if(folder IN_LIST folders)
      set(${out} ${rank} PARENT_SCOPE)
      return()
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

# sorvan_include_dir(TARGET HEADER...): gives TARGET an include directory of
# its own that holds exactly these headers (paths from the source root), as
# links to the sources. A target that links TARGET sees them, and only them,
# under the names the sources use ("platform/platform.h"); nothing else of the
# tree is on its include path, so PUBLIC and PRIVATE links decide what a
# library's users may include.
function(sorvan_include_dir target)
  set(dir ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(header ${ARGN})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${header})
      message(FATAL_ERROR "${target}: no header ${header}")
    endif()
    get_filename_component(sub ${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir}/${sub})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${dir}/${header} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${dir})
  else()
    target_include_directories(${target} PUBLIC ${dir})
  endif()
endfunction()

# The headers of the given folders, as paths from the source root.
function(sorvan_folder_headers out)
  set(found "")
  foreach(dir ${ARGN})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
         ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.inc)
    list(APPEND found ${headers})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# sorvan_library(NAME [GB2312] [FOLDERS dir...] [SOURCES file...] [HEADERS file...]
#                [PUBLIC lib...] [PRIVATE lib...]): a static library of the
# given sources and of every .cpp file of the given folders (named from the
# source root). Its include directory holds the headers of those folders, or
# with SOURCES the HEADERS named beside them. PUBLIC lists what its headers
# need, PRIVATE what only its sources call; a library links only libraries of
# its own layer and the layers below (cmake/layers.cmake).
function(sorvan_library name)
  cmake_parse_arguments(ARG "GB2312" "" "FOLDERS;SOURCES;HEADERS;PUBLIC;PRIVATE" ${ARGN})
  set(srcs ${ARG_SOURCES})
  foreach(dir ${ARG_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  sorvan_folder_headers(headers ${ARG_FOLDERS})
  file(RELATIVE_PATH here ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(h ${ARG_HEADERS})
    list(APPEND headers ${here}/${h})
  endforeach()
  if(ARG_FOLDERS)
    list(GET ARG_FOLDERS 0 folder)
  else()
    set(folder ${here})
  endif()
  string(REGEX REPLACE "/.*" "" folder "${folder}")

  add_library(${name} STATIC ${srcs})
  sorvan_include_dir(${name} ${headers})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC})
  if(ARG_PRIVATE)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE})
  endif()
  if(ARG_GB2312)
    sorvan_gb2312(${name})
  endif()

  sorvan_layer_rank(${folder} rank)
  if(rank LESS 0)
    message(FATAL_ERROR "${name}: folder ${folder}/ has no layer in cmake/layers.cmake")
  endif()
  set_property(TARGET ${name} PROPERTY SORVAN_LAYER ${rank})
  set_property(TARGET ${name} PROPERTY SORVAN_FOLDER ${folder})
  set_property(TARGET ${name} PROPERTY SORVAN_LINKS ${ARG_PUBLIC} ${ARG_PRIVATE})
  set_property(GLOBAL APPEND PROPERTY SORVAN_LIBRARIES ${name})
endfunction()

# Every library links only libraries of its own layer and the layers below:
# checked once all are defined, since a link upwards names a library that a
# later folder defines.
function(sorvan_check_layers)
  get_property(libraries GLOBAL PROPERTY SORVAN_LIBRARIES)
  foreach(name ${libraries})
    get_target_property(rank ${name} SORVAN_LAYER)
    get_target_property(folder ${name} SORVAN_FOLDER)
    get_target_property(links ${name} SORVAN_LINKS)
    foreach(lib ${links})
      if(TARGET ${lib})
        get_target_property(lib_rank ${lib} SORVAN_LAYER)
        if(lib_rank AND lib_rank GREATER rank)
          get_target_property(lib_folder ${lib} SORVAN_FOLDER)
          message(FATAL_ERROR "${name} (${folder}/) links ${lib} (${lib_folder}/), a layer above it")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
