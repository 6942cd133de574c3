# The root chart to print, roots.svg: every key with its roots, drawn from the
# built font, from the same roots.tsv as the tutorial's layout. Installed with
# the program's documentation.
set(SORVAN_ROOTS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/roots.tsv)
set(SORVAN_DOC_BUILD_DIR ${CMAKE_BINARY_DIR}/share/doc/sorvan)
set(SORVAN_CHART_FILE ${SORVAN_DOC_BUILD_DIR}/roots.svg)
file(MAKE_DIRECTORY ${SORVAN_DOC_BUILD_DIR})
add_custom_command(
  OUTPUT ${SORVAN_CHART_FILE}
  COMMAND mkchart ${SORVAN_DATA_BUILD_DIR}/R-IDOZI.dat ${SORVAN_ROOTS_FILE} ${SORVAN_UNIFONT_HEX}
          ${SORVAN_CHART_FILE}
  DEPENDS mkchart ${SORVAN_ROOTS_FILE}
  COMMENT "Drawing the root chart roots.svg"
  VERBATIM)
# The font is reached through its target only: naming its file here would
# give this target a second copy of the font's rule, racing the first.
add_custom_target(sorvan_chart ALL DEPENDS ${SORVAN_CHART_FILE})
add_dependencies(sorvan_chart sorvan_font)
install(FILES ${SORVAN_CHART_FILE} DESTINATION ${CMAKE_INSTALL_DOCDIR})
