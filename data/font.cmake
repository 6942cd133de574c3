# The glyph font R-IDOZI.dat, built by tools/mkfont from GNU Unifont (Debian
# package unifont) and the PC code page 437 console font of console-data.
set(SORVAN_UNIFONT_HEX "/usr/share/unifont/unifont.hex" CACHE FILEPATH
    "GNU Unifont .hex file: the 16x16 GB2312 glyphs")
set(SORVAN_CONSOLE_FONT "/usr/share/consolefonts/default8x16.psf.gz" CACHE FILEPATH
    "PSF1 8x16 console font in code page 437 order: the single-byte glyphs")

set(font_out "${SORVAN_DATA_BUILD_DIR}/R-IDOZI.dat")
set(font_deps "")
if(EXISTS "${SORVAN_UNIFONT_HEX}")
  list(APPEND font_deps "${SORVAN_UNIFONT_HEX}")
else()
  message(WARNING "${SORVAN_UNIFONT_HEX} not found: install the Debian package unifont, "
                  "or building R-IDOZI.dat will fail")
endif()

get_property(mkfont_zlib GLOBAL PROPERTY SORVAN_MKFONT_ZLIB)
set(font_psf "-")
if(EXISTS "${SORVAN_CONSOLE_FONT}")
  if(SORVAN_CONSOLE_FONT MATCHES "\\.gz$" AND NOT mkfont_zlib)
    set(font_psf "${CMAKE_CURRENT_BINARY_DIR}/console8x16.psf")
    add_custom_command(OUTPUT "${font_psf}"
      COMMAND sh -c "gzip -dc '${SORVAN_CONSOLE_FONT}' > '${font_psf}'"
      DEPENDS "${SORVAN_CONSOLE_FONT}"
      COMMENT "Unpacking the console font"
      VERBATIM)
    list(APPEND font_deps "${font_psf}")
  else()
    set(font_psf "${SORVAN_CONSOLE_FONT}")
    list(APPEND font_deps "${SORVAN_CONSOLE_FONT}")
  endif()
else()
  message(STATUS "${SORVAN_CONSOLE_FONT} not found: single-byte glyphs come from Unifont")
endif()

add_custom_command(OUTPUT "${font_out}"
  COMMAND mkfont "${SORVAN_UNIFONT_HEX}" "${font_psf}" "${font_out}"
  DEPENDS mkfont ${font_deps}
  COMMENT "Building the glyph font R-IDOZI.dat"
  VERBATIM)
list(APPEND SORVAN_DATA_FILES "${font_out}")
# The font alone, for the tests that read it.
add_custom_target(sorvan_font DEPENDS "${font_out}")
