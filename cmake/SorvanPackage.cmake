# The Debian package, from the same install rules as `cmake --install`:
# `cpack -G DEB` in the build directory makes sorvan_VERSION_ARCH.deb.
set(CPACK_PACKAGE_NAME sorvan)
set(CPACK_PACKAGE_CONTACT "Sorvan maintainers <maintainers@users.noreply.c-seed-ea77be59.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "typing tutor for the Sorvan shape code for Chinese characters")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Sorvan types every Chinese character and many word groups as one to four\n"
    "keys, built from the roots the character splits into. The tutor teaches it\n"
    "with a tutorial on roots, splitting rules and codes, drills of roots,\n"
    "single characters and word groups, a timed article test and a free test,\n"
    "and keeps each learner's best results in a ranking.\n"
    "\n"
    "It runs on a small emulated PC of its own in CGA, EGA, Hercules or VGA\n"
    "graphics, in a window or headless from a key script.")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps (Debian package dpkg-dev) finds the libraries the program
# links and names their packages in Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Rime schema in /usr/share/rime-data types the code in any program
# through fcitx5 or ibus; its keys are Lua scripts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "librime-plugin-lua, fcitx5-rime | ibus-rime")
set(CPACK_GENERATOR DEB)
include(CPack)
