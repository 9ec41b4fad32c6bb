# What `cmake --install` puts in place and what CPack makes of it (`make package`).
# The native tree installs the packer, its man page and its documents and packs them as a
# Debian package; the Windows tree installs quillspan.exe and a read-me and packs them as a
# zip. Nothing else installs: the tests, GoogleTest (outside ALL) and the benchmarks stay in
# the build trees. Translations add their own rules under CMAKE_INSTALL_LOCALEDIR.

set(CPACK_PACKAGE_NAME quillspan)
set(CPACK_PACKAGE_VENDOR "Quillspan developers")
set(CPACK_PACKAGE_CONTACT "Quillspan developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makes self-extracting packages for Windows")
# dpkg shows the description as it stands: lines under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "quillspan packs a folder into one small Windows program that asks where to
put the files, extracts them with an overwrite prompt and a progress window,
can start a setup program among them and offer to remove the files afterwards.
It also lists, verifies and extracts existing packages without running them.")
set(CPACK_STRIP_FILES ON)

# bin/ on Windows too: the packer looks for its translations in ../share/locale beside
# the folder it runs from.
install(TARGETS quillspan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# find_package(Quillspan CONFIG) for publishers who build with CMake: the imported command
# and quillspan_add_package(), found from the prefix the config file lies in.
include(CMakePackageConfigHelpers)
# Architecture-independent, so lib/cmake rather than lib/<multiarch>/cmake.
set(QUILLSPAN_CONFIG_DESTINATION lib/cmake/Quillspan)
file(RELATIVE_PATH QUILLSPAN_CONFIG_TO_PREFIX /prefix/${QUILLSPAN_CONFIG_DESTINATION} /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/QuillspanConfig.cmake.in
               ${CMAKE_BINARY_DIR}/cmake/QuillspanConfig.cmake @ONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/QuillspanConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion
                                 ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/cmake/QuillspanConfig.cmake
              ${CMAKE_BINARY_DIR}/cmake/QuillspanConfigVersion.cmake
        DESTINATION ${QUILLSPAN_CONFIG_DESTINATION})

if(WIN32)
  # A zip to unpack anywhere: one folder named after the version, with bin\quillspan.exe
  # (static) and a read-me in Notepad's line endings.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-readme.txt.in
                 ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt
                 NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME quillspan-${PROJECT_VERSION}-windows-x64)
else()
  # Debian installs man pages compressed; -n leaves the name and time out of the gzip
  # header, so the same page gives the same bytes.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(man_page ${CMAKE_BINARY_DIR}/man/quillspan.1)
  add_custom_command(
    OUTPUT ${man_page}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/quillspan.1 ${man_page}
    COMMAND ${GZIP_PROGRAM} -9nf ${man_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/quillspan.1
    COMMENT "Compressing the man page"
    VERBATIM)
  add_custom_target(man_page ALL DEPENDS ${man_page}.gz)
  install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The README and the pages and pictures it links to, in the tree's own layout, so that
  # every relative link works in /usr/share/doc/quillspan/ as it does in the tree (the man
  # page names docs/format.md there). Debian's copyright file, in its machine-readable
  # format, names the stub's terms too.
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
                ${PROJECT_SOURCE_DIR}/CONTRIBUTING.md ${PROJECT_SOURCE_DIR}/LICENSE
                ${PROJECT_SOURCE_DIR}/cmake/package/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
          FILES_MATCHING PATTERN "*.md" PATTERN "*.png")

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # quillspan_<version>_<architecture>.deb
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillspan developers")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # dpkg-shlibdeps reads the libraries the packer links (libc6, libstdc++6, libgcc-s1,
  # zlib1g, libssl3 for libcrypto's SHA-256, and libisal2 when the build found ISA-L), so
  # the list follows the build.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
