# The glyph font R-IDOZI.dat, built by tools/mkfont from GNU Unifont (Debian
# package unifont) and the PC code page 437 console font of console-data.
set(SORVAN_UNIFONT_HEX "/usr/share/unifont/unifont.hex" CACHE FILEPATH
    "GNU Unifont .hex file: the 16x16 GB2312 glyphs")
set(SORVAN_CONSOLE_FONT "/usr/share/consolefonts/default8x16.psf.gz" CACHE FILEPATH
    "PSF1 8x16 console font in code page 437 order: the single-byte glyphs")

set(font_out "${SORVAN_DATA_BUILD_DIR}/R-IDOZI.dat")
set(font_vars SORVAN_UNIFONT_HEX SORVAN_CONSOLE_FONT)
set(font_packages unifont console-data)
foreach(var package IN ZIP_LISTS font_vars font_packages)
  if(NOT EXISTS "${${var}}")
    message(FATAL_ERROR "${${var}} not found: install the Debian package ${package} "
                        "(apt-get install ${package}) or set ${var}.")
  endif()
endforeach()

# mkfont reads a gzip-compressed console font itself only when built with zlib.
get_property(mkfont_zlib GLOBAL PROPERTY SORVAN_MKFONT_ZLIB)
if(SORVAN_CONSOLE_FONT MATCHES "\\.gz$" AND NOT mkfont_zlib)
  set(font_psf "${CMAKE_CURRENT_BINARY_DIR}/console8x16.psf")
  add_custom_command(OUTPUT "${font_psf}"
    COMMAND sh -c "gzip -dc '${SORVAN_CONSOLE_FONT}' > '${font_psf}'"
    DEPENDS "${SORVAN_CONSOLE_FONT}"
    COMMENT "Unpacking the console font"
    VERBATIM)
else()
  set(font_psf "${SORVAN_CONSOLE_FONT}")
endif()
set(font_deps "${SORVAN_UNIFONT_HEX}" "${font_psf}")

add_custom_command(OUTPUT "${font_out}"
  COMMAND mkfont "${SORVAN_UNIFONT_HEX}" "${font_psf}" "${font_out}"
  DEPENDS mkfont ${font_deps}
  COMMENT "Building the glyph font R-IDOZI.dat"
  VERBATIM)
list(APPEND SORVAN_DATA_FILES "${font_out}")
# The font alone, for the tests that read it.
add_custom_target(sorvan_font DEPENDS "${font_out}")
