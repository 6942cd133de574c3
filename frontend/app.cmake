# The front ends as libraries (so tests can reach them) and the program.
find_package(ZLIB QUIET)

add_library(sv_frontend STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/options.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/console_echo.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/headless/png.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/headless/key_script.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/headless/headless_host.cpp)
target_include_directories(sv_frontend PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sv_frontend PUBLIC sorvan_core sv_screen sv_machine)
if(ZLIB_FOUND)
  target_link_libraries(sv_frontend PRIVATE ZLIB::ZLIB)
  target_compile_definitions(sv_frontend PRIVATE SORVAN_HAVE_ZLIB=1)
endif()

if(SORVAN_WITH_SDL)
  find_package(SDL2 QUIET CONFIG)
  if(TARGET SDL2::SDL2)
    set(sorvan_sdl_lib SDL2::SDL2)
  else()
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
      pkg_check_modules(SORVAN_SDL2 QUIET IMPORTED_TARGET sdl2)
    endif()
    if(NOT SORVAN_SDL2_FOUND)
      message(FATAL_ERROR "SDL2 not found: install libsdl2-dev, or configure with "
                          "-DSORVAN_WITH_SDL=OFF for a program that only runs headless.")
    endif()
    set(sorvan_sdl_lib PkgConfig::SORVAN_SDL2)
  endif()
  add_library(sv_frontend_sdl STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/sdl/keymap.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/sdl/sdl_host.cpp)
  target_include_directories(sv_frontend_sdl PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(sv_frontend_sdl PUBLIC sv_frontend ${sorvan_sdl_lib})
endif()

add_executable(sorvan ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
set_target_properties(sorvan PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_definitions(sorvan PRIVATE SORVAN_VERSION="${PROJECT_VERSION}")
if(SORVAN_WITH_SDL)
  target_link_libraries(sorvan PRIVATE sv_frontend_sdl)
  target_compile_definitions(sorvan PRIVATE SORVAN_WITH_SDL=1)
else()
  target_link_libraries(sorvan PRIVATE sv_frontend)
endif()
if(TARGET sorvan_data)
  add_dependencies(sorvan sorvan_data)
endif()
install(TARGETS sorvan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
