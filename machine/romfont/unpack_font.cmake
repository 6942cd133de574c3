# cmake -DFONT=IN -DOUT=FILE -P unpack_font.cmake: copies the console font to
# FILE, unpacked with gzip when it is compressed; for a psf2inc built without
# zlib. Run as a script, so no shell quotes the paths.
foreach(var FONT OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "unpack_font.cmake: ${var} is not set")
  endif()
endforeach()
file(READ "${FONT}" magic LIMIT 2 HEX)
if(magic STREQUAL "1f8b")
  find_program(GZIP_PROGRAM gzip)
  if(NOT GZIP_PROGRAM)
    message(FATAL_ERROR "${FONT} is gzip-compressed: install gzip or zlib (zlib1g-dev), "
                        "or set SORVAN_ROM_FONT to an uncompressed font")
  endif()
  execute_process(COMMAND "${GZIP_PROGRAM}" -dc "${FONT}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${FONT} with gzip (${status})")
  endif()
else()
  configure_file("${FONT}" "${OUT}" COPYONLY)
endif()
