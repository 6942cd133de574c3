# The code table ssorvan.dat, compiled by sorvan-table from the UTF-8 sources
# data/table/*.tsv (taken in name order).
file(GLOB SORVAN_TABLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/table/*.tsv)
list(SORT SORVAN_TABLE_SOURCES)
set(SORVAN_TABLE_FILE ${SORVAN_DATA_BUILD_DIR}/ssorvan.dat)
add_custom_command(
  OUTPUT ${SORVAN_TABLE_FILE}
  COMMAND sorvan-table compile ${SORVAN_TABLE_SOURCES} ${SORVAN_TABLE_FILE}
  DEPENDS sorvan-table ${SORVAN_TABLE_SOURCES}
  COMMENT "Compiling the code table ssorvan.dat"
  VERBATIM)
list(APPEND SORVAN_DATA_FILES ${SORVAN_TABLE_FILE})
