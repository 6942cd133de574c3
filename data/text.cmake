# The tutorial help.hlp and the test articles testtext.txt, made by mktext from
# the UTF-8 sources in help/ and articles/. The tutorial's generated parts (key
# layout, splits, codes, symbols) and the article checks read the table sources,
# so both files are rebuilt when the code changes.
file(GLOB SORVAN_HELP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/help/*.txt)
file(GLOB SORVAN_ARTICLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/articles/*.txt)
list(SORT SORVAN_HELP_SOURCES)
list(SORT SORVAN_ARTICLE_SOURCES)
set(SORVAN_ROOTS ${CMAKE_CURRENT_SOURCE_DIR}/roots.tsv)
set(SORVAN_SPLITS ${CMAKE_CURRENT_SOURCE_DIR}/splits.tsv)
set(SORVAN_STROKES ${CMAKE_CURRENT_SOURCE_DIR}/strokes.tsv)

set(table_args "")
foreach(t ${SORVAN_TABLE_SOURCES})
  list(APPEND table_args --table ${t})
endforeach()

# The examples the tutorial generated, for the test that checks them
# against the built table.
set(SORVAN_HELP_EXAMPLES ${CMAKE_CURRENT_BINARY_DIR}/help_examples.tsv)
add_custom_command(
  OUTPUT ${SORVAN_DATA_BUILD_DIR}/help.hlp ${SORVAN_HELP_EXAMPLES}
  COMMAND mktext help ${SORVAN_DATA_BUILD_DIR}/help.hlp ${table_args}
          --roots ${SORVAN_ROOTS} --splits ${SORVAN_SPLITS} --strokes ${SORVAN_STROKES}
          --examples ${SORVAN_HELP_EXAMPLES} --program-version ${PROJECT_VERSION}
          ${SORVAN_HELP_SOURCES}
  DEPENDS mktext ${SORVAN_HELP_SOURCES} ${SORVAN_TABLE_SOURCES} ${SORVAN_ROOTS} ${SORVAN_SPLITS}
          ${SORVAN_STROKES} ${SORVAN_VERSION_HEADER}
  COMMENT "Building help.hlp"
  VERBATIM)
add_custom_command(
  OUTPUT ${SORVAN_DATA_BUILD_DIR}/testtext.txt
  COMMAND mktext articles ${SORVAN_DATA_BUILD_DIR}/testtext.txt ${table_args}
          ${SORVAN_ARTICLE_SOURCES}
  DEPENDS mktext ${SORVAN_ARTICLE_SOURCES} ${SORVAN_TABLE_SOURCES}
  COMMENT "Building testtext.txt"
  VERBATIM)
list(APPEND SORVAN_DATA_FILES ${SORVAN_DATA_BUILD_DIR}/help.hlp ${SORVAN_DATA_BUILD_DIR}/testtext.txt)
