# What a user installs: the three programs, the user guide made from the README, the manual
# pages, the licence and the example files; packed by CPack as a Debian package and a .tar.gz
# on Linux and as a zip for Windows (`cmake --build BUILD --target package`). The guide and
# the pages are made with pandoc; without it the programs still build and install, but no
# package is made.
include(GNUInstallDirs)

set(ROSTERPREP_PACKAGE_CONTACT "The rosterprep developers <rosterprep@localhost>" CACHE STRING
  "The maintainer of the packages, as NAME <MAIL>")
find_program(ROSTERPREP_PANDOC pandoc DOC "pandoc, which makes the user guide and the manual pages")
set(ROSTERPREP_DOCS_DIR ${CMAKE_BINARY_DIR}/docs)
file(MAKE_DIRECTORY ${ROSTERPREP_DOCS_DIR})

if(WIN32)
  # Windows editors expect CR LF; everything sits in one folder beside the programs.
  set(text_line_end CRLF)
  set(ROSTERPREP_DOC_DIR .)
else()
  set(text_line_end LF)
  set(ROSTERPREP_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()

# Plain text from Markdown with pandoc, for the target `target` of the default build.
function(rosterprep_plain_text target input output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DPANDOC=${ROSTERPREP_PANDOC} -DINPUT=${input} -DOUTPUT=${output}
      -DLINE_END=${text_line_end} -P ${PROJECT_SOURCE_DIR}/cmake/user_guide.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/user_guide.cmake
      ${PROJECT_SOURCE_DIR}/cmake/user_guide.lua
    COMMENT "Making ${output} from ${input} with pandoc" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# The manual pages of the three programs, gzipped, from docs/NAME.1.md.
function(rosterprep_manual_pages)
  find_program(ROSTERPREP_GZIP gzip REQUIRED)
  set(pages "")
  foreach(name TUNEPICK adjuster evener)
    set(page ${ROSTERPREP_DOCS_DIR}/${name}.1)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${ROSTERPREP_PANDOC} --standalone --from=markdown --to=man
        --metadata=title:${name} --metadata=section:1
        "--metadata=header:rosterprep manual" "--metadata=footer:rosterprep ${PROJECT_VERSION}"
        --output=${page} ${PROJECT_SOURCE_DIR}/docs/${name}.1.md
      # Without a name or time stamp in the gzip header, the same page every time.
      COMMAND ${ROSTERPREP_GZIP} -9nf ${page}
      DEPENDS ${PROJECT_SOURCE_DIR}/docs/${name}.1.md
      COMMENT "Making the manual page ${name}(1) with pandoc" VERBATIM)
    list(APPEND pages ${page}.gz)
  endforeach()
  add_custom_target(manual_pages ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# Each program and its manual page also by its name in the other case (tunepick, ADJUSTER,
# EVENER), as links. They are the component "aliases", which `cmake --install` and the Debian
# package take, each link only into a folder that tells upper and lower case apart
# (cmake/install_links.cmake). The .tar.gz holds each name once, since a folder that does not
# tell cases apart cannot hold two names that differ only in case: its install.sh (the component
# "archive", which nothing else takes) copies the files and makes the links where it can.
function(rosterprep_aliases)
  set(links ${CMAKE_BINARY_DIR}/links)
  file(MAKE_DIRECTORY ${links}/bin ${links}/man1)
  set(program_links "")
  set(page_links "")
  set(alias_pairs "")
  set(page_pairs "")
  foreach(name TUNEPICK adjuster evener)
    string(TOLOWER ${name} alias)
    if(alias STREQUAL name)
      string(TOUPPER ${name} alias)
    endif()
    file(CREATE_LINK ${name} ${links}/bin/${alias} SYMBOLIC)
    string(APPEND program_links " \"${links}/bin/${alias}\"")
    list(APPEND alias_pairs ${alias}:${name})
    if(ROSTERPREP_PANDOC)
      file(CREATE_LINK ${name}.1.gz ${links}/man1/${alias}.1.gz SYMBOLIC)
      string(APPEND page_links " \"${links}/man1/${alias}.1.gz\"")
      list(APPEND page_pairs ${alias}.1.gz:${name}.1.gz)
    endif()
  endforeach()
  set(code "include(\"${PROJECT_SOURCE_DIR}/cmake/install_links.cmake\")
    install_links(\"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"${program_links})\n")
  if(ROSTERPREP_PANDOC)
    string(APPEND code
      "install_links(\"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\"${page_links})\n")
  endif()
  install(CODE "${code}" COMPONENT aliases)

  # For install.sh: ALIAS:TARGET pairs, and the names alone for its comment.
  list(JOIN alias_pairs " " alias_pairs)
  list(JOIN page_pairs " " page_pairs)
  string(REGEX REPLACE ":[^ ]*" "" alias_names "${alias_pairs}")
  string(REPLACE " " ", " alias_names "${alias_names}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/install.sh.in ${CMAKE_BINARY_DIR}/install.sh @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/install.sh DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
endfunction()

# The Debian changelog of CHANGELOG.md's releases (gzipped, as a native package has it) and the
# machine-readable copyright file of the licence, for the doc folder.
function(rosterprep_debian_documents)
  find_program(ROSTERPREP_GZIP gzip REQUIRED)
  set(changelog ${ROSTERPREP_DOCS_DIR}/changelog)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${changelog}
      -DPACKAGE=rosterprep "-DMAINTAINER=${ROSTERPREP_PACKAGE_CONTACT}"
      -P ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
    COMMAND ${ROSTERPREP_GZIP} -9nf ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
    COMMENT "Making the Debian changelog from CHANGELOG.md" VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS ${changelog}.gz)

  # The licence's terms from its permission notice on, each line indented, blank ones as " .".
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX REPLACE "^.*(Permission is hereby granted)" "\\1" terms "${licence}")
  string(REGEX REPLACE "\n+$" "" terms "${terms}")
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " terms "${terms}")
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" notice "${licence}")
  file(WRITE ${ROSTERPREP_DOCS_DIR}/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: rosterprep\n"
    "Upstream-Contact: ${ROSTERPREP_PACKAGE_CONTACT}\n\n"
    "Files: *\n"
    "Copyright: ${CMAKE_MATCH_1}\n"
    "License: Expat\n"
    " ${terms}\n")
  install(FILES ${changelog}.gz ${ROSTERPREP_DOCS_DIR}/copyright DESTINATION ${ROSTERPREP_DOC_DIR})
endfunction()

# The Windows launcher NAME.CMD, to be double-clicked: runs PROGRAM.EXE of its folder with the
# arguments given after PROGRAM, in the current folder, then waits for a key and ends with the
# program's exit code (cmake/launcher.cmd.in).
function(rosterprep_launcher name program)
  set(arguments "")
  foreach(argument IN LISTS ARGN)
    string(APPEND arguments " ${argument}")
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/launcher.cmd.in ${ROSTERPREP_DOCS_DIR}/${name}.CMD
    @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${ROSTERPREP_DOCS_DIR}/${name}.CMD DESTINATION .)
endfunction()

if(ROSTERPREP_PANDOC)
  set(ROSTERPREP_GUIDE ${ROSTERPREP_DOCS_DIR}/USERGUIDE.TXT)
  rosterprep_plain_text(user_guide ${PROJECT_SOURCE_DIR}/README.md ${ROSTERPREP_GUIDE})
  install(FILES ${ROSTERPREP_GUIDE} DESTINATION ${ROSTERPREP_DOC_DIR})
  if(WIN32)
    # The notes on the examples as a text file too.
    set(example_notes ${ROSTERPREP_DOCS_DIR}/examples-README.TXT)
    rosterprep_plain_text(example_notes ${PROJECT_SOURCE_DIR}/examples/README.md ${example_notes})
    install(FILES ${example_notes} DESTINATION examples RENAME README.TXT)
  else()
    rosterprep_manual_pages()
  endif()
else()
  message(WARNING "pandoc was not found (Debian package pandoc): the programs build and install, "
    "but without the user guide and the manual pages, and no package can be made")
endif()

set(example_files DRIVERS3.TXT TUNEPICK.TXT PITPREP2.TXT)
list(TRANSFORM example_files PREPEND ${PROJECT_SOURCE_DIR}/examples/)
install(FILES ${example_files} DESTINATION ${ROSTERPREP_DOC_DIR}/examples)
if(WIN32)
  # The licence with CR LF, and launchers beside the programs that keep their window open.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REPLACE "\n" "\r\n" licence "${licence}")
  file(WRITE ${ROSTERPREP_DOCS_DIR}/LICENSE.TXT "${licence}")
  install(FILES ${ROSTERPREP_DOCS_DIR}/LICENSE.TXT DESTINATION .)
  rosterprep_launcher(TUNEPICK-RUN TUNEPICK)
  rosterprep_launcher(ADJUSTER-RUN ADJUSTER)
  rosterprep_launcher(EVENER-RUN EVENER)
  rosterprep_launcher(ADJUSTER-CHECK ADJUSTER --check)
  rosterprep_launcher(EVENER-CHECK EVENER --check)
  rosterprep_launcher(ADJUSTER-CHANGES ADJUSTER --changes)
  rosterprep_launcher(EVENER-CHANGES EVENER --changes)
  rosterprep_launcher(TUNEPICK-UPDATE TUNEPICK --update)
  rosterprep_launcher(TUNEPICK-UPDATE-PITPREP2 TUNEPICK --update PITPREP2.TXT)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/examples/README.md DESTINATION ${ROSTERPREP_DOC_DIR}/examples)
  rosterprep_debian_documents()
  rosterprep_aliases()
endif()

set(CPACK_PACKAGE_NAME rosterprep)
set(CPACK_PACKAGE_VENDOR "The rosterprep developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "driver roster preparation for a racing simulation")
set(CPACK_PACKAGE_CONTACT "${ROSTERPREP_PACKAGE_CONTACT}")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
# Read by cpack before it makes each package: without pandoc it stops there; it also says
# which install components each package takes.
set(ROSTERPREP_PANDOC_FOUND OFF)
if(ROSTERPREP_PANDOC)
  set(ROSTERPREP_PANDOC_FOUND ON)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake.in
  ${CMAKE_BINARY_DIR}/cpack_project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_project.cmake)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_SYSTEM_NAME linux)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The long description below the summary, its lines wrapped as the control file wants them.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[TUNEPICK asks how each car of the master roster may change, adjuster
changes the cars at random by those settings before each race, and evener
can also even the field out for a superspeedway race. They work on the
simulation's fixed-column text files on an 80 x 25 text screen.
.
The user guide is /usr/share/doc/rosterprep/USERGUIDE.TXT.]=])
endif()
include(CPack)
