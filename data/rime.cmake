# The Rime input schema of the built code table (schema id sorvan), written by
# sorvan-table into share/rime-data/ of the build tree, with the Lua scripts
# of its keys and wildcard. Installed to share/rime-data, where fcitx5-rime
# and ibus-rime find shared schemas.
set(SORVAN_RIME_BUILD_DIR ${CMAKE_BINARY_DIR}/share/rime-data)
set(rime_lua_dir ${CMAKE_SOURCE_DIR}/tools/sorvan-table/rime)
set(SORVAN_RIME_GENERATED
  ${SORVAN_RIME_BUILD_DIR}/sorvan.schema.yaml
  ${SORVAN_RIME_BUILD_DIR}/sorvan.dict.yaml
  ${SORVAN_RIME_BUILD_DIR}/lua/sorvan_chars.lua)
set(SORVAN_RIME_LUA
  ${SORVAN_RIME_BUILD_DIR}/lua/sorvan_keys.lua
  ${SORVAN_RIME_BUILD_DIR}/lua/sorvan_wildcard.lua
  ${SORVAN_RIME_BUILD_DIR}/lua/sorvan_pages.lua)
file(MAKE_DIRECTORY ${SORVAN_RIME_BUILD_DIR}/lua)
add_custom_command(
  OUTPUT ${SORVAN_RIME_GENERATED}
  COMMAND sorvan-table rime ${SORVAN_TABLE_FILE} ${SORVAN_RIME_BUILD_DIR} ${PROJECT_VERSION}
  DEPENDS sorvan-table ${SORVAN_TABLE_FILE}
  COMMENT "Writing the Rime schema sorvan"
  VERBATIM)
foreach(lua sorvan_keys.lua sorvan_wildcard.lua sorvan_pages.lua)
  add_custom_command(
    OUTPUT ${SORVAN_RIME_BUILD_DIR}/lua/${lua}
    COMMAND ${CMAKE_COMMAND} -E copy ${rime_lua_dir}/${lua} ${SORVAN_RIME_BUILD_DIR}/lua/${lua}
    DEPENDS ${rime_lua_dir}/${lua}
    VERBATIM)
endforeach()
add_custom_target(sorvan_rime ALL DEPENDS ${SORVAN_RIME_GENERATED} ${SORVAN_RIME_LUA})
install(FILES ${SORVAN_RIME_BUILD_DIR}/sorvan.schema.yaml ${SORVAN_RIME_BUILD_DIR}/sorvan.dict.yaml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/rime-data)
install(FILES ${SORVAN_RIME_BUILD_DIR}/lua/sorvan_chars.lua ${SORVAN_RIME_LUA}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/rime-data/lua)
