# What a user installs: the three programs, the user guide made from the README and the
# example files; packed by CPack as a Debian package and a .tar.gz on Linux and as a zip for
# Windows (`cmake --build BUILD --target package`).
include(GNUInstallDirs)

set(ROSTERPREP_GUIDE ${CMAKE_BINARY_DIR}/USERGUIDE.TXT)
if(WIN32)
  # Windows editors expect CR LF; everything sits in one folder beside the programs.
  set(guide_line_end CRLF)
  set(ROSTERPREP_DOC_DIR .)
else()
  set(guide_line_end LF)
  set(ROSTERPREP_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()
add_custom_command(OUTPUT ${ROSTERPREP_GUIDE}
  COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md -DGUIDE=${ROSTERPREP_GUIDE}
    -DLINE_END=${guide_line_end} -P ${PROJECT_SOURCE_DIR}/cmake/user_guide.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/user_guide.cmake
  COMMENT "Making the user guide from README.md")
add_custom_target(user_guide ALL DEPENDS ${ROSTERPREP_GUIDE})
if(ROSTERPREP_TESTS)
  add_test(NAME user_guide_test COMMAND ${CMAKE_COMMAND}
    -DGUIDE_SCRIPT=${PROJECT_SOURCE_DIR}/cmake/user_guide.cmake
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/user_guide_test -P ${PROJECT_SOURCE_DIR}/cmake/user_guide_test.cmake)
endif()

install(FILES ${ROSTERPREP_GUIDE} DESTINATION ${ROSTERPREP_DOC_DIR})
set(example_files DRIVERS3.TXT TUNEPICK.TXT PITPREP2.TXT)
list(TRANSFORM example_files PREPEND ${PROJECT_SOURCE_DIR}/examples/)
install(FILES ${example_files} DESTINATION ${ROSTERPREP_DOC_DIR}/examples)
if(WIN32)
  # The notes on the examples with CR LF too.
  set(example_notes ${CMAKE_BINARY_DIR}/examples-README.TXT)
  add_custom_command(OUTPUT ${example_notes}
    COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/examples/README.md
      -DGUIDE=${example_notes} -DLINE_END=CRLF -P ${PROJECT_SOURCE_DIR}/cmake/user_guide.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/examples/README.md ${PROJECT_SOURCE_DIR}/cmake/user_guide.cmake)
  add_custom_target(example_notes ALL DEPENDS ${example_notes})
  install(FILES ${example_notes} DESTINATION examples RENAME README.TXT)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/examples/README.md DESTINATION ${ROSTERPREP_DOC_DIR}/examples)
  # The settings editor also by the lower-case name that a Linux user types.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/links)
  file(CREATE_LINK TUNEPICK ${CMAKE_BINARY_DIR}/links/tunepick SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/links/tunepick DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(CPACK_PACKAGE_NAME rosterprep)
set(CPACK_PACKAGE_VENDOR "The rosterprep developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Prepares the driver roster of a racing simulation before each race")
set(CPACK_PACKAGE_CONTACT "The rosterprep developers <rosterprep@localhost>")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_SYSTEM_NAME linux)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TUNEPICK asks how each car of the roster may change, adjuster changes the cars at random by those settings, and evener can also even the field out for a superspeedway race. See /usr/share/doc/rosterprep/USERGUIDE.TXT.")
endif()
include(CPack)
